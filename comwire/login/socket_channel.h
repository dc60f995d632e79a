// The handshake's channel over a connected socket.
#pragma once

#include "comwire/login/handshake.h"

namespace comwire {

class SocketChannel final : public ByteChannel {
 public:
  explicit SocketChannel(int socket) : socket_(socket) {}
  long send(std::span<const std::uint8_t> bytes) override;
  std::size_t receive(std::span<std::uint8_t> out, int limit_ms) override;

 private:
  int socket_;
};

}  // namespace comwire
