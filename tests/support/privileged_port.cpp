/*
 * Makes port 443 on loopback bindable for the process. allow_port_443 first tries a bind. Only if
 * that fails does it move the process into new user and network namespaces. There it maps the
 * current user to root, raises the loopback interface, and tries the bind again. The result is
 * cached in a function-local static, so the namespace change happens at most once per process.
 */
#include "tests/support/privileged_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

bool can_bind_443() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  const int reuse = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(443);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Taken by somebody else still means this process may bind it.
  const bool allowed =
      ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EADDRINUSE;
  ::close(s);
  return allowed;
}

bool write_text(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Root of namespaces of our own, with the loopback interface up.
std::string enter_own_network() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  // unshare moves the calling process itself into the new namespaces, so every thread and child it
  // starts afterwards shares them.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
    return failure("port 443 needs root, and no user namespace could be made");
  // "deny" must be written to setgroups before an unprivileged process may write gid_map. Each map
  // holds a single line: with uid 1000 the text is "0 1000 1", making outside id 1000 root inside.
  if (!write_text("/proc/self/setgroups", "deny") ||
      !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return failure("cannot map the user into its namespace");
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The comma expression sets IFF_UP only after the flags were read successfully, and the second
  // ioctl runs only then.
  const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &request) == 0);
  if (s >= 0) ::close(s);
  if (!up) return failure("cannot bring up the loopback interface");
  return can_bind_443() ? std::string()
                        : failure("port 443 stays closed in a namespace of our own");
}

}  // namespace

std::string allow_port_443() {
  // The static is initialized once, even with concurrent callers, so later calls return the first
  // answer without repeating unshare.
  static const std::string reason = can_bind_443() ? std::string() : enter_own_network();
  return reason;
}

}  // namespace testsupport
