// Frames of the transfer link. Every frame starts 0E 16, carries a control
// byte and a length/slot byte, up to 256 payload bytes and a CRC-32 check
// (run from a session-specific register seed, so stray CRC-framed data of
// other protocols never passes). Between frames the peer may send the
// two-byte hold signals 0E 11 and 0E 13.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace comwire::link {

// The host's CRC register service: the raw reflected CRC-32 register after
// `count` bytes, continued from `initial`, not complemented.
using CrcRegister = std::uint32_t (*)(const std::uint8_t* bytes, std::uint32_t count,
                                      std::uint32_t initial);

inline constexpr std::uint8_t kEscape = 0x0E;
inline constexpr std::uint8_t kFrameStart = 0x16;
inline constexpr std::uint8_t kHoldOn = 0x11;
inline constexpr std::uint8_t kHoldOff = 0x13;

inline constexpr std::uint32_t kCheckSeed = 0x6A5798DFu;
// The register after a whole frame, its check included.
inline constexpr std::uint32_t kCheckResidue = 0xDEBB20E3u;

inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::size_t kCheckBytes = 4;
inline constexpr std::size_t kBlockBytes = 256;
inline constexpr std::size_t kMaxFrame = kHeaderBytes + kBlockBytes + kCheckBytes;  // 264

inline constexpr std::uint8_t kDataBit = 0x80;

// Control frame types (bits 4-6 of byte 2).
enum class FrameType : std::uint8_t { kMap = 0, kHeader = 1, kAccepted = 2, kControl = 3 };

// Sub-codes of control frames (slot nibble of byte 3).
inline constexpr std::uint8_t kLoginCode = 0;         // client
inline constexpr std::uint8_t kHeartbeatAllSent = 1;  // client
inline constexpr std::uint8_t kHeartbeatWorking = 2;  // client
inline constexpr std::uint8_t kStatusCode = 0;        // server
inline constexpr std::uint8_t kFinishedCode = 1;      // server

inline constexpr std::uint8_t control_byte(FrameType type, std::uint8_t sequence) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(type) << 4) | (sequence & 0x0F));
}
inline constexpr bool is_data(std::uint8_t control) { return (control & kDataBit) != 0; }
inline constexpr FrameType frame_type(std::uint8_t control) {
  return static_cast<FrameType>((control >> 4) & 0x07);
}
inline constexpr std::uint8_t sequence_of(std::uint8_t control) { return control & 0x0F; }
inline constexpr std::uint8_t slot_of(std::uint8_t lengths) { return lengths & 0x0F; }

// Payload bytes described by bytes 2 and 3: 16 per length unit, except that
// a data frame with no units carries a whole 256-byte block.
inline constexpr std::size_t payload_length(std::uint8_t control, std::uint8_t lengths) {
  const std::size_t units = lengths >> 4;
  if (units == 0 && is_data(control)) return kBlockBytes;
  return units * 16;
}
inline constexpr std::size_t frame_length(std::uint8_t control, std::uint8_t lengths) {
  return payload_length(control, lengths) + kHeaderBytes + kCheckBytes;
}

// A frame the slot still has to send starts with 0E 16.
inline bool frame_pending(const std::uint8_t* frame) {
  return frame[0] == kEscape && frame[1] == kFrameStart;
}
inline void mark_pending(std::uint8_t* frame) {
  frame[0] = kEscape;
  frame[1] = kFrameStart;
}
inline void mark_sent(std::uint8_t* frame) {
  frame[0] = 0;
  frame[1] = 0;
}

// Appends the check after the payload that bytes 2-3 describe and marks the
// frame pending. `frame` holds kMaxFrame bytes. Returns the frame length.
std::size_t finish_frame(std::uint8_t* frame, CrcRegister crc);

// Whether a whole frame (`frame_length` bytes from its start) passes its check.
bool frame_checks(const std::uint8_t* frame, CrcRegister crc);

}  // namespace comwire::link
