// CpioLoad, CpioArg and CpioChk through the substitute host, in a scratch
// directory that is the current directory of the calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "codec/package_entry.h"
#include "host/fault_plan.h"
#include "host/host.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using host::Bytes;
using testsupport::read_text;
using testsupport::write_file;

// Drives CpioLoad, CpioArg and CpioChk through the substitute host in a scratch directory made
// current for each test, and decodes their output with the codec's entry walker. CpioLoad cuts a
// named file into 65,000-byte chunk entries inside the script's empty buffer. It hands a buffer
// off after each chunk, or, when several is set, whenever the next chunk will not fit. CpioArg
// writes one entry back to disk, and CpioChk compares one entry with the file it names. The three
// builds differ in how CpioChk treats deletion entries and a zero stored length.
std::string lib(char build) {
  return std::string(TW_LIB_DIR) + "/blockio32" + static_cast<char>(build) + ".so";
}

// Letters stepping by 7 through a to z, shifted by one more every 251 bytes. The bytes therefore
// do not repeat every 26, and a chunk placed at the wrong offset would not match.
std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// Sets both access and modification time; an ASSERT in a void helper returns only from the helper,
// not from the test.
void set_mtime(const fs::path& path, std::uint32_t stamp) {
  const utimbuf times{static_cast<time_t>(stamp), static_cast<time_t>(stamp)};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

std::uint32_t mtime_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return static_cast<std::uint32_t>(st.st_mtime);
}

// Every byte of a handed-off buffer must belong to an entry; at_end fails the test if bytes are
// left over.
std::vector<codec::Entry> entries_of(const Bytes& buffer) {
  std::vector<codec::Entry> out;
  codec::EntryWalker walker(buffer);
  while (auto e = walker.next()) out.push_back(*e);
  EXPECT_TRUE(walker.at_end()) << "entries must fill the buffer exactly";
  return out;
}

// Encodes one entry with the same codec the library's output is read with; continued is the flag
// that full chunks carry and a file's last chunk lacks.
Bytes entry_bytes(std::string_view name, std::uint16_t index, std::string_view data, bool continued,
                  std::uint32_t stamp = 1136073600) {
  Bytes out;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.data()),
                                            data.size());
  EXPECT_TRUE(codec::append_entry(out, name, stamp, index, bytes, continued));
  return out;
}

class Cpio : public ::testing::Test {
 protected:
  void SetUp() override { host.load(lib('c')); }
  testsupport::ScratchDir dir;
  // Declared after dir and before host. So the directory exists before it becomes current, and on
  // teardown the old current directory returns before dir is removed.
  testsupport::ScopedCurrentDir cwd{dir.path()};
  host::Host host{{.poison = true}};
};

// --- CpioLoad --------------------------------------------------------------

TEST_F(Cpio, LoadCutsFilesIntoChunksAndHandsOffEveryFilledBuffer) {
  struct Case {
    std::size_t size;
    int several;
    std::uint32_t capacity;
    std::vector<std::vector<std::pair<std::uint32_t, bool>>> buffers;  // {length, flag} per entry
  };
  // With several 0, each chunk goes out in its own buffer; with several 1, a buffer takes as many
  // entries as fit. Capacity 100000 cannot hold two 65,000-byte chunks with their headers, so
  // 130001 bytes go out as one chunk, then the second chunk plus the final byte.
  const Case cases[] = {
      {0, 0, 70000, {{{0, false}}}},
      {1, 1, 70000, {{{1, false}}}},
      {65000, 0, 70000, {{{65000, true}}}},
      {65001, 0, 70000, {{{65000, true}}, {{1, false}}}},
      {65001, 1, 200000, {{{65000, true}, {1, false}}}},
      // The last chunk is a full one: its buffer still goes out.
      {65000, 1, 200000, {{{65000, true}}}},
      {130000, 1, 200000, {{{65000, true}, {65000, true}}}},
      // Too little room for the next chunk: the buffer goes out first.
      {130001, 1, 100000, {{{65000, true}}, {{65000, true}, {1, false}}}},
  };
  for (const auto& c : cases) {
    write_file(dir / "f.bin", pattern(c.size));
    // integer passes several, and empty_buffer gives the script an empty buffer of that capacity.
    const auto out =
        host.call("CpioLoad").value("f.bin").integer(c.several).empty_buffer(c.capacity).run();
    EXPECT_EQ(out.status, 0) << c.size;
    ASSERT_EQ(out.handoffs.size(), c.buffers.size()) << c.size << " bytes, several=" << c.several;
    std::string rebuilt;
    std::uint16_t next_index = 0;
    for (std::size_t b = 0; b < c.buffers.size(); ++b) {
      const auto entries = entries_of(out.handoffs[b]);
      ASSERT_EQ(entries.size(), c.buffers[b].size()) << c.size;
      for (std::size_t e = 0; e < entries.size(); ++e) {
        EXPECT_EQ(entries[e].fields.stored_length, c.buffers[b][e].first);
        EXPECT_EQ(entries[e].fields.continued, c.buffers[b][e].second);
        // Chunk indexes keep counting across buffers, starting at 0.
        EXPECT_EQ(entries[e].fields.chunk_index, next_index++);
        EXPECT_EQ(entries[e].name_text(), "f.bin");
        rebuilt.append(reinterpret_cast<const char*>(entries[e].data.data()),
                       entries[e].data.size());
      }
    }
    EXPECT_EQ(rebuilt, pattern(c.size));
    EXPECT_EQ(out.leaked, 0u);
    // The file must be closed after each load, even when its chunks span several buffers.
    EXPECT_EQ(host.files().open_count(), 0u);
  }
}

