/*
 * Manages the receive ring's indices and scans it for frames: a reader fills the ring in at most
 * two straight pieces, and parse hands checked frames on in place and sets needed for the reader.
 */
#include "comwire/link/receive_ring.h"

#include <cstring>

namespace comwire::link {

std::uint32_t contiguous_free(const RingIndices& ring) {
  const long space = static_cast<long>(ring.read) - static_cast<long>(ring.write) - 1;
  if (space >= 0) return static_cast<std::uint32_t>(space);
  std::uint32_t to_end = kRingBytes - ring.write;
  // With read at 0 the last byte stays free too: write 40950, read 0 gives 9.
  if (ring.read == 0) --to_end;
  return to_end;
}

void commit_received(RingIndices& ring, std::uint32_t count) {
  ring.write = (ring.write + count) % kRingBytes;
  ring.needed = count >= ring.needed ? 0 : ring.needed - count;
}

void parse(RingIndices& ring, std::uint8_t* bytes, CrcRegister crc, FrameHandler& handler) {
  long available = static_cast<long>(ring.write) - static_cast<long>(ring.read);
  if (available < 0) {
    // Only wrapped data needs the copy, which makes a frame begun near the end read whole.
    std::memcpy(bytes + kRingBytes, bytes, kMirrorBytes);
    available += kRingBytes;
  }
  auto consume = [&](std::size_t count) {
    ring.read += static_cast<std::uint32_t>(count);
    if (ring.read >= kRingBytes) ring.read -= kRingBytes;
    available -= static_cast<long>(count);
  };
  while (available >= 2) {
    const std::uint8_t* at = bytes + ring.read;
    if (at[0] != kEscape) {
      consume(1);
    } else if (at[1] == kHoldOn || at[1] == kHoldOff) {
      handler.on_hold(at[1] == kHoldOn);
      consume(2);
    } else if (at[1] != kFrameStart) {
      consume(1);
    } else if (available < static_cast<long>(kHeaderBytes)) {
      // The length bytes have not arrived; what sits there is stale.
      break;
    } else {
      const long length = static_cast<long>(frame_length(at[2], at[3]));
      if (available < length) {
        ring.needed = static_cast<std::uint32_t>(length - available);
        return;
      }
      // A rejected frame skips only its 0E, so a real frame starting inside those bytes is still
      // found.
      if (slot_of(at[3]) < 10 && frame_checks(at, crc)) {
        handler.on_frame(at);
        consume(static_cast<std::size_t>(length));
      } else {
        consume(1);
      }
    }
  }
  // A frame is at least 8 bytes; with 1 byte left this asks for 7 more.
  ring.needed = static_cast<std::uint32_t>(8 - available);
}

}  // namespace comwire::link
