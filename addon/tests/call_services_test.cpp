// The host services of the communication add-ons, called through the
// vector from inside a running call, as a handler calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "addon/tests/services_fixture.h"
#include "codec/crc32.h"
#include "host/fault_plan.h"
#include "host/host.h"

namespace {

namespace slot = addon::slot;

class CallServices : public servicetest::ServicesFixture {};

// FormatPrint returns the characters written, as printf does: "port 00080!" is 11. A format
// needing anything but one integer returns -1 and leaves the buffer as it was.
TEST_F(CallServices, PrintClockCrcAndIntegerArgument) {
  char buffer[64];
  EXPECT_EQ(s.call<slot::FormatPrint>(buffer, "port %05d!", 80), 11);
  EXPECT_STREQ(buffer, "port 00080!");
  EXPECT_EQ(s.call<slot::FormatPrint>(buffer, "%x%%", 255), 3);
  EXPECT_STREQ(buffer, "ff%");
  // Formats that would read a second value or a pointer print nothing.
  for (const char* bad : {"%s", "%d %d", "%n", "%", "%ld"}) {
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(s.call<slot::FormatPrint>(buffer, bad, 1), -1) << bad;
    EXPECT_STREQ(buffer, "untouched");
  }

  // Each clock read adds 0x10, so the first read is 0xFFFFFFF0 + 0x10, which wraps to 0 in 32
  // bits.
  std::uint32_t now = 0xFFFFFFF0u;
  host.set_clock([&] { return now += 0x10; });
  EXPECT_EQ(s.call<slot::CurrentTime>(), 0u);  // wraps

  const std::uint8_t msg[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // Seeding the register with 0xFFFFFFFF and complementing the result gives the standard CRC-32
  // check value for "123456789".
  EXPECT_EQ(~s.call<slot::Crc32Register>(msg, 9u, 0xFFFFFFFFu), 0xCBF43926u);
  // Continuing from a register equals one pass.
  const std::uint32_t half = s.call<slot::Crc32Register>(msg, 4u, 0x6A5798DFu);
  EXPECT_EQ(s.call<slot::Crc32Register>(msg + 4, 5u, half),
            s.call<slot::Crc32Register>(msg, 9u, 0x6A5798DFu));

  // Offset 40 is seeded with 5, while slot 42 reads the separate integer argument, 8080.
  inside(host.call("RunBlock").integer(5).argument_integer(8080), [&](addon::CallRecord& r) {
    EXPECT_EQ(s.call<slot::ReadIntegerArgument>(&r), 8080);
    EXPECT_EQ(r.integer, 1);  // offset 40 is its own field (RunBlock wrote slot 95's answer)
  });
}

TEST_F(CallServices, TextResultWithinItsCapacity) {
  auto out = inside(host.call("RunBlock").text("ab", 6), [&](addon::CallRecord& r) {
    EXPECT_EQ(s.call<slot::TextCapacity>(&r), 6u);
    EXPECT_EQ(std::string(r.text->text, r.text->length), "ab");
    // With "ab" already there and capacity 6, appending 3 returns a pointer at the old end, offset
    // 2, and the length becomes 5.
    char* p = s.call<slot::AppendText>(&r, 3u, 'x');
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, r.text->text + 2);
    EXPECT_EQ(s.call<slot::AppendText>(&r, 2u, 'y'), nullptr);  // 7 > 6
    EXPECT_NE(s.call<slot::AppendText>(&r, 1u, 'z'), nullptr);  // exactly 6
    // Replacing the text with 7 characters also exceeds the capacity, returns null and leaves
    // "abxxxz" in place.
    EXPECT_EQ(s.call<slot::SetTextResult>(&r, 7u, 0), nullptr);
  });
  EXPECT_EQ(out.text, "abxxxz");

  // Without an explicit text the buffer holds 256 bytes. The length is taken as set, so an
  // embedded NUL survives into the outcome.
  out = inside(host.call("RunBlock"), [&](addon::CallRecord& r) {
    EXPECT_EQ(s.call<slot::TextCapacity>(&r), 256u);
    char* p = s.call<slot::SetTextResult>(&r, 4u, 0);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "a\0bc", 4);
  });
  EXPECT_EQ(out.text, std::string("a\0bc", 4));