TEST_F(Cpio, LoadHeaderNameTimeAndPadding) {
  fs::create_directory(dir / "Dir");
  const std::string disk_name = "Dir/Up\xE9.TxT";
  write_file(dir / disk_name, "abc");
  // 0x01020304 has four distinct bytes, so the stored order shows: b[4..7] hold the stamp most
  // significant byte first.
  set_mtime(dir / disk_name, 0x01020304);
  const auto out = host.call("CpioLoad").value(disk_name).empty_buffer(1000).run();
  ASSERT_EQ(out.handoffs.size(), 1u);
  const Bytes& b = out.handoffs[0];
  // The name is lowered and loses its top bits: "dir/upi.txt", 11 bytes, so
  // the header is 12 + 12 and the odd data gets one pad byte.
  const std::string stored(b.begin() + 12, b.begin() + 23);
  EXPECT_EQ(stored, "dir/upi.txt");
  ASSERT_EQ(b.size(), 24u + 3 + 1);
  // b[3] is the name length, 11; the first two bytes are fixed values and are checked as they
  // stand.
  EXPECT_EQ(b[0], 0xC7);
  EXPECT_EQ(b[1], 0x72);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 11);
  EXPECT_EQ((Bytes{b[4], b[5], b[6], b[7]}), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(b[23], 0);
  EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 27), "abc");
  EXPECT_EQ(b[27], 0);

  // n = 4 and n = 5 both give an 18-byte header.
  for (const char* name : {"abcd", "abcde"}) {
    write_file(dir / name, "");
    const auto one = host.call("CpioLoad").value(name).empty_buffer(100).run();
    ASSERT_EQ(one.handoffs.size(), 1u);
    // The name area is the name plus a zero byte, rounded up to even: 4 or 5 bytes take 6 (11 took
    // 12). With no data, the entry is 12 + 6.
    EXPECT_EQ(one.handoffs[0].size(), 18u) << name;
  }
}

TEST_F(Cpio, LoadRestoresTheSecondValueAndStopsOnAFailedHandOff) {
  write_file(dir / "f.bin", pattern(140000));
  std::vector<std::uint32_t> seen;
  int handoffs = 0;
  const auto out = host.call("CpioLoad")
                       .value("f.bin")
                       .empty_buffer(70000)
                       .on_hand_off([&](host::ActiveCall& call) {
                         // second_length is read before the script changes it, so each hand-off
                         // shows what CpioLoad left there: 0 both times, despite the 4321 set
                         // after the first.
                         seen.push_back(call.record().second_length);
                         call.record().second_length = 4321;  // the script's own use
                         // Returning 5 at the second hand-off stops the load; 140000 bytes would
                         // otherwise give a third chunk.
                         return ++handoffs == 2 ? 5 : 0;
                       })
                       .run();
  EXPECT_EQ(out.status, 5);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(out.handoffs.size(), 2u) << "no chunk after the failed hand-off";
  EXPECT_EQ(host.files().open_count(), 0u);
}

