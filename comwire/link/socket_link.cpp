/*
 * Send, size and receive calls of the link over one socket. A send is either one plain send, or,
 * under a wait limit, a poll for room followed by a send that takes only what fits without
 * waiting. A receive is a single recv.
 */
#include "comwire/link/socket_link.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

#include "comwire/net/sockets.h"

namespace comwire::link {

void SocketLink::limit_sends(int socket, std::uint32_t ms) {
  timeval limit{};
  // For example 2500 ms becomes 2 s and 500000 microseconds.
  limit.tv_sec = static_cast<time_t>(ms / 1000);
  limit.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  (void)::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

long SocketLink::send(const std::uint8_t* bytes, std::uint32_t count) {
  if (wait_limit_ms_ < 0) return net::send_once(socket_, {bytes, count});
  pollfd room{socket_, POLLOUT, 0};
  int ready;
  do ready = ::poll(&room, 1, wait_limit_ms_);
  while (ready < 0 && errno == EINTR);
  // A poll timeout and a poll error both return -1.
  if (ready <= 0) return -1;
  ssize_t n;
  do n = ::send(socket_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long SocketLink::waiting() {
  int count = 0;
  if (socket_ == net::kNoSocket || ::ioctl(socket_, FIONREAD, &count) < 0) return -1;
  return count;
}

long SocketLink::receive(std::uint8_t* out, std::uint32_t count) {
  return net::receive_once(socket_, {out, count});
}

}  // namespace comwire::link