  // No text result: nothing to fill and no "text" reported.
  out = inside(host.call("RunBlock").no_text(), [&](addon::CallRecord& r) {
    EXPECT_EQ(r.text, nullptr);
    EXPECT_EQ(s.call<slot::TextCapacity>(&r), 0u);
    EXPECT_EQ(s.call<slot::AppendText>(&r, 1u, 'a'), nullptr);
  });
  EXPECT_FALSE(out.text);

  // With text_refused, slot 96 returns null even for a request that fits.
  host.faults().text_refused = true;
  inside(host.call("RunBlock"),
         [&](addon::CallRecord& r) { EXPECT_EQ(s.call<slot::SetTextResult>(&r, 1u, 0), nullptr); });
}

TEST_F(CallServices, HandleObjectsAreNumberedAndOwned) {
  std::uint32_t first = 0;
  // Handles are numbered from 1 in creation order with a zeroed payload. The owner list must be
  // the one 44 bytes into the owner record.
  auto out = inside(host.call("RunBlock").second(0), [&](addon::CallRecord& r) {
    void* list = static_cast<std::uint8_t*>(r.owner) + 44;
    auto* a = static_cast<std::uint32_t*>(s.call<slot::CreateHandleObject>(&r, 17, 4u, list));
    auto* b = static_cast<std::uint32_t*>(s.call<slot::CreateHandleObject>(&r, 17, 4u, list));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, 0u);
    *a = 1234;
    // Found by handle and kind only.
    std::uint32_t handle = 1;
    EXPECT_EQ(s.call<slot::FindHandleObject>(&r, &handle, 17), a);
    EXPECT_EQ(s.call<slot::FindHandleObject>(&r, &handle, 18), nullptr);
    handle = 3;
    EXPECT_EQ(s.call<slot::FindHandleObject>(&r, &handle, 17), nullptr);
    // The wrong list is refused.
    EXPECT_EQ(s.call<slot::CreateHandleObject>(&r, 17, 4u, r.owner), nullptr);
    s.call<slot::ReleaseHandleObject>(&r, a);
    handle = 1;
    EXPECT_EQ(s.call<slot::FindHandleObject>(&r, &handle, 17), nullptr);
    // Set only if the body got past every ASSERT, so the check after the call proves the body ran
    // to the end.
    first = 1;
    (void)b;  // left alive on purpose
  });
  EXPECT_EQ(first, 1u);
  // The outcome lists each number issued. Its memory faults record the refused owner list and
  // object 2, which was never released, yet the host still clears its objects afterwards.
  EXPECT_EQ(out.handles, (std::vector<std::uint32_t>{1, 2}));
  ASSERT_EQ(out.memory_faults.size(), 2u);
  EXPECT_NE(out.memory_faults[0].find("owner"), std::string::npos);
  EXPECT_NE(out.memory_faults[1].find("handle object 2 still alive"), std::string::npos);
  EXPECT_TRUE(host.handle_objects().empty());
  // Numbers are never reused.
  out = inside(host.call("RunBlock"), [&](addon::CallRecord& r) {
    void* p =
        s.call<slot::CreateHandleObject>(&r, 17, 4u, static_cast<std::uint8_t*>(r.owner) + 44);
    s.call<slot::ReleaseHandleObject>(&r, p);
  });
  // 3 follows the previous call's 1 and 2, even though both are gone.
  EXPECT_EQ(out.handles, (std::vector<std::uint32_t>{3}));
  EXPECT_TRUE(out.memory_faults.empty());
}

