// The channel over a connected TCP socket. Sends give up after a time limit,
// so that a peer that stops reading cannot hold the host's thread.
#pragma once

#include <cstdint>

#include "comwire/net/channel.h"

namespace comwire {

class SocketChannel final : public Channel {
 public:
  explicit SocketChannel(int socket) : socket_(socket) {}
  // A send that takes longer than `ms` returns what it sent, or -1 when nothing.
  static void limit_sends(int socket, std::uint32_t ms);
  // Sends leave at once instead of waiting for the peer to acknowledge what
  // went before: a frame is written whole, and an answer or a chunk header
  // that waited would hold its slot back a round.
  static void send_at_once(int socket);
  // From now on a send waits at most `ms` for room and then takes what fits
  // without waiting (-1 when nothing does): a link whose peer has stopped
  // reading keeps each call short once the peer counts as silent anyway.
  void wait_at_most(std::uint32_t ms) { wait_limit_ms_ = static_cast<int>(ms); }

  long send(std::span<const std::uint8_t> bytes) override;
  long waiting() override;
  long receive(std::span<std::uint8_t> out, int limit_ms) override;

 private:
  int socket_;
  int wait_limit_ms_ = -1;  // -1: a plain send, bounded by limit_sends only
};

}  // namespace comwire
