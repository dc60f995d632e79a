// Frames and the receive parser, checked with the tests' own bitwise CRC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comwire/link/context.h"
#include "comwire/link/frame.h"
#include "comwire/link/receive_ring.h"
#include "link_harness.h"

namespace {

using namespace comwire::link;
using Bytes = std::vector<std::uint8_t>;

// A bitwise CRC register, so a fault in the library's table CRC cannot hide.
constexpr auto slow_register = &linktest::crc_register;

// A finished frame: header, payload, check.
Bytes make_frame(std::uint8_t control, std::uint8_t lengths, const Bytes& payload = {}) {
  std::uint8_t buffer[kMaxFrame] = {};
  buffer[2] = control;
  buffer[3] = lengths;
  if (!payload.empty()) std::memcpy(buffer + 4, payload.data(), payload.size());
  const std::size_t n = finish_frame(buffer, slow_register);
  return Bytes(buffer, buffer + n);
}

TEST(LinkFrame, FinishedFramesHaveTheirLengthAndCheck) {
  Bytes login = {'A', 'B', 'C', '1', '2', '3', 'S', 'R', 'P', '-', 'O', 'P', 'S', ' '};
  Bytes block(256, 0x5A);
  struct Case {
    const char* name;
    std::uint8_t control, lengths;
    Bytes payload;
    std::size_t length;
  } cases[] = {
      {"login", 0x30, 0x10, login, 24},
      {"heartbeat all sent", 0x30, 0x01, {}, 8},
      {"heartbeat working", 0x30, 0x02, {}, 8},
      {"chunk header", 0x15, 0x13, Bytes(16, 7), 24},
      {"map", 0x05, 0x13, Bytes(16, 0xF0), 24},
      {"accepted", 0x25, 0x03, {}, 8},
      {"data nibble 0 is a whole block", 0x80, 0x04, block, 264},
      {"data nibble 7", 0x91, 0x74, Bytes(112, 1), 120},
      {"data nibble 8", 0xFF, 0x84, Bytes(128, 2), 136},
      {"data nibble 15", 0x80, 0xF9, Bytes(240, 3), 248},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes f = make_frame(c.control, c.lengths, c.payload);
    ASSERT_EQ(f.size(), c.length);
    EXPECT_EQ(f[0], 0x0E);
    EXPECT_EQ(f[1], 0x16);
    const std::size_t payload = c.length - 8;
    // The payload, zero padded to whole units.
    Bytes padded = c.payload;
    padded.resize(payload, 0);
    EXPECT_EQ(Bytes(f.begin() + 4, f.begin() + 4 + static_cast<long>(payload)), padded);
    const std::uint32_t check = ~slow_register(f.data() + 2, payload + 2, 0x6A5798DFu);
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= std::uint32_t{f[4 + payload + i]} << (8 * i);
    EXPECT_EQ(stored, check);
    EXPECT_TRUE(frame_checks(f.data(), slow_register));
  }
  // A control frame with no length units carries nothing, a data frame 256.
  EXPECT_EQ(payload_length(0x30, 0x01), 0u);
  EXPECT_EQ(payload_length(0x80, 0x01), 256u);
}

// A ring with a recording handler; bytes are written through the same
// free-space rule the socket reader uses.
struct Recorder final : FrameHandler {
  std::vector<Bytes> frames;
  std::string holds;
  void on_frame(const std::uint8_t* frame) override {
    frames.emplace_back(frame, frame + frame_length(frame[2], frame[3]));
  }
  void on_hold(bool held) override { holds += held ? 'H' : 'R'; }
};

struct Ring {
  RingIndices indices;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kRingBytes + kMirrorBytes, 0xEE);
  Recorder seen;

  explicit Ring(std::uint32_t start = 0) { indices.read = indices.write = start; }

  // Writes as much of `data` as fits, in pieces no longer than `piece`, and
  // parses after each; returns how much went in.
  std::size_t feed(const Bytes& data, std::size_t piece = SIZE_MAX) {
    std::size_t done = 0;
    while (done < data.size()) {
      std::uint32_t n = contiguous_free(indices);
      if (n == 0) break;
      n = static_cast<std::uint32_t>(std::min<std::size_t>({n, piece, data.size() - done}));
      std::memcpy(bytes.data() + indices.write, data.data() + done, n);
      commit_received(indices, n);
      done += n;
      parse(indices, bytes.data(), slow_register, seen);
    }
    return done;
  }
};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kHeader = make_frame(0x15, 0x13, Bytes(16, 0x42));
const Bytes kAccepted = make_frame(0x22, 0x07);
const Bytes kData = make_frame(0x83, 0x02, Bytes(256, 0x0E));

TEST(ChunkWord, EncodesAndDecodesSizeChunkAndLast) {
  constexpr std::uint32_t kLast = ChunkWord::kLastChunkBit;
  constexpr std::uint32_t kLarge = ChunkWord::kLargeFileBit;
  struct Case {
    std::uint32_t size, chunk, word;
    std::uint32_t decoded_chunk;
    bool last;
  } cases[] = {
      {0, 0, 0x00000000, 0, false},
      {1, 0, 0x01000000, 0, false},
      {32768, 0, 0x00000080, 0, false},
      {32768, 255, 0x00FF0080, 255, false},  // the field's top
      {32768, 256, 0x00000080, 0, false},    // only the low byte travels
      {kLargeFileUnit - 1, 127, 0xFF7F3FFF, 127, false},
      {kLargeFileUnit, 0, kLarge | 0x00010000, 0, false},
      {kLargeFileUnit, 127, kLarge | kLast | 0x00010000, 0, true},
      {kLargestFile, 0, 0xFFFFBFFF, 0, false},
      {kLargestFile, 32767, 0xFFFFFFFF, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " chunk " + std::to_string(c.chunk));
    const std::uint32_t word = ChunkWord::encode(c.size, c.chunk);
    EXPECT_EQ(word, c.word);
    const ChunkWord decoded = ChunkWord::decode(word);
    EXPECT_EQ(decoded.size, c.size);
    EXPECT_EQ(decoded.chunk_number, c.decoded_chunk);
    EXPECT_EQ(decoded.last, c.last);
  }
}