TEST_F(Cpio, LoadFailures) {
  const auto missing = host.call("CpioLoad").value("missing.bin").empty_buffer(70000).run();
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.file_errors, (std::vector<std::string>{"missing.bin"}));
  EXPECT_TRUE(missing.handoffs.empty());

  write_file(dir / "f.bin", pattern(10));
  // 0 makes the first read fail, and the reset keeps later calls in this test reading normally.
  host.faults().fail_read_after = 0;
  const auto unreadable = host.call("CpioLoad").value("f.bin").empty_buffer(70000).run();
  host.faults().fail_read_after.reset();
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.file_errors, (std::vector<std::string>{"f.bin"}));
  EXPECT_TRUE(unreadable.handoffs.empty());
  EXPECT_EQ(host.files().open_count(), 0u);

  // 256 bytes cannot be described by the name length field.
  const std::string long_name(256, 'n');
  const auto too_long = host.call("CpioLoad").value(long_name).empty_buffer(70000).run();
  EXPECT_EQ(too_long.file_errors, (std::vector<std::string>{long_name}));
  EXPECT_TRUE(too_long.handoffs.empty());

  EXPECT_EQ(host.call("CpioLoad").value("f.bin").run().errors, (std::vector<std::int32_t>{35}));
  // 20 bytes is less than the 12 + 6 + 10 = 28-byte entry for the ten bytes of f.bin, so nothing
  // can be handed off.
  const auto small = host.call("CpioLoad").value("f.bin").empty_buffer(20).run();
  EXPECT_EQ(small.errors, (std::vector<std::int32_t>{256 + ENOBUFS}));
  EXPECT_TRUE(small.handoffs.empty());
}

TEST_F(Cpio, LoadRefusesFilesTheChunkIndexCannotNumber) {
  // Sparse files: 65,536 full chunks are the most an entry's 16-bit index
  // can number. One byte more, or a size past 32 bits (which the host's
  // seek cannot return), is reported with the path and nothing is handed off.
  const std::uint64_t limit = codec::kMaxFileSize;
  auto make_sparse = [&](std::uint64_t size) {
    write_file(dir / "f.bin", "");
    // truncate64 only sets the size, so huge files take no time to write.
    ASSERT_EQ(::truncate64((dir / "f.bin").c_str(), static_cast<off64_t>(size)), 0);
  };
  // limit + 1 is one byte past the last chunk an index can number; 5 << 30 is 5 GiB, beyond 32
  // bits.
  for (const std::uint64_t size : {limit + 1, std::uint64_t{5} << 30}) {
    make_sparse(size);
    const auto out = host.call("CpioLoad").value("f.bin").empty_buffer(70000).run();
    EXPECT_EQ(out.status, 2) << size;
    EXPECT_EQ(out.file_errors, (std::vector<std::string>{"f.bin"})) << size;
    EXPECT_TRUE(out.handoffs.empty()) << size;
    EXPECT_EQ(host.files().open_count(), 0u);
  }
  // At the limit the file is cut as usual (the script stops it after the
  // first buffer). A host built without large-file offsets cannot open it.
  if constexpr (sizeof(off_t) >= 8) {
    make_sparse(limit);
    // Returning 7 from the hand-off stops the load after the first buffer, whose chunk must still
    // be flagged as continued.
    const auto out = host.call("CpioLoad")
                         .value("f.bin")
                         .empty_buffer(70000)
                         .on_hand_off([](host::ActiveCall&) { return 7; })
                         .run();
    EXPECT_EQ(out.status, 7);
    EXPECT_TRUE(out.file_errors.empty());
    ASSERT_EQ(out.handoffs.size(), 1u);
    EXPECT_TRUE(entries_of(out.handoffs[0])[0].fields.continued);
  }
}

// --- CpioArg ---------------------------------------------------------------

TEST_F(Cpio, ArgRebuildsWhatLoadProduced) {
  fs::create_directories(dir / "a" / "b");
  write_file(dir / "a/b/f.bin", pattern(65001));
  set_mtime(dir / "a/b/f.bin", 1234567890);
  const auto load = host.call("CpioLoad").value("a/b/f.bin").empty_buffer(70000).run();
  ASSERT_EQ(load.handoffs.size(), 2u);
  fs::remove_all(dir / "a");

  // Entries are applied in load order: chunk 0 starts the file and recreates the directories
  // removed above. integer reports how many bytes of the value were consumed.
  for (const auto& entry : load.handoffs) {
    const auto out = host.call("CpioArg").value(entry).run();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.integer, static_cast<std::int32_t>(entry.size()));
    EXPECT_TRUE(out.errors.empty());
  }
  EXPECT_EQ(read_text(dir / "a/b/f.bin"), pattern(65001));
  // The entry's stored stamp is applied to the rebuilt file.
  EXPECT_EQ(mtime_of(dir / "a/b/f.bin"), 1234567890u);
}

