// Loading add-ons: the linkage table, named subroutines, contributed
// functions, the current-buffer guard, the ledger and refused libraries.
#include "addon/linkage.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host.h"

namespace {

std::string lib(const std::string& name) { return std::string(TW_LIB_DIR) + "/" + name + ".so"; }

// emptyaddon exports no subroutines, so its Linkage table holds just three lead-in entries in a
// fixed order followed by a kind-0 end, and none of the four carries a pointer; the host must
// still accept it and register nothing.
TEST(Linkage, LibraryWithoutSubroutinesHasLeadInAndEnd) {
  void* handle = dlopen(lib("emptyaddon").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto* linkage = static_cast<const addon::LinkageEntry*>(dlsym(handle, "Linkage"));
  ASSERT_NE(linkage, nullptr);
  const std::uint32_t kinds[] = {0x14, 0x12, 0x13, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(linkage[i].kind, kinds[i]) << i;
    EXPECT_EQ(linkage[i].pointer, nullptr) << i;
  }
  host::Host host;
  EXPECT_NO_THROW(host.load(lib("emptyaddon")));
  EXPECT_TRUE(host.subroutines().empty());
}

TEST(Linkage, FifteenCharacterNameKeepsItsNul) {
  void* handle = dlopen(lib("testaddon").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto* linkage = static_cast<const addon::LinkageEntry*>(dlsym(handle, "Linkage"));
  const addon::SubroutineEntry* table = nullptr;
  // The scan stops at the kind-0 entry, so a table without subroutines leaves `table` null and the
  // assertion below stops the test.
  for (int i = 0; linkage[i].kind != 0; ++i)
    if (linkage[i].kind == addon::kind::kSubroutines)
      table = static_cast<const addon::SubroutineEntry*>(linkage[i].pointer);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::string(table[0].name), "FifteenCharName");
  EXPECT_EQ(std::strlen(table[0].name), 15u);
  // Index 15 is the last byte of the 16-byte name field, so a 15-character name is the longest
  // that still leaves room for its NUL; malformed_name fills all 16 and is refused.
  EXPECT_EQ(table[0].name[15], '\0');

  host::Host host;
  host.load(lib("testaddon"));
  ASSERT_TRUE(host.offers("FifteenCharName"));
  EXPECT_EQ(*host.number_of("FifteenCharName"), 0x7001u);
}

TEST(Linkage, HostWritesItsSlotsIntoTheLibrary) {
  host::Host host;
  host.load(lib("testaddon"));
  // RTLD_NOLOAD returns a handle only if the library is already mapped, so this reaches the very
  // copy the host loaded and reads the globals it wrote into that copy.
  void* handle = dlopen(lib("testaddon").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(*static_cast<addon::HostData**>(dlsym(handle, "Tarn")), &host.data());
  EXPECT_EQ(*static_cast<const addon::ServiceVector**>(dlsym(handle, "OvlSubr")), &host.services());
  // The character-class table the host hands over sets the upper-case bit for 'Q' but not for 'q'.
  EXPECT_NE(host.data().char_class['Q'] & addon::kUpperCaseClass, 0);
  EXPECT_EQ(host.data().char_class['q'] & addon::kUpperCaseClass, 0);
}

TEST(Linkage, NumberedFunctionReachesEveryLibrary) {
  host::Host host;
  host.load(lib("testaddon"));
  host.load(lib("calleraddon"));
  // CallSlot200 lives in calleraddon, while slot 200 is the add_numbers function that testaddon
  // contributes, so 234 coming back as 1234 shows a contributed function is reachable from another
  // library.
  const auto out = host.call("CallSlot200").integer(234).run();
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.integer, 1234);
}

// Each case uses a fresh host and checks that the LoadError text names the fault, such as the
// unordered lead-in's "expected 20" or the missing path. It also checks that a refused library
// leaves no subroutines behind.
TEST(Linkage, MalformedLibrariesAreRefusedWithTheirFault) {
  const struct {
    const char* library;
    const char* fault;
  } cases[] = {
      {"malformed_no_linkage", "does not export Linkage"},
      {"malformed_order", "expected 20"},
      {"malformed_name", "no NUL-terminated name"},
      {"no_such_library", "no_such_library"},
  };
  for (const auto& c : cases) {
    host::Host host;
    try {
      host.load(lib(c.library));
      ADD_FAILURE() << c.library << " was accepted";
    } catch (const host::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host.subroutines().empty());
  }
}

// Script status 0 stands for success and 9 for failure. In both cases the block sees EchoValue's
// copy of "abc" as the current buffer, and after the call the caller's own buffer {1,2,3} is back
// in place. The copy is released, so nothing leaks.
TEST(CurrentBufferGuard, RestoresOffset128AfterSuccessAndFailure) {
  host::Host host;
  host.load(lib("testaddon"));
  for (const std::int32_t script_status : {0, 9}) {
    host::Bytes seen;
    const auto out = host.call("EchoValue")
                         .value("abc")
                         .buffer(host::Bytes{1, 2, 3}, 16)
                         .on_result([&](host::ActiveCall& call) {
                           seen = call.current_buffer();
                           return script_status;
                         })
                         .run();
    EXPECT_EQ(out.status, script_status);
    EXPECT_EQ(seen, (host::Bytes{'a', 'b', 'c'}));
    EXPECT_TRUE(out.memory_faults.empty()) << out.memory_faults.front();
    ASSERT_TRUE(out.buffer_after);
    EXPECT_EQ(out.buffer_bytes, (host::Bytes{1, 2, 3}));
    EXPECT_EQ(out.leaked, 0u);
  }
}

// A call made from inside a block gets its own current buffer. When it returns, the outer call's
// buffer, "outer", is current again, and the inner handoff shows up only in the nested outcome.
TEST(CurrentBufferGuard, NestedCallFromTheScriptBlock) {
  host::Host host;
  host.load(lib("testaddon"));
  host::Bytes inner;
  const auto out = host.call("EchoValue")
                       .value("outer")
                       .on_result([&](host::ActiveCall& call) {
                         const auto nested = call.nested("EchoValue").value("inner").run();
                         inner = nested.handoffs.at(0);
                         EXPECT_EQ(call.current_buffer(), (host::Bytes{'o', 'u', 't', 'e', 'r'}));
                         return 0;
                       })
                       .run();
  EXPECT_EQ(inner, (host::Bytes{'i', 'n', 'n', 'e', 'r'}));
  EXPECT_EQ(out.handoffs.size(), 1u);
  EXPECT_EQ(out.leaked, 0u);
}

TEST(Ledger, CatchesLeaksAndMismatchedReleases) {
  host::Host host;
  host.load(lib("testaddon"));
  // Leak takes 100 bytes through Allocate and never gives them back, so the outcome reports
  // exactly 100 bytes leaked.
  EXPECT_EQ(host.call("Leak").run().leaked, 100u);

  // WrongRelease makes two mismatched releases: it frees a slot-34 block through slot 23, then
  // releases 8 bytes of a 16-byte zeroed block. The ledger reports the two faults in that order.
  const auto out = host.call("WrongRelease").run();
  ASSERT_EQ(out.memory_faults.size(), 2u);
  EXPECT_NE(out.memory_faults[0].find("slot 23 released a block from slot 34"), std::string::npos);
  EXPECT_NE(out.memory_faults[1].find("released 8 bytes of a block of 16"), std::string::npos);
}

TEST(Streams, InputEndsAndFails) {
  host::Host host;
  host.load(lib("testaddon"));
  // The stream reader reports values above 255 as the end of input, so the byte 255 must still be
  // copied as data.
  const auto whole = host.call("CopyStream").stream({1, 2, 255}).run();
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.emitted, (host::Bytes{1, 2, 255}));

  // After two bytes the stream reader returns a negative value; copy_stream then reports error 74
  // and fails with status 2, having emitted only those two bytes.
  const auto cut = host.call("CopyStream").stream({1, 2, 3}).stream_fails_after(2).run();
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.emitted, (host::Bytes{1, 2}));
  EXPECT_EQ(cut.errors, (std::vector<std::int32_t>{74}));
}

