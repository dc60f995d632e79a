/*
 * Seals and checks frames: the check runs over bytes 2 onward, never the 0E 16 start, so
 * mark_pending and mark_sent leave a finished frame's check intact.
 */
#include "comwire/link/frame.h"

namespace comwire::link {

std::size_t finish_frame(std::uint8_t* frame, CrcRegister crc) {
  const std::size_t payload = payload_length(frame[2], frame[3]);
  const std::uint32_t check = ~crc(frame + 2, static_cast<std::uint32_t>(payload + 2), kCheckSeed);
  std::uint8_t* out = frame + kHeaderBytes + payload;
  // Low byte first: a check of 0x11223344 goes out as 44 33 22 11.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(check >> (8 * i));
  mark_pending(frame);
  return payload + kHeaderBytes + kCheckBytes;
}

bool frame_checks(const std::uint8_t* frame, CrcRegister crc) {
  const std::size_t payload = payload_length(frame[2], frame[3]);
  return crc(frame + 2, static_cast<std::uint32_t>(payload + 2 + kCheckBytes), kCheckSeed) ==
         kCheckResidue;
}

}  // namespace comwire::link