TEST(LinkParser, FindsFramesAmongGarbageAndSignals) {
  Bytes corrupted = kHeader;
  corrupted[9] ^= 0x01;
  Bytes other_slot = make_frame(0x22, 0x0C);  // slot 12: no such slot
  Bytes wrong_seed = kAccepted;
  const std::uint32_t plain = ~slow_register(wrong_seed.data() + 2, 2, 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) wrong_seed[4 + i] = static_cast<std::uint8_t>(plain >> (8 * i));
  struct Case {
    const char* name;
    Bytes input;
    std::vector<Bytes> frames;
    std::string holds;
  } cases[] = {
      {"garbage before", cat({{1, 2, 0x0E, 0x0E, 0x15, 0x0E}, kHeader}), {kHeader}, ""},
      {"corrupted then good", cat({corrupted, kAccepted}), {kAccepted}, ""},
      {"slot 10-15 skipped", cat({other_slot, kData}), {kData}, ""},
      {"plain CRC does not pass", cat({wrong_seed, kAccepted}), {kAccepted}, ""},
      {"signals between frames",
       cat({{0x0E, 0x11}, kAccepted, {0x0E, 0x13, 0x0E, 0x11}, kHeader}),
       {kAccepted, kHeader},
       "HRH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
      Ring ring;
      ASSERT_EQ(ring.feed(c.input, piece), c.input.size());
      EXPECT_EQ(ring.seen.frames, c.frames) << "piece " << piece;
      EXPECT_EQ(ring.seen.holds, c.holds);
      EXPECT_EQ(ring.indices.read, ring.indices.write);
    }
  }
}

TEST(LinkParser, FramesAndSignalsAcrossTheRingEnd) {
  // Every start position near the end, so the frame or the signal straddles it.
  const Bytes input = cat({{0x0E, 0x11}, kData, {0x0E, 0x13}, kAccepted});
  for (std::uint32_t back = 1; back <= 270; back += 1) {
    Ring ring(kRingBytes - back);
    ASSERT_EQ(ring.feed(input), input.size());
    ASSERT_EQ(ring.seen.frames, (std::vector<Bytes>{kData, kAccepted})) << back;
    ASSERT_EQ(ring.seen.holds, "HR") << back;
  }
}

TEST(LinkParser, WaitsForWhatIsMissing) {
  Ring ring;
  // A start with only 2 or 3 bytes must not read stale length bytes: the
  // ring is pre-filled with 0xEE, which would claim a long frame.
  ring.feed({0x0E, 0x16});
  EXPECT_EQ(ring.indices.needed, 6u);
  ring.feed({kHeader[2]});
  EXPECT_EQ(ring.indices.needed, 5u);
  ring.feed({kHeader[3], kHeader[4]});
  EXPECT_EQ(ring.indices.needed, kHeader.size() - 5);
  ring.feed(Bytes(kHeader.begin() + 5, kHeader.end()));
  EXPECT_EQ(ring.seen.frames, std::vector<Bytes>{kHeader});
  EXPECT_EQ(ring.indices.needed, 8u);
  ring.feed({0x01});
  EXPECT_EQ(ring.indices.needed, 7u);
}

TEST(LinkParser, FalseStartClaimingAWholeBlockIsPassedOver) {
  // 0E 16 80 04 claims 264 bytes; the real frames after it are found once
  // enough bytes have come to show that the claim fails its check.
  Bytes input = {0x0E, 0x16, 0x80, 0x04};
  for (int i = 0; i < 12; ++i) input.insert(input.end(), kAccepted.begin(), kAccepted.end());
  input.insert(input.end(), kData.begin(), kData.end());
  Ring ring;
  ring.feed(input);
  EXPECT_EQ(ring.seen.frames.size(), 13u);
  EXPECT_EQ(ring.seen.frames.back(), kData);
  EXPECT_EQ(ring.indices.read, ring.indices.write);
}

TEST(LinkParser, FullRingKeepsOneByteFree) {
  Ring ring(100);
  ring.indices.write = 99;  // read - 1: full
  EXPECT_EQ(contiguous_free(ring.indices), 0u);
  ring.indices = {kRingBytes - 10, 0, 0};
  EXPECT_EQ(contiguous_free(ring.indices), 9u);
  ring.indices = {kRingBytes - 10, 5, 0};
  EXPECT_EQ(contiguous_free(ring.indices), 10u);
  ring.indices = {3, 5, 0};
  EXPECT_EQ(contiguous_free(ring.indices), 1u);
  ring.indices = {kRingBytes - 1, 0, 9};
  commit_received(ring.indices, 0);
  EXPECT_EQ(ring.indices.needed, 9u);
  ring.indices = {kRingBytes - 4, 0, 9};
  commit_received(ring.indices, 4);
  EXPECT_EQ(ring.indices.write, 0u);
  EXPECT_EQ(ring.indices.needed, 5u);
}

}  // namespace
