// The server's frames against bytes worked out by hand (the check values
// with an independent CRC-32), the client's frames against the same bytes,
// the chunk header words, and the server's scanner on a stream with faults.
#include "tests/transfer_peer/wire.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "comwire/link/frame.h"
#include "tests/transfer_peer/chunks.h"

namespace {

using transfer_peer::Bytes;
namespace wire = transfer_peer::wire;
namespace chunks = transfer_peer::chunks;

// Reads the last four bytes low byte first, the order in which frame stores the check.
std::uint32_t check_of(const Bytes& f) {
  std::uint32_t c = 0;
  for (std::size_t i = 0; i < 4; ++i) c |= std::uint32_t{f[f.size() - 4 + i]} << (8 * i);
  return c;
}

// The bytes run 0, 1, 2 and so on, wrapping past 255.
Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

// Fits wire's CRC to the callback signature that finish_frame takes.
std::uint32_t client_crc(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t reg) {
  return wire::crc_register(bytes, count, reg);
}

// Each case builds the frame and checks its length, start bytes, check and carried payload. It
// then has the client finish the same header and payload, and the bytes must be identical.
TEST(PeerFrames, MatchHandComputedBytes) {
  Bytes login = {'A', 'B', 'C', '1', '2', '3', 'S', 'R', 'P', '-', 'O', 'P', 'S', ' '};
  Bytes header = chunks::header_payload(0x70020111, "report.pdf");
  Bytes map = {0xFF, 0x80};
  const struct {
    const char* name;
    std::uint8_t control, lengths;
    Bytes payload;
    std::size_t size;
    std::uint32_t check;
  } cases[] = {
      {"login ABC123", 0x30, 0x10, login, 24, 0x92C859AA},
      {"heartbeat, all sent", 0x30, 0x01, {}, 8, 0xAFCA516B},
      {"heartbeat, working", 0x30, 0x02, {}, 8, 0x36C300D1},
      {"chunk header", 0x15, 0x13, header, 24, 0xE262BFE9},
      {"map", 0x05, 0x14, map, 24, 0xABCC92B8},
      {"accepted", 0x27, 0x02, {}, 8, 0x33408447},
      {"data, nibble 0 = 256 bytes", 0x85, 0x06, counting(256), 264, 0x4811BCA6},
      {"data, nibble 7", 0x85, 0x76, counting(256), 120, 0x083C8DEB},
      {"data, nibble 8", 0x85, 0x86, counting(256), 136, 0x32E864CC},
      {"data, nibble 15", 0x85, 0xF6, counting(256), 248, 0xF11EF883},
  };
  for (const auto& c : cases) {
    const Bytes f = wire::frame(c.control, c.lengths, c.payload);
    ASSERT_EQ(f.size(), c.size) << c.name;
    EXPECT_EQ(f[0], 0x0E);
    EXPECT_EQ(f[1], 0x16);
    EXPECT_EQ(check_of(f), c.check) << c.name;
    // Only what the length nibble lets through is compared: nibble 7 carries 112 of the 256
    // counting bytes, in a 120-byte frame.
    const std::size_t carried = std::min(c.payload.size(), c.size - 8);
    EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.begin() + carried, f.begin() + 4))
        << c.name;

    // The client finishes the same frame to the same bytes.
    std::uint8_t client[comwire::link::kMaxFrame] = {};
    // Only the header and payload are placed here. finish_frame must add the start bytes and
    // check, and return the frame length, for the comparison to hold.
    client[2] = c.control;
    client[3] = c.lengths;
    std::copy_n(c.payload.begin(), carried, client + 4);
    ASSERT_EQ(comwire::link::finish_frame(client, &client_crc), c.size) << c.name;
    EXPECT_EQ(Bytes(client, client + c.size), f) << c.name;
  }
}

TEST(PeerFrames, ChunkHeaderWords) {
  const struct {
    std::uint64_t size;
    std::uint32_t chunk, word;
    bool last;
  } cases[] = {
      {70000, 0, 0x70000111, false},
      {70000, 1, 0x70010111, false},
      {70000, 2, 0x70020111, true},
      {65536, 1, 0x00010100, true},
      {5 * 1048576, 0, 0x00019000, false},
      {5 * 1048576, 159, 0x0001D000, true},
      {1, 0, 0x01000000, true},
  };
  // Each word must decode back to its file size and tell whether its chunk is the last.
  for (const auto& c : cases) {
    const std::uint32_t word = chunks::header_word(c.size, c.chunk);
    EXPECT_EQ(word, c.word) << c.size << " chunk " << c.chunk;
    EXPECT_EQ(chunks::size_of(word), c.size);
    EXPECT_EQ(chunks::is_last(word, c.chunk), c.last) << c.size << " chunk " << c.chunk;
  }
  EXPECT_EQ(chunks::bytes_in(70000, 2), 4464u);
  EXPECT_EQ(chunks::blocks_in(4464), 18u);
}

TEST(PeerFrames, ScannerSkipsWhatFailsAndFindsTheNextFrame) {
  const Bytes good = wire::frame(0x30, 0x10, {0, 0, 0, 10, 'L'});
  const Bytes corrupted = [&] {
    Bytes c = good;
    // Flips a bit in a zero padding byte of the 16-byte payload, so only the check fails.
    c[9] ^= 1;
    return c;
  }();
  // Its check is right, and only the slot above 9 rejects it.
  const Bytes foreign = wire::frame(0x27, 0x0C);               // slot 12
  const Bytes noise = {0x41, 0x0E};                            // a stray escape
  // After the hold pair, 0E 16 80 03 is a data frame with nibble 0 that claims 256 payload bytes.
  // The scanner therefore waits on it across the second good frame.
  const Bytes signals = {0x0E, 0x11, 0x0E, 0x16, 0x80, 0x03};  // hold, a false start
  Bytes stream;
  for (const Bytes* part : {&noise, &corrupted, &foreign, &good, &signals, &good})
    stream.insert(stream.end(), part->begin(), part->end());

  wire::Scanner s;
  std::vector<wire::Frame> frames;
  wire::Frame f;
  // Feeding one byte at a time drives every wait-for-more path in next.
  for (const std::uint8_t b : stream) {  // a byte at a time
    s.feed(&b, 1);
    while (s.next(f)) frames.push_back(f);
  }
  // The false start claims 264 bytes: it is judged once they are there.
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t zero = 0;
    s.feed(&zero, 1);
    while (s.next(f)) frames.push_back(f);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].payload[4], 'L');
  EXPECT_EQ(frames[0].type(), wire::kControl);
  EXPECT_EQ(s.good_frames(), 2u);
  // The false start is rejected one byte at a time, so the second good frame inside its window is
  // found afterwards.
  EXPECT_EQ(s.bad_frames(), 3u);  // corrupted, foreign slot, false start
  EXPECT_EQ(s.hold_signals(), 1u);
}

}  // namespace
