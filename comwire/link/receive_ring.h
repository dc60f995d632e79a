// The link's receive side: a ring the socket reads into, and the parser that
// finds hold signals and checked frames in it. A frame that wraps past the
// ring's end is read in one piece from the mirror area after it, so frames
// are handed on in place without copying.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comwire/link/frame.h"

namespace comwire::link {

inline constexpr std::uint32_t kRingBytes = 40960;
inline constexpr std::uint32_t kMirrorBytes = 272;  // more than the longest frame

struct RingIndices {
  std::uint32_t write = 0;   // 0 .. kRingBytes-1
  std::uint32_t read = 0;    // 0 .. kRingBytes-1
  std::uint32_t needed = 0;  // bytes the parser waits for before it can go on
};

class FrameHandler {
 public:
  virtual ~FrameHandler() = default;
  // A frame that passed its check and names a slot 0-9; frame_length bytes.
  virtual void on_frame(const std::uint8_t* frame) = 0;
  virtual void on_hold(bool held) = 0;
};

// Where the next receive may write without wrapping, and how much: never
// onto the byte before the read index, so a full ring is told from an empty one.
std::uint32_t contiguous_free(const RingIndices& ring);

// Advances the write index over `count` bytes just written at it.
void commit_received(RingIndices& ring, std::uint32_t count);

// Consumes what the ring holds: signals, checked frames (handed to `handler`)
// and, one byte at a time, anything else. Stops at a frame that has not
// arrived whole and records in `needed` how many more bytes it wants.
// `bytes` holds kRingBytes + kMirrorBytes.
void parse(RingIndices& ring, std::uint8_t* bytes, CrcRegister crc, FrameHandler& handler);

}  // namespace comwire::link