TEST_F(Cpio, ArgFirstChunkEmptiesLaterChunksKeep) {
  // The three calls below run in order on one 200000-byte file, each starting from what the
  // previous one left.
  write_file(dir / "f", pattern(200000));
  // A later full chunk keeps everything around it and sets no end of file.
  ASSERT_EQ(host.call("CpioArg").value(entry_bytes("f", 1, pattern(65000), true)).run().status, 0);
  EXPECT_EQ(fs::file_size(dir / "f"), 200000u);
  // A later last chunk cuts the file after itself.
  ASSERT_EQ(host.call("CpioArg").value(entry_bytes("f", 1, "xyz", false)).run().status, 0);
  // Chunk 1 starts at 65000, so its 3 bytes end the file at 65003 and the earlier 65,000 bytes
  // stay.
  EXPECT_EQ(fs::file_size(dir / "f"), 65003u);
  EXPECT_EQ(read_text(dir / "f").substr(0, 65000), pattern(65000));
  // The first chunk starts the file afresh.
  ASSERT_EQ(host.call("CpioArg").value(entry_bytes("f", 0, pattern(65000), true)).run().status, 0);
  // Chunk 0 truncates first, so only its own 65,000 bytes remain.
  EXPECT_EQ(read_text(dir / "f"), pattern(65000));
}

TEST_F(Cpio, ArgDeletionEntryAndEntrySizeOfAValueHoldingMore) {
  write_file(dir / "gone", "x");
  // No data and no continued flag make a deletion entry for the file named.
  Bytes value = entry_bytes("gone", 0, "", false);
  const auto one = value.size();
  const Bytes next = entry_bytes("next", 0, "odd", false);
  value.insert(value.end(), next.begin(), next.end());
  // The value holds a second entry after the first; integer counts only the first.
  const auto out = host.call("CpioArg").value(value).run();
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.integer, static_cast<std::int32_t>(one));
  EXPECT_FALSE(fs::exists(dir / "gone"));

  // The name "next" takes 4 + 1 rounded up to 6 bytes, and the data "odd" takes 3 plus its pad
  // byte.
  const auto odd = host.call("CpioArg").value(next).run();
  EXPECT_EQ(odd.integer, 12 + 6 + 4) << "odd data is followed by its pad byte";
  EXPECT_EQ(read_text(dir / "next"), "odd");
}

TEST_F(Cpio, ArgRefusesShortValuesAndUnsafeNames) {
  const Bytes whole = entry_bytes("f", 0, "data", false);
  // One byte short of a whole entry.
  const auto short_value = host.call("CpioArg").value(Bytes(whole.begin(), whole.end() - 1)).run();
  EXPECT_EQ(short_value.status, 2);
  EXPECT_EQ(short_value.errors, (std::vector<std::int32_t>{66}));
  EXPECT_EQ(short_value.integer, 0);

  fs::create_directory(dir / "inner");
  // From here on, calls run in inner, so a name escaping one level would land in the scratch root
  // and be caught by the count below.
  testsupport::ScopedCurrentDir inner(dir / "inner");
  // Absolute, backslash-rooted, drive-prefixed and parent-escaping names, with either separator,
  // must each be refused before anything is created.
  for (const char* name : {"/tmp/tw-escape", "\\tw-escape", "C:tw-escape", "../tw-escape",
                           "a/../../tw-escape", "a\\..\\..\\tw-escape", ".."}) {
    const auto out = host.call("CpioArg").value(entry_bytes(name, 0, "data", false)).run();
    EXPECT_EQ(out.status, 2) << name;
    EXPECT_EQ(out.errors, (std::vector<std::int32_t>{256 + EACCES})) << name;
  }
  EXPECT_TRUE(fs::is_empty(dir / "inner"));
  // Only inner itself may be in the scratch root.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists("/tmp/tw-escape"));

  // Backslashes are directory separators.
  EXPECT_EQ(host.call("CpioArg").value(entry_bytes("x\\y.txt", 0, "ok", false)).run().status, 0);
  // inner is still current, so the backslash name lands at inner/x/y.txt.
  EXPECT_EQ(read_text(dir / "inner/x/y.txt"), "ok");
}