TEST_F(CallServices, ListsKeepTheirEntriesAcrossCalls) {
  addon::HostListEntry* cursor = nullptr;
  addon::HostList* seen = nullptr;
  auto walk = [&](addon::CallRecord& r, std::vector<std::string>& names) {
    for (auto* e = s.call<slot::NextListEntry>(r.host_list, nullptr); e != nullptr;
         e = s.call<slot::NextListEntry>(r.host_list, e)) {
      addon::TextDescriptor name{};
      s.call<slot::ListEntryName>(r.host_list, 0, &name, e);
      names.emplace_back(name.text, name.length);
    }
  };
  std::vector<std::string> names;
  inside(host.call("RunBlock").list("files", {"a.txt", "b.txt"}), [&](addon::CallRecord& r) {
    seen = r.host_list;
    // Keeps the first entry, a.txt, to show that an entry from one call still works as a cursor in
    // the next.
    cursor = s.call<slot::NextListEntry>(r.host_list, nullptr);
    walk(r, names);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  // The same name later: the same list and entries, whatever entries are given.
  inside(host.call("RunBlock").list("files", {"other"}), [&](addon::CallRecord& r) {
    EXPECT_EQ(r.host_list, seen);
    auto* next = s.call<slot::NextListEntry>(r.host_list, cursor);
    addon::TextDescriptor name{};
    s.call<slot::ListEntryName>(r.host_list, 0, &name, next);
    EXPECT_EQ(std::string(name.text, name.length), "b.txt");
    EXPECT_EQ(s.call<slot::NextListEntry>(nullptr, nullptr), nullptr);
    EXPECT_EQ(s.call<slot::NextListEntry>(r.host_list, next), nullptr);
  });
}

TEST_F(CallServices, StreamBlockWindowAndRefusals) {
  auto out = inside(host.call("RunBlock").window(0x4242), [&](addon::CallRecord& r) {
    ASSERT_NE(r.window_context, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.window_context->window), 0x4242u);
    ASSERT_NE(r.stream_block, nullptr);
  });
  // A stream block the body never wrote is left out of the outcome.
  EXPECT_FALSE(out.stream);  // untouched blocks are not reported
  out = inside(host.call("RunBlock"), [&](addon::CallRecord& r) {
    r.stream_block->handle = 5;
    r.stream_block->limit = 9;
  });
  ASSERT_TRUE(out.stream);
  // The reported stream holds four values, handle first and limit last.
  EXPECT_EQ((*out.stream)[0], 5);
  EXPECT_EQ((*out.stream)[3], 9);
  inside(host.call("RunBlock").no_stream_block(),
         [&](addon::CallRecord& r) { EXPECT_EQ(r.stream_block, nullptr); });

  // A plain RunBlock hands 7 to slot 95 and leaves the answer in integer: 1 when the host takes
  // it. With numeric_refused the answer is 0 and no value is recorded.
  out = host.call("RunBlock").run();
  EXPECT_EQ(out.integer, 1);
  EXPECT_EQ(out.numeric, (std::vector<std::int32_t>{7}));
  host.faults().numeric_refused = true;
  out = host.call("RunBlock").run();
  EXPECT_EQ(out.integer, 0);
  EXPECT_TRUE(out.numeric.empty());

  // The third allocation fails, whichever slot makes it.
  host.faults().fail_allocation_at = 3;
  void* a = s.call<slot::Allocate>(8u);
  void* b = s.call<slot::AllocateBlock>(8u);
  EXPECT_EQ(s.call<slot::AllocateZeroed>(8u), nullptr);
  // Only the third allocation fails; the count continues, so the fourth succeeds.
  void* d = s.call<slot::Allocate>(8u);
  EXPECT_TRUE(a && b && d);
  // Each block goes back through the slot that matches its allocator: 27 to Free, 34 to the sized
  // Release.
  s.call<slot::Free>(a);
  s.call<slot::Release>(b, 8u);
  s.call<slot::Free>(d);
}

}  // namespace
