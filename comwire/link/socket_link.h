// The link's connection over a connected TCP socket: receives take only
// what is already waiting, and sends give up after a time limit so that a
// peer that stops reading cannot hold the host's thread.
#pragma once

#include <cstdint>

#include "comwire/link/ports.h"

namespace comwire::link {

class SocketLink final : public LinkChannel {
 public:
  explicit SocketLink(int socket) : socket_(socket) {}
  // A send that takes longer than `ms` returns what it sent, or -1 when nothing.
  static void limit_sends(int socket, std::uint32_t ms);

  long send(const std::uint8_t* bytes, std::uint32_t count) override;
  long waiting() override;
  long receive(std::uint8_t* out, std::uint32_t count) override;

 private:
  int socket_;
};

}  // namespace comwire::link
