// AES, file deltas and the bitmap reader from a shell: tarnhost runs the
// subroutines of blockio32 on files, as a user checking them by hand would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <string>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::read_file;
using testsupport::run_process;
using testsupport::write_file;

// Every call in this file loads the blockio32a.so build of the library, passed to tarnhost after
// --poison.
const std::string kTarnhost = std::string(TW_BIN_DIR) + "/tarnhost";
const std::string kLibrary = std::string(TW_LIB_DIR) + "/blockio32a.so";

// Each byte is rng() % alphabet, so alphabet 64 yields only values 0 to 63. The fixed seeds in the
// tests make every run use the same data.
Bytes random_bytes(std::mt19937& rng, std::size_t n, unsigned alphabet = 256) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng() % alphabet);
  return out;
}

// Writes two lowercase digits per byte, high nibble first; 0x3C becomes "3c". Mismatching byte
// strings then print in a readable form.
std::string to_hex(const Bytes& bytes) {
  std::string out;
  for (const auto b : bytes) {
    static const char* digits = "0123456789abcdef";
    out += {digits[b >> 4], digits[b & 15]};
  }
  return out;
}

// Runs tarnhost and checks that every call completed without errors or leaks.
std::vector<std::string> run_calls(const std::vector<std::string>& calls) {
  // All calls go to one tarnhost process in the given order. Words such as "--then" chain a call
  // onto the one before it.
  std::vector<std::string> argv{kTarnhost, "--poison", kLibrary};
  argv.insert(argv.end(), calls.begin(), calls.end());
  const auto r = run_process(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines;
  std::smatch m;
  // Splits stdout at each newline; a final piece without a newline is neither returned nor
  // checked. Every full line must report status 0, an empty errors list and leaked 0.
  for (std::string::size_type at = 0, end; (end = r.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    lines.push_back(r.out.substr(at, end - at));
    EXPECT_TRUE(std::regex_search(lines.back(), std::regex(R"("status":0,"errors":\[\])")))
        << lines.back();
    EXPECT_NE(lines.back().find(R"("leaked":0)"), std::string::npos) << lines.back();
  }
  return lines;
}

TEST(BlockioThroughTarnhost, EncryptionEqualsOpensslOnZeroPaddedData) {
  if (access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "openssl is not installed";
  testsupport::ScratchDir dir;
  std::mt19937 rng(1);
  // A 16-byte key means AES-128. 37 bytes of plaintext is not a whole number of 16-byte blocks, so
  // the library's padding is exercised.
  const Bytes key = random_bytes(rng, 16), plain = random_bytes(rng, 37);
  write_file(dir / "k", key);
  write_file(dir / "p", plain);
  run_calls({"AesKey", "--value-file", dir / "k", "--then", "AesEncrypt", "--value-file", dir / "p",
             "--out", dir / "c"});
  // The key lasts as long as the library is loaded: one process.
  run_calls({"AesKey", "--value-file", dir / "k", "--then", "AesDecrypt", "--value-file", dir / "c",
             "--out", dir / "back"});

  // 37 bytes rounded up to three whole blocks is 48, zero-filled. With -nopad in ECB mode, openssl
  // then encrypts exactly these blocks, and decryption gives back all 48 bytes, not the original
  // 37.
  Bytes padded = plain;
  padded.resize(48, 0);
  const auto theirs =
      run_process({"/usr/bin/openssl", "enc", "-aes-128-ecb", "-nopad", "-K", to_hex(key)},
                  std::string(padded.begin(), padded.end()));
  ASSERT_EQ(theirs.exit_code, 0) << theirs.err;
  EXPECT_EQ(to_hex(read_file(dir / "c")), to_hex(Bytes(theirs.out.begin(), theirs.out.end())));
  EXPECT_EQ(read_file(dir / "back"), padded);
}

TEST(BlockioThroughTarnhost, DeltaRebuildsTheNewFile) {
  testsupport::ScratchDir dir;
  std::mt19937 rng(2);
  const Bytes old = random_bytes(rng, 200000, 64);
  Bytes now = old;
  // XOR with 0x55 always changes the chosen byte, but two rounds can hit the same position.
  for (int i = 0; i < 50; ++i) {  // scattered edits and one inserted block
    now[rng() % now.size()] ^= 0x55;
  }
  const Bytes inserted = random_bytes(rng, 3000);
  // The insertion comes after the edits, so the new file is 203000 bytes.
  now.insert(now.begin() + 100000, inserted.begin(), inserted.end());
  write_file(dir / "old", old);
  write_file(dir / "new", now);

  run_calls(
      {"CpioGen", "--value-file", dir / "old", "--buffer-file", dir / "new", "--out", dir / "d"});
  const auto delta_size = read_file(dir / "d").size();
  // The delta must at least carry the 3000 inserted bytes literally. The upper bound holds only if
  // the unchanged stretches are sent as copies.
  EXPECT_GT(delta_size, 3000u);
  EXPECT_LT(delta_size, 6000u) << "mostly copies";
  // CpioApply is told the expected output size through --int.
  run_calls({"CpioApply", "--buffer-file", dir / "old", "--stream-file", dir / "d", "--int",
             std::to_string(now.size()), "--out", dir / "new2"});
  EXPECT_EQ(read_file(dir / "new2"), now);
}

TEST(BlockioThroughTarnhost, BitmapComesBackInvertedWithItsRowLength) {
  testsupport::ScratchDir dir;
  // 12 x 2 pixels: row length 2, stride 4, 62 bytes of headers.
  Bytes bmp(62 + 8, 0);
  // BMP header fields: offset 10 holds the pixel data offset (62), 18 the width (12) and 22 the
  // height (2). Each row of 12 one-bit pixels uses 2 bytes, padded to 4, so two rows take the 8
  // bytes after the header.
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 62, bmp[18] = 12, bmp[22] = 2;
  const Bytes rows = {0x0F, 0x3C, 0xAA, 0xBB, 0xFF, 0x00, 0xCC, 0xDD};
  std::copy(rows.begin(), rows.end(), bmp.begin() + 62);
  write_file(dir / "b.bmp", bmp);

  const auto lines = run_calls({"BmapOpen", "--value-file", dir / "b.bmp", "--out", dir / "inv"});
  ASSERT_EQ(lines.size(), 1u);
  // The single numeric result is the row length in bytes, without the stride padding.
  EXPECT_NE(lines[0].find(R"("numeric":[2])"), std::string::npos) << lines[0];
  Bytes expected = bmp;
  // Only pixel bits are inverted; padding bytes such as 0xAA 0xBB keep their values. Row 1: ~0x0F
  // = 0xF0, and ~0x3C = 0xC3, masked to the four pixel bits in the high nibble, is 0xC0. Row 2:
  // 0xFF becomes 0x00 and 0x00 becomes 0xF0.
  const Bytes inverted_rows = {0xF0, 0xC0, 0xAA, 0xBB, 0x00, 0xF0, 0xCC, 0xDD};
  std::copy(inverted_rows.begin(), inverted_rows.end(), expected.begin() + 62);
  EXPECT_EQ(read_file(dir / "inv"), expected);
}

}  // namespace
