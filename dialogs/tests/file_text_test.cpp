/*
 * Checks read_file_text and write_file_text in a scratch directory. A read returns the byte count
 * or -1, and on -1 the output string is emptied rather than keeping old contents. Reads refuse a
 * directory, a FIFO, a link to an endless device and a file one byte over platform::kMaxFileSize,
 * while a file of exactly that size is read in full. Writes keep every byte, cut off a longer old
 * content and return -1 when the directory is missing.
 */
#include "dialogs/file_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::ScratchDir;

TEST(FileText, MissingFileReadsAsFailureAndEmptiesTheText) {
  ScratchDir dir;
  std::string text = "left over";
  EXPECT_EQ(dialogs::read_file_text(dir / "missing", text), -1);
  EXPECT_EQ(text, "");
}

TEST(FileText, FileThatFailsToReadIsNotPassedOffAsEmpty) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "f");  // opens, but every read fails
  std::string text = "left over";
  EXPECT_EQ(dialogs::read_file_text(dir / "f", text), -1);
  EXPECT_EQ(text, "");
}

// What may stand at the request file's name: the read neither waits for a
// writer nor reads without end, and a file over the limit is not read at all.
TEST(FileText, OnlyPlainFilesWithinTheLimitAreRead) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // Each case builds, at the request file's path, something that is not a plain file within the
  // limit, and each must read as -1 with the text emptied.
  const Case cases[] = {
      {"a FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link to /dev/zero",
       [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); }},
      {"a file over the limit",
       [](const auto& at) {
         testsupport::write_file(at, std::string_view("0\n"));
         // resize_file pads the two written bytes out to kMaxFileSize + 1, one byte over the
         // limit.
         std::filesystem::resize_file(at, platform::kMaxFileSize + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir / "reminder");
    std::string text = "left over";
    EXPECT_EQ(dialogs::read_file_text(dir / "reminder", text), -1);
    EXPECT_EQ(text, "");
  }
  ScratchDir dir;
  // Exactly kMaxFileSize bytes is accepted and the full length is returned.
  testsupport::write_file(dir / "reminder", std::string(platform::kMaxFileSize, 'x'));
  std::string text;
  EXPECT_EQ(dialogs::read_file_text(dir / "reminder", text),
            static_cast<long long>(platform::kMaxFileSize));
}

TEST(FileText, WriteAndReadKeepEveryByte) {
  ScratchDir dir;
  // The explicit length of 16 keeps the embedded NUL from ending the string, so CR LF, NUL and
  // 0xFF all take part.
  const std::string bytes("line\r\nnul\0here\xff\n", 16);
  ASSERT_EQ(dialogs::write_file_text(dir / "f", bytes), 0);
  std::string text;
  EXPECT_EQ(dialogs::read_file_text(dir / "f", text), 16);
  EXPECT_EQ(text, bytes);
}

TEST(FileText, WriteTruncatesLongerContent) {
  ScratchDir dir;
  testsupport::write_file(dir / "f", std::string_view("a much longer old content"));
  // Writing "new" over 25 bytes, then "", shows that the old tail is cut off, down to an empty
  // file.
  ASSERT_EQ(dialogs::write_file_text(dir / "f", "new"), 0);
  EXPECT_EQ(testsupport::read_text(dir / "f"), "new");
  ASSERT_EQ(dialogs::write_file_text(dir / "f", ""), 0);
  EXPECT_EQ(testsupport::read_text(dir / "f"), "");
}

TEST(FileText, WriteIntoMissingDirectoryFails) {
  ScratchDir dir;
  EXPECT_EQ(dialogs::write_file_text(dir / "no" / "f", "x"), -1);
}

}  // namespace
