/*
 * Channel over a connected TCP socket. Two static helpers set options on a raw socket. A send
 * either goes out plainly or waits up to wait_limit_ms_ for room and then sends without blocking,
 * and a receive optionally polls before one recv.
 */
#include "comwire/net/socket_channel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

#include "comwire/net/sockets.h"

namespace comwire {

void SocketChannel::limit_sends(int socket, std::uint32_t ms) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(ms / 1000);
  limit.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  (void)::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void SocketChannel::send_at_once(int socket) {
  // TCP_NODELAY turns off the delay that would batch small writes together.
  const int on = 1;
  (void)::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

long SocketChannel::send(std::span<const std::uint8_t> bytes) {
  if (wait_limit_ms_ < 0) return net::send_once(socket_, bytes);
  pollfd room{socket_, POLLOUT, 0};
  int ready;
  do ready = ::poll(&room, 1, wait_limit_ms_);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return -1;
  ssize_t n;
  do n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long SocketChannel::waiting() {
  int count = 0;
  if (socket_ == net::kNoSocket || ::ioctl(socket_, FIONREAD, &count) < 0) return -1;
  return count;
}

long SocketChannel::receive(std::span<std::uint8_t> out, int limit_ms) {
  // A zero or negative limit skips the poll and goes straight to one receive.
  if (limit_ms > 0) {
    pollfd p{socket_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, limit_ms);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    // A poll timeout returns 0, the same value a closed peer gives.
    if (ready == 0) return 0;
  }
  return net::receive_once(socket_, out);
}

}  // namespace comwire
