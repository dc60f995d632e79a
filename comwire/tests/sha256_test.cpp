// SHA-256 against the published examples, and split input.
#include "comwire/crypto/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Lower-case hex, high nibble first, two characters per byte, to compare with the published
// strings.
std::string hex(const comwire::Sha256Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (auto b : d) s += {digits[b >> 4], digits[b & 15]};
  return s;
}

// A view over the string's own bytes, valid only while s is alive; every caller here passes a
// string that outlives the call.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Sha256, PublishedExamples) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The message length in a failure tells which case broke; the million-byte case spans many
  // blocks.
  for (const auto& c : cases)
    EXPECT_EQ(hex(comwire::Sha256::of(bytes(c.message))), c.digest) << c.message.size();
}

TEST(Sha256, InputSplitAnywhereGivesTheSameDigest) {
  std::string message;
  for (int i = 0; i < 200; ++i) message += static_cast<char>(i * 7 + 3);
  const auto whole = comwire::Sha256::of(bytes(message));
  // Cut 0 and cut 200 put the whole message in one add and an empty span in the other.
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    comwire::Sha256 h;
    h.add(bytes(std::string_view(message).substr(0, cut)));
    h.add(bytes(std::string_view(message).substr(cut)));
    EXPECT_EQ(h.finish(), whole) << cut;
  }
  // Byte by byte, and the hasher is ready again after finishing.
  comwire::Sha256 h;
  for (char c : message) h.add(bytes(std::string_view(&c, 1)));
  EXPECT_EQ(h.finish(), whole);
  // After finish the hasher starts over: a fresh abc gives abc's digest, not one that continues
  // the earlier message.
  h.add(bytes("abc"));
  EXPECT_EQ(hex(h.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
