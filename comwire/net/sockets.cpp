/*
 * Thin POSIX socket wrappers that report failures as Winsock-style numbers. Errno and resolver
 * codes are mapped by a table or a switch, and resolve_ipv4 and open_connection return 0 or such a
 * number. send_once and receive_once retry interrupted calls and return the raw count.
 */
#include "comwire/net/sockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace comwire::net {

// Both are no-ops; WSAStartup reports success whatever version is asked.
int WSAStartup(std::uint16_t) { return 0; }
void WSACleanup() {}

int winsock_error_from_errno(int error) {
  struct Pair {
    int error;
    int winsock;
  };
  // Every errno socket(2) and connect(2) document.
  static constexpr Pair kTable[] = {
      {EINTR, 10004},
      {EBADF, 10009},
      {EACCES, wsa::kAccess},
      {EPERM, wsa::kAccess},
      {EFAULT, 10014},
      {EINVAL, 10022},
      {EMFILE, wsa::kTooManySockets},
      {ENFILE, wsa::kTooManySockets},
      {EAGAIN, 10035},
      {EINPROGRESS, 10036},
      {EALREADY, 10037},
      {ENOTSOCK, 10038},
      {EPROTOTYPE, 10041},
      {EPROTONOSUPPORT, 10043},
      {EAFNOSUPPORT, 10047},
      {EADDRINUSE, 10048},
      {EADDRNOTAVAIL, wsa::kAddressNotAvailable},
      {ENETDOWN, 10050},
      {ENETUNREACH, wsa::kNetworkUnreachable},
      {ECONNABORTED, 10053},
      {ECONNRESET, 10054},
      {ENOBUFS, wsa::kNoBufferSpace},
      {ENOMEM, wsa::kNoBufferSpace},
      {EISCONN, 10056},
      {ETIMEDOUT, wsa::kTimedOut},
      {ECONNREFUSED, wsa::kRefused},
      {EHOSTDOWN, 10064},
      {EHOSTUNREACH, wsa::kHostUnreachable},
  };
  // A linear search where the first matching pair wins; errno values absent from the table fall
  // through to 10107.
  for (const auto& p : kTable)
    if (p.error == error) return p.winsock;
  return 10107;  // a system call failed in a way the table does not know
}

int winsock_error_from_resolver(int gai_error) {
  switch (gai_error) {
    case EAI_NONAME:
      return wsa::kHostNotFound;
    case EAI_AGAIN:
      return wsa::kTryAgain;
#ifdef EAI_NODATA
    // These codes are not defined on every platform, so each case exists only where its macro
    // does.
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
      return wsa::kNoAddress;
    default:
      return wsa::kNoRecovery;
  }
}

int resolve_ipv4(const std::string& host, in_addr& address, AddressLookup lookup) {
  if (host.empty()) return wsa::kHostNotFound;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The lookup is a parameter defaulting to getaddrinfo, so another resolver can be passed in.
  const int rc = lookup(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) return winsock_error_from_resolver(rc);
  int result = wsa::kNoAddress;
  // Only the first result is used, and only if it is IPv4 with an address; otherwise kNoAddress is
  // returned.
  if (found != nullptr && found->ai_family == AF_INET && found->ai_addr != nullptr) {
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    result = 0;
  }
  if (found != nullptr) ::freeaddrinfo(found);
  return result;
}

int open_connection(const in_addr& address, long port, int& socket) {
  socket = kNoSocket;
  // For example, port 0 or 70000 fails here, before any socket is created.
  if (port < 1 || port > 65535) return wsa::kAddressNotAvailable;
  // SOCK_CLOEXEC keeps the descriptor from passing to programs this process starts.
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return winsock_error_from_errno(errno);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr = address;
  int rc;
  do rc = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    // The error number is taken before close, which may change errno.
    const int error = winsock_error_from_errno(errno);
    ::close(s);
    return error;
  }
  // Options are set only after connecting, and a failure to set any of them is ignored.
  const int keep_alive = 1, buffer_size = 82080;
  (void)::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &keep_alive, sizeof keep_alive);
  (void)::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof buffer_size);
  (void)::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer_size, sizeof buffer_size);
  socket = s;
  return 0;
}

long send_once(int socket, std::span<const std::uint8_t> bytes) {
  // kNoSocket yields -1 without a system call, the same as any send error.
  if (socket == kNoSocket) return -1;
  ssize_t n;
  do n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long receive_once(int socket, std::span<std::uint8_t> bytes) {
  if (socket == kNoSocket) return -1;
  ssize_t n;
  do n = ::recv(socket, bytes.data(), bytes.size(), 0);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

void close_socket(int socket) {
  // Closing kNoSocket is a no-op.
  if (socket != kNoSocket) ::close(socket);
}

}  // namespace comwire::net