// A sink takes the results as they come; the outcome keeps no copies.
TEST(Streams, SinkTakesResultsInOrder) {
  // The test sink joins every piece it is given and counts the writes, so tests can check both the
  // order of the bytes and how many pieces arrived.
  struct Collect final : host::ResultSink {
    host::Bytes bytes;
    int writes = 0;
    void write(std::span<const std::uint8_t> piece) override {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
      ++writes;
    }
  };
  host::Host host;
  host.load(lib("testaddon"));

  Collect handed;
  const auto echo = host.call("EchoValue").value("abc").sink(handed).run();
  EXPECT_EQ(echo.status, 0);
  EXPECT_EQ(handed.bytes, (host::Bytes{'a', 'b', 'c'}));
  // With a sink attached, handoff_count still counts the handoff, but the outcome keeps no copy of
  // it in handoffs, out or value.
  EXPECT_EQ(echo.handoff_count, 1u);
  EXPECT_TRUE(echo.handoffs.empty() && echo.out.empty() && echo.value.empty());

  // More than one piece of emitted bytes, and a stream that fails halfway.
  host::Bytes stream(3 << 20);
  // The stream is 3 MiB of i*7 truncated to a byte, large enough that the copied bytes reach the
  // sink in more than one write.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 7);
  Collect emitted;
  const auto copy = host.call("CopyStream").stream(stream).sink(emitted).run();
  EXPECT_EQ(copy.status, 0);
  EXPECT_EQ(emitted.bytes, stream);
  EXPECT_GT(emitted.writes, 1);
  EXPECT_TRUE(copy.emitted.empty() && copy.out.empty());
  Collect cut;
  // The same large stream failing after 5 bytes must hand the sink exactly those first 5 bytes and
  // end with status 2.
  const auto failed = host.call("CopyStream").stream(stream).stream_fails_after(5).sink(cut).run();
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(cut.bytes, host::Bytes(stream.begin(), stream.begin() + 5));
}

// count_calls keeps its counter in a library global, and the library stays loaded between calls,
// so the second call sees the first call's count plus one, both in the integer and in the numeric
// result.
TEST(Streams, LibraryStateLastsBetweenCalls) {
  host::Host host;
  host.load(lib("testaddon"));
  const auto first = host.call("FifteenCharName").run();
  const auto second = host.call("FifteenCharName").run();
  EXPECT_EQ(second.integer, first.integer + 1);
  EXPECT_EQ(second.numeric, (std::vector<std::int32_t>{first.integer + 1}));
}

}  // namespace
