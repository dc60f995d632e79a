// The transfer link's frames as the server sees them: 0E 16, a control
// byte, a length/slot byte, the payload and a CRC-32 check run from a fixed
// seed. Between frames a side may send the two-byte hold signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace transfer_peer {

using Bytes = std::vector<std::uint8_t>;

namespace wire {

inline constexpr std::uint8_t kEscape = 0x0E;
inline constexpr std::uint8_t kStart = 0x16;
inline constexpr std::uint8_t kHold = 0x11;
inline constexpr std::uint8_t kRelease = 0x13;
inline constexpr std::uint8_t kData = 0x80;

// Control frame types, in bits 4-6 of the control byte.
inline constexpr int kMap = 0;
inline constexpr int kHeader = 1;
inline constexpr int kAccepted = 2;
inline constexpr int kControl = 3;

// Sub-codes of control frames, in the slot nibble.
inline constexpr int kLogin = 0;        // client
inline constexpr int kAllSentBeat = 1;  // client
inline constexpr int kWorkingBeat = 2;  // client
inline constexpr int kStatus = 0;       // server
inline constexpr int kFinished = 1;     // server

inline constexpr std::uint32_t kSeed = 0x6A5798DFu;
inline constexpr std::size_t kBlock = 256;
inline constexpr std::size_t kLongestFrame = 264;

// The reflected CRC-32 register (0xEDB88320) after `n` bytes from `reg`,
// not complemented.
std::uint32_t crc_register(const std::uint8_t* data, std::size_t n, std::uint32_t reg);

// Payload bytes that a frame with these two header bytes carries.
std::size_t payload_length(std::uint8_t control, std::uint8_t lengths);

// A whole frame: header bytes, payload (zero-padded to what the length
// nibble says) and check.
Bytes frame(std::uint8_t control, std::uint8_t lengths, const Bytes& payload = {});
inline std::uint8_t control_byte(int type, int sequence) {
  return static_cast<std::uint8_t>(type << 4 | (sequence & 0x0F));
}
inline std::uint8_t lengths_byte(std::size_t units, int slot) {
  return static_cast<std::uint8_t>(units << 4 | (slot & 0x0F));
}

// A received frame, its check passed.
struct Frame {
  std::uint8_t control = 0;
  std::uint8_t lengths = 0;
  Bytes payload;

  bool is_data() const { return (control & kData) != 0; }
  int block() const { return control & 0x7F; }
  int type() const { return (control >> 4) & 0x07; }
  int sequence() const { return control & 0x0F; }
  int slot() const { return lengths & 0x0F; }
};

// Cuts a byte stream into frames: a frame start whose check fails, or that
// names a slot above 9, is skipped one byte at a time like any other stray
// byte, so the next real frame is still found.
class Scanner {
 public:
  void feed(const std::uint8_t* data, std::size_t n) {
    buffer_.insert(buffer_.end(), data, data + n);
  }
  // The next frame, or false when the bytes so far hold no more.
  bool next(Frame& out);

  std::size_t good_frames() const { return good_; }
  std::size_t bad_frames() const { return bad_; }
  std::size_t skipped_bytes() const { return skipped_; }
  std::size_t hold_signals() const { return holds_; }

 private:
  Bytes buffer_;
  std::size_t at_ = 0;
  std::size_t good_ = 0, bad_ = 0, skipped_ = 0, holds_ = 0;
};

}  // namespace wire
}  // namespace transfer_peer
