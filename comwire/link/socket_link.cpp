#include "comwire/link/socket_link.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include "comwire/sockets.h"

namespace comwire::link {

void SocketLink::limit_sends(int socket, std::uint32_t ms) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(ms / 1000);
  limit.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  (void)::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

long SocketLink::send(const std::uint8_t* bytes, std::uint32_t count) {
  return net::send_once(socket_, {bytes, count});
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
