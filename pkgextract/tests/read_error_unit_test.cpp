// A disk that fails while the archive is read: the run must end with the
// fatal "Unable to read" wherever the failure falls, never as a complete run
// with the files behind the failure missing. The program runs in process
// with its volume files served from memory.
#include <gtest/gtest.h>

#include "codec/package_entry.h"
#include "pkgextract/program.h"
#include "pkgextract/tests/archive_writer.h"

namespace pkgx {
namespace {

using writer::Bytes;

// Serves `bytes`; every read from `fail_at` on fails.
class FailingFile final : public ArchiveFile {
 public:
  FailingFile(const Bytes& bytes, std::size_t fail_at) : bytes_(bytes), fail_at_(fail_at) {}
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool rewind() override {
    position_ = 0;
    return true;
  }
  std::optional<std::size_t> read(std::span<std::uint8_t> out) override {
    if (position_ >= fail_at_) return std::nullopt;
    const std::size_t n = std::min(out.size(), std::min(fail_at_, bytes_.size()) - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
  }

 private:
  const Bytes& bytes_;
  std::size_t fail_at_;
  std::size_t position_ = 0;
};

class RecordingConsole final : public Console {
 public:
  void write(std::string_view text) override { out.append(text); }
  std::optional<unsigned char> read_key() override { return std::nullopt; }
  std::string out;
};

Bytes block_of(const std::string& name) {
  Bytes entries;
  const Bytes data(100, static_cast<std::uint8_t>(name[0]));
  EXPECT_TRUE(codec::append_entry(entries, name, 0, 0, data, false));
  return writer::make_block(entries);
}

TEST(PkgxReadError, IsFatalWhereverTheDiskFails) {
  const Bytes a = block_of("a"), b = block_of("b");
  Bytes plain = a;
  plain.insert(plain.end(), b.begin(), b.end());
  const Bytes volume = writer::split_volumes(plain, 1)[0];
  const Bytes keyed = writer::encipher(plain, "key");
  const std::string listed_a = "  0%        100  a\r\n";

  struct Case {
    const char* what;
    const Bytes& archive;
    std::vector<std::string> options;
    std::size_t fail_at;
    bool a_listed;
  };
  const Case cases[] = {
      {"in the volume header", volume, {}, 8, false},
      {"on the first read", plain, {}, 0, false},
      {"between two blocks", plain, {}, a.size(), true},
      {"inside the second block", plain, {}, a.size() + 9, true},
      {"between blocks of a volume", volume, {}, 16 + a.size(), true},
      {"in the key's lead-in", keyed, {"-k", "key"}, 20, false},
      // Deciphering takes whole 64-byte units: the first block's last one.
      {"in enciphered blocks", keyed, {"-k", "key"}, 64 + (a.size() + 63) / 64 * 64, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens = {"pkgextract", "-f", "pkg"};
    tokens.insert(tokens.end(), c.options.begin(), c.options.end());
    RecordingConsole console;
    int opened = 0;
    const int code = run(tokens, console, [&](const std::string& name) {
      EXPECT_EQ(name, "pkg");
      ++opened;
      return std::make_unique<FailingFile>(c.archive, c.fail_at);
    });
    EXPECT_EQ(code, 3) << c.what;
    EXPECT_EQ(console.out, (c.a_listed ? listed_a : "") + "Unable to read: pkg") << c.what;
    EXPECT_EQ(opened, 1) << c.what << ": a failing disk is no prompt for the next one";
  }
}

TEST(PkgxReadError, ReadsToTheEndWhenNothingFails) {
  // The same files, served whole, make a complete run: the cases above fail
  // because of the disk alone.
  const Bytes a = block_of("a"), b = block_of("b");
  Bytes plain = a;
  plain.insert(plain.end(), b.begin(), b.end());
  RecordingConsole console;
  const int code = run({"pkgextract", "-f", "pkg"}, console, [&](const std::string&) {
    return std::make_unique<FailingFile>(plain, plain.size() + 1);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(console.out, "  0%        100  a\r\n  0%        100  b\r\n");
}

}  // namespace
}  // namespace pkgx
