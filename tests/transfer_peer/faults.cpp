/*
 * Turns each outgoing frame into pending bytes with the configured faults applied. It can drop
 * data frames, put a decoy with a shifted sequence before maps and acceptances, cut one frame in
 * half and then send nothing more, flip a byte, append garbage, wrap frames in hold and release
 * escapes, or append an acceptance for a foreign slot. Each every-n rule counts frames_, which
 * skips dropped data frames.
 */
#include "tests/transfer_peer/faults.h"

namespace transfer_peer {

void FaultyOutput::send(const Bytes& frame) {
  if (closing_) return;
  // Byte 2 is the control byte. The payload is taken as the bytes between the first four and the
  // last four.
  const std::uint8_t control = frame[2];
  // Counted before the test, so drop_data_every 3 drops the 3rd, 6th and so on. A dropped frame
  // does not advance frames_.
  if ((control & wire::kData) != 0 && hits(++data_frames_, f_.drop_data_every)) return;
  const std::size_t n = ++frames_;
  const int type = (control >> 4) & 0x07;
  if (f_.wrong_sequence && (control & wire::kData) == 0 &&
      (type == wire::kMap || type == wire::kAccepted)) {
    Bytes payload(frame.begin() + 4, frame.end() - 4);
    // Keeps the high nibble and adds 8 to the low four bits mod 16, so 3 becomes 11 and 12 becomes
    // 4.
    const auto decoy = static_cast<std::uint8_t>((control & 0xF0) | ((control + 8) & 0x0F));
    const Bytes wrong = wire::frame(decoy, frame[3], payload);
    out_.insert(out_.end(), wrong.begin(), wrong.end());
  }
  // Once closing_ is set, every later send returns at its first line.
  if (static_cast<long>(n) == f_.cut_frame) {
    out_.insert(out_.end(), frame.begin(),
                frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2));
    closing_ = true;
    return;
  }
  const std::size_t at = out_.size();
  out_.insert(out_.end(), frame.begin(), frame.end());
  // Never touches the first two bytes. For a 20-byte frame with n = 5, byte at+7 gets bit 0x40
  // flipped.
  if (hits(n, f_.corrupt_every)) out_[at + 2 + n % (frame.size() - 2)] ^= 0x40;
  // Passing n/every cycles the kinds. With every 2, frames 2, 4, 6 and 8 get kinds 1, 2, 3 and 0.
  if (hits(n, f_.garbage_every)) garbage(n / static_cast<std::size_t>(f_.garbage_every));
  // A hold lasts exactly one frame. The frame that releases it cannot start a new hold.
  if (holding_) {
    out_.insert(out_.end(), {wire::kEscape, wire::kRelease});
    holding_ = false;
  } else if (hits(n, f_.hold_every)) {
    out_.insert(out_.end(), {wire::kEscape, wire::kHold});
    holding_ = true;
  }
  if (hits(n, f_.foreign_every)) {
    // An acceptance for a slot no side has: it must be skipped, not obeyed.
    const Bytes foreign = wire::frame(wire::control_byte(wire::kAccepted, static_cast<int>(n)),
                                      static_cast<std::uint8_t>(10 + n % 6));
    out_.insert(out_.end(), foreign.begin(), foreign.end());
  }
}

void FaultyOutput::garbage(std::size_t n) {
  switch (n % 4) {
    case 0:  // a stray escape
      out_.push_back(wire::kEscape);
      break;
    case 1:  // a frame start claiming the longest payload, then real frames
      out_.insert(out_.end(), {wire::kEscape, wire::kStart, 0x80, 0x03});
      break;
    case 2: {  // a whole frame whose check is wrong
      Bytes bad = wire::frame(wire::control_byte(wire::kControl, 0), 0x10, Bytes(16, 'x'));
      // Flipping the last byte breaks the frame's check.
      bad.back() ^= 0xFF;
      out_.insert(out_.end(), bad.begin(), bad.end());
      break;
    }
    default:  // noise without an escape
      for (std::uint8_t b = 0x20; b < 0x40; ++b) out_.push_back(b);
      break;
  }
}

}  // namespace transfer_peer