TEST_F(Cpio, ArgReportsAFileThatCannotBeWritten) {
  // A regular file where a directory is needed makes the write fail with ENOTDIR.
  write_file(dir / "plain", "a file where a directory should be");
  const auto out = host.call("CpioArg").value(entry_bytes("plain/f", 0, "data", false)).run();
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.errors, (std::vector<std::int32_t>{256 + ENOTDIR}));
  EXPECT_EQ(host.files().open_count(), 0u);
}

// --- CpioChk ---------------------------------------------------------------

TEST(CpioChk, ResultsOfTheThreeBuilds) {
  // Not a fixture test: each build below gets its own host, so the scratch directory is set up
  // here.
  testsupport::ScratchDir dir;
  testsupport::ScopedCurrentDir cwd(dir.path());
  write_file(dir / "same", pattern(65000) + "tail");
  // Chunk 1 starts at 65000, where the file holds "tail"; "tale" differs in one byte.
  const Bytes equal = entry_bytes("same", 1, "tail", false);
  const Bytes different = entry_bytes("same", 1, "tale", false);
  const Bytes absent = entry_bytes("absent", 0, "data", false);
  const Bytes delete_present = entry_bytes("same", 0, "", false);
  const Bytes delete_absent = entry_bytes("absent", 0, "", false);
  // Stored length 0 with the flag: 65,000 bytes of data for B and C, none
  // for A. The data differs from the file, which A never reads.
  Bytes zero_with_flag = entry_bytes("same", 0, std::string(65000, '#'), true);
  // Zeroes the stored length in bytes 10 and 11, leaving the flag and the 65,000 data bytes in
  // place.
  zero_with_flag[10] = zero_with_flag[11] = 0;

  struct Case {
    const char* what;
    const Bytes& value;
    int a, b, c;  // offset 44 per build
  };
  const Case cases[] = {
      {"file equal", equal, 1, 1, 1},
      {"file different", different, 0, 0, 0},
      {"file absent", absent, 0, 0, 0},
      {"deletion, file present", delete_present, 0, 1, 0},
      {"deletion, file absent", delete_absent, 0, 0, 1},
      {"0 with flag 1", zero_with_flag, 1, 0, 0},
  };
  for (const char build : {'a', 'b', 'c'}) {
    host::Host host({.poison = true});
    host.load(lib(build));
    for (const auto& c : cases) {
      // integer seeds offset 40 with -1, so a build that never writes it leaves -1 visible.
      const auto out = host.call("CpioChk").value(c.value).integer(-1).run();
      const int expected = build == 'a' ? c.a : build == 'b' ? c.b : c.c;
      EXPECT_EQ(out.status, 0) << build << ": " << c.what;
      EXPECT_EQ(out.integer2, expected) << build << ": " << c.what;
      EXPECT_EQ(out.leaked, 0u) << build << ": " << c.what;
      EXPECT_EQ(host.files().open_count(), 0u);
    }
    // Offset 40: A skips a deletion entry without sizing it, and reads a
    // zero length literally.
    const auto deletion = host.call("CpioChk").value(delete_present).integer(-1).run();
    // For the deletion of "same" the header is 12 + 6 = 18; build a leaves the seed.
    EXPECT_EQ(deletion.integer, build == 'a' ? -1 : 18) << build;
    const auto flagged = host.call("CpioChk").value(zero_with_flag).integer(-1).run();
    // Build a sizes the flagged entry at its 18-byte header, while b and c add the 65,000 bytes
    // the flag implies.
    EXPECT_EQ(flagged.integer, build == 'a' ? 18 : 18 + 65000) << build;

    const auto short_value =
        host.call("CpioChk").value(Bytes(equal.begin(), equal.end() - 1)).integer(-1).run();
    EXPECT_EQ(short_value.status, 2) << build;
    EXPECT_EQ(short_value.errors, (std::vector<std::int32_t>{66})) << build;
    // A refused value leaves offset 40 at its seed.
    EXPECT_EQ(short_value.integer, -1) << build;
    // Three bytes cannot hold the fixed header; this call passes no integer.
    const auto tiny = host.call("CpioChk").value(Bytes{0xC7, 0x72, 0}).run();
    EXPECT_EQ(tiny.errors, (std::vector<std::int32_t>{66})) << build;
  }
}

}  // namespace
