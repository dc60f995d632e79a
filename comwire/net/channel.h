// A connection as the transfer login and the link use it: the socket channel
// binds it to a connected socket, tests bind it to memory.
#pragma once

#include <cstdint>
#include <span>

namespace comwire {

class Channel {
 public:
  virtual ~Channel() = default;
  // Bytes taken (possibly fewer than offered), negative on an error.
  virtual long send(std::span<const std::uint8_t> bytes) = 0;
  // Bytes that can be received now without waiting, negative on an error.
  virtual long waiting() = 0;
  // Bytes received into `out` (at most its size), waiting up to `limit_ms`
  // for the first of them (0: only what has arrived); 0 when none came or
  // the peer closed, negative on an error.
  virtual long receive(std::span<std::uint8_t> out, int limit_ms) = 0;
};

}  // namespace comwire
