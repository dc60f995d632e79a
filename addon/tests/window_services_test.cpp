// The host services of the window add-ons: the number readers over a value,
// stored values, resource modules, the writable byte after every value and
// calls by qualified name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "addon/tests/services_fixture.h"
#include "host/host.h"
#include "host/host_windows.h"
#include "platform/win/twwin.h"

namespace {

namespace slot = addon::slot;

// The test add-on is loaded with poison on, and `inside` runs each body within RunBlock's block,
// using that call's record.
class WindowServices : public servicetest::ServicesFixture {};

// Holds what each of the three readers should return for one value and how many bytes each should
// consume.
struct ReaderCase {
  const char* value;
  std::uint32_t flags;  // slot 45
  std::size_t flags_taken;
  std::int32_t number;  // slot 46
  std::size_t number_taken;
  double real;  // slot 47
  std::size_t real_taken;
};

// ReadFlags and ReadReal advance the record's own value pointer and length, while ReadNumber
// advances only the cursor it is given. In " 3 | 4 x", for example, the flags reader combines 3|4
// into 7 over 6 bytes, while the number and real readers stop after " 3", 2 bytes.
TEST_F(WindowServices, NumberReadersOverTheCurrentValue) {
  const ReaderCase cases[] = {
      // A letter is not a number: nothing is taken.
      {"p100p200", 0, 0, 0, 0, 0, 0},
      {" -5", 0xFFFFFFFBu, 3, -5, 3, -5.0, 3},
      {"0x4680A349", 0x4680A349u, 10, 0x4680A349, 10, 0, 1},
      {"0x40000000|0x800", 0x40000800u, 16, 0x40000000, 10, 0, 1},
      {" 3 | 4 x", 7u, 6, 3, 2, 3.0, 2},
      {"1.5", 1u, 1, 1, 1, 1.5, 3},
      {"+12.", 12u, 3, 12, 3, 12.0, 4},
      {"", 0, 0, 0, 0, 0, 0},
      {"x", 0, 0, 0, 0, 0, 0},
      {"0xg", 0, 1, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::size_t length = std::strlen(c.value);
    inside(host.call("RunBlock").value(std::string(c.value)), [&](addon::CallRecord& r) {
      std::uint8_t* const start = r.value;
      EXPECT_EQ(s.call<slot::ReadFlags>(&r), c.flags);
      EXPECT_EQ(r.value - start, static_cast<std::ptrdiff_t>(c.flags_taken));
      EXPECT_EQ(r.value_length, length - c.flags_taken);

      addon::TextCursor cursor{static_cast<std::uint32_t>(length), start};
      EXPECT_EQ(s.call<slot::ReadNumber>(&cursor), c.number);
      EXPECT_EQ(cursor.text - start, static_cast<std::ptrdiff_t>(c.number_taken));
      EXPECT_EQ(cursor.remaining, length - c.number_taken);

      // ReadFlags moved the record's value, so the pointer and length are reset before ReadReal
      // starts again from the first byte.
      r.value = start;
      r.value_length = static_cast<std::uint32_t>(length);
      EXPECT_DOUBLE_EQ(s.call<slot::ReadReal>(&r), c.real);
      EXPECT_EQ(r.value - start, static_cast<std::ptrdiff_t>(c.real_taken));
    });
  }
  // A cursor stops at its length, not at the bytes after it.
  inside(host.call("RunBlock").value(std::string("12345")), [&](addon::CallRecord& r) {
    // A cursor of length 2 over "12345" yields 12 and reaches zero remaining. A second read then
    // finds nothing and returns 0.
    addon::TextCursor cursor{2, r.value};
    EXPECT_EQ(s.call<slot::ReadNumber>(&cursor), 12);
    EXPECT_EQ(cursor.remaining, 0u);
    EXPECT_EQ(s.call<slot::ReadNumber>(&cursor), 0);
  });
}

TEST_F(WindowServices, StoredValuesAndResourceModules) {
  const auto out = inside(host.call("RunBlock").integer(4), [&](addon::CallRecord& r) {
    s.call<slot::StoreValue>(&r, 77, 4);
    s.call<slot::StoreValue>(&r, -1, 9);
  });
  // Stored values come back in the order they were stored, each as a (value, taken) pair.
  ASSERT_EQ(out.stored.size(), 2u);
  EXPECT_EQ(out.stored[0], std::make_pair(77, 4));
  EXPECT_EQ(out.stored[1], std::make_pair(-1, 9));

  void* module = nullptr;
  inside(host.call("RunBlock").value(std::string(TWWIN_MODULE)),
         [&](addon::CallRecord& r) { module = s.call<slot::ModuleForValue>(&r); });
  EXPECT_NE(module, nullptr);
  // Kept for the process: the same name gives the same module.
  inside(host.call("RunBlock").value(std::string(TWWIN_MODULE)),
         [&](addon::CallRecord& r) { EXPECT_EQ(s.call<slot::ModuleForValue>(&r), module); });
  // An empty name, a missing path and the test add-on library all give a null module.
  for (const char* bad : {"", "no/such/library.dll", TW_LIB_DIR "/testaddon.so"})
    inside(host.call("RunBlock").value(std::string(bad)), [&](addon::CallRecord& r) {
      EXPECT_EQ(s.call<slot::ModuleForValue>(&r), nullptr) << bad;
    });
}

// Each value has one writable byte past its end, and that byte is 0, as is the byte after the
// further argument. The nested call runs inside an outer block so that the value can be checked
// after its own call ends while the host is still mid-call.
TEST_F(WindowServices, ValuesHaveAWritableByteAndAreSpentAfterTheCall) {
  const std::uint8_t* kept = nullptr;
  const char* kept_further = nullptr;
  inside(host.call("RunBlock").value(std::string("outer")), [&](addon::CallRecord&) {
    inside(host.call("RunBlock").value(std::string("abc")).further("de"),
           [&](addon::CallRecord& r) {
             ASSERT_EQ(r.value_length, 3u);
             EXPECT_EQ(r.value[3], 0);
             r.value[3] = 'X';  // what a handler does for the length of one message
             r.value[3] = 0;
             auto* further = static_cast<char*>(r.further_pointer);
             EXPECT_EQ(further[2], 0);
             kept = r.value;
             kept_further = further;
           });
    // The nested call is over: a pointer kept into its value reads no value.
    ASSERT_NE(kept, nullptr);
    // Once the nested call has ended, its value bytes and further bytes read back as 0xDD, so a
    // pointer kept into them no longer sees the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), 3), "\xDD\xDD\xDD");
    EXPECT_EQ(std::string(kept_further, 2), "\xDD\xDD");
  });
  // An empty value still has its byte.
  inside(host.call("RunBlock").value(std::string()), [&](addon::CallRecord& r) {
    // An empty value still gets a buffer, whose one byte is writable.
    ASSERT_NE(r.value, nullptr);
    EXPECT_EQ(r.value_length, 0u);
    r.value[0] = 0;
  });
}

TEST_F(WindowServices, QualifiedNamesPickTheLibrary) {
  host.load(TW_LIB_DIR "/calleraddon.so");
  EXPECT_TRUE(host.offers("testaddon.EchoValue"));
  EXPECT_TRUE(host.offers("EchoValue"));
  // The part before the dot picks the library, and calleraddon offers no EchoValue. A plain name
  // still finds the subroutine in any loaded library.
  EXPECT_FALSE(host.offers("calleraddon.EchoValue"));
  EXPECT_FALSE(host.offers("nosuch.EchoValue"));
  EXPECT_FALSE(host.offers("testaddon.Nothing"));
  EXPECT_EQ(host.call("testaddon.EchoValue").value(std::string("hi")).run().status, 0);
  // An unknown qualified name makes call() itself throw, before anything runs.
  EXPECT_THROW(host.call("calleraddon.EchoValue"), std::out_of_range);
}

// The host lives in the inner scope, so the frame and window created there must be gone once it
// has been destroyed.
TEST(HostWindowsOfAHost, DataBlockFontsAndWindowsEndWithTheHost) {
  std::uint32_t frame = 0, window = 0;
  {
    host::Host host;
    const addon::HostData& data = host.data();
    EXPECT_NE(data.instance, nullptr);
    ASSERT_EQ(data.host_structure, &host.windows().structure());
    const addon::HostStructure& s = *data.host_structure;
    EXPECT_EQ(s.resource_module, nullptr);
    EXPECT_EQ(s.world_transform, nullptr);
    ASSERT_EQ(s.font_count, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
      EXPECT_NE(s.screen_fonts[i], nullptr) << i;
      EXPECT_GT(s.font_descriptions[i].length, 0u);
    }
    // A face of 32 bytes or more gives no font; a later number grows the set.
    EXPECT_TRUE(host.windows().set_font(5, "p10+" + std::string(32, 'F')));
    EXPECT_EQ(s.font_count, 6u);
    EXPECT_EQ(s.screen_fonts[5], nullptr);
    EXPECT_EQ(std::string(s.font_descriptions[5].text, 4), "p10+");
    // An index equal to kMaxFonts is past the end of the set and is refused.
    EXPECT_FALSE(host.windows().set_font(host::HostWindows::kMaxFonts, "p8+Sans"));

    std::string error;
    host::NewWindow wanted;
    wanted.name = "w";
    wanted.title = "T";
    addon::HostWindowRecord* r = host.windows().make(wanted, error);
    ASSERT_NE(r, nullptr) << error;
    frame = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(r->frame));
    window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(r->window));
    EXPECT_TRUE(twwin::IsWindow(frame));
    EXPECT_EQ(std::string(r->title, r->title_length), "T");
    EXPECT_GT(r->char_width, 0);
    // The line height is taken to be greater than the character width.
    EXPECT_GT(r->line_height, r->char_width);
    // What reaches the host window and its frame is recorded; SC_CLOSE
    // leaves the window open.
    twwin::NMHDR header{window, 12, 0xFFFFFFF0u};
    twwin::SendMessageA(window, twwin::WM_NOTIFY, 12, reinterpret_cast<twwin::LPARAM>(&header));
    twwin::SendMessageA(frame, twwin::WM_SYSCOMMAND, twwin::SC_CLOSE, 0);
    const auto& events = host.windows().events();
    // Both messages are recorded in the order sent: the notification with its sender and code,
    // then the system command under the window's name. SC_CLOSE does not close the frame.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "WM_NOTIFY");
    EXPECT_EQ(events[0].code, 0xFFFFFFF0u);
    EXPECT_EQ(events[0].from, window);
    EXPECT_EQ(events[1].window, "w");
    EXPECT_EQ(events[1].wparam, twwin::SC_CLOSE);
    EXPECT_TRUE(twwin::IsWindow(frame));

    wanted.title.clear();
    // Once a window named w exists, a second request with that name is refused, and the error text
    // names the clash.
    EXPECT_EQ(host.windows().make(wanted, error), nullptr);
    EXPECT_EQ(error, "a window named w exists already");
  }
  EXPECT_FALSE(twwin::IsWindow(frame));
  EXPECT_FALSE(twwin::IsWindow(window));
}

}  // namespace
