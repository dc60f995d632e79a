/*
 * Login channel over a socket. Sends are single plain sends. A receive keeps polling and reading
 * until the span is full, the overall deadline passes, or the peer closes or fails.
 */
#include "comwire/login/socket_channel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "comwire/net/sockets.h"

namespace comwire {

long SocketChannel::send(std::span<const std::uint8_t> bytes) {
  return net::send_once(socket_, bytes);
}

std::size_t SocketChannel::receive(std::span<std::uint8_t> out, int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  std::size_t got = 0;
  while (got < out.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{socket_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    // A signal during poll retries with only the time left, not the full limit.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const long n = net::receive_once(socket_, out.subspan(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace comwire
