// The first input byte places the ring's start near its end; each following
// byte sets the size of the next slice, taken from the rest of the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/crc32.h"
#include "comwire/link/frame.h"
#include "comwire/link/receive_ring.h"
#include "fuzz_support.h"

namespace {

using namespace comwire::link;

// The parser's CRC function: it feeds the bytes through codec::Crc32 from the given register value
// and returns the raw register.
std::uint32_t crc_register(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t initial) {
  codec::Crc32 crc(initial);
  crc.update({bytes, count});
  return crc.register_value();
}

struct Checker final : FrameHandler {
  // Every frame passed up must still be pending, name a slot below 10, and pass its checksum.
  void on_frame(const std::uint8_t* frame) override {
    fuzzsupport::require(frame_pending(frame));
    fuzzsupport::require(slot_of(frame[3]) < 10);
    fuzzsupport::require(frame_checks(frame, &crc_register));
  }
  void on_hold(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Static, so the bytes persist between inputs; only the indices start fresh each time.
  static std::vector<std::uint8_t> ring(kRingBytes + kMirrorBytes);
  RingIndices indices;
  // data[0], from 0 to 255, puts the start between kRingBytes-256 and kRingBytes-1, so writes soon
  // wrap.
  indices.read = indices.write = kRingBytes - 1 - data[0];
  Checker checker;
  std::size_t at = 1;
  while (at < size) {
    const std::size_t slice = 1 + data[at++] % 64;
    std::uint32_t n = contiguous_free(indices);
    // Each copy is capped by the contiguous free space, the slice size (1 to 64) and the input
    // left. A zero count still ends, since each round consumes a size byte.
    n = static_cast<std::uint32_t>(std::min<std::size_t>({n, slice, size - at}));
    std::memcpy(ring.data() + indices.write, data + at, n);
    at += n;
    commit_received(indices, n);
    parse(indices, ring.data(), &crc_register, checker);
    fuzzsupport::require(indices.read < kRingBytes && indices.write < kRingBytes);
    fuzzsupport::require(indices.needed <= kMaxFrame);
  }
  return 0;
}
