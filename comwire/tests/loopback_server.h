// A one-connection TCP server on a loopback address, run on its own thread
// by the tests: it accepts, hands the connection to the test's function and
// closes it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace comwire_test {

inline std::string read_to_end(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

inline void send_text(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A bound and listening socket on `address` and `port`, or a port chosen by
// the system when `port` is 0; `port` tells which.
inline int listen_on(const char* address, int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  // A fixed port is used again by the next case at once.
  const int reuse = 1;
  if (port != 0) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0)
    throw std::runtime_error(std::string("cannot listen on ") + address + ":" +
                             std::to_string(port) + ": " + std::strerror(errno));
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return s;
}

class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int)> serve, const char* address = "127.0.0.1",
                          int port = 0)
      : port_(port), listener_(listen_on(address, port_)) {
    thread_ = std::thread([this, serve = std::move(serve)] {
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      accepted_ = true;
      serve(c);
      ::close(c);
    });
  }
  ~LoopbackServer() { join(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // Waits for the connection to be served. A server nobody connected to
  // (no connection accepted or waiting) is woken and ends.
  void join() {
    if (!thread_.joinable()) return;
    pollfd p{listener_, POLLIN, 0};
    if (!accepted_ && ::poll(&p, 1, 0) == 0) ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

 private:
  int port_ = 0;
  int listener_;
  std::atomic<bool> accepted_{false};
  std::thread thread_;
};

// A loopback address of this process's own (the whole of 127/8 reaches the
// loopback interface), so that servers on a fixed port do not meet those of
// tests running beside it: 127.N.P.P for the N-th call and process id P.
inline std::string private_loopback_address() {
  static int calls = 0;
  const unsigned pid = static_cast<unsigned>(::getpid());
  return "127." + std::to_string(1 + calls++ % 254) + "." + std::to_string((pid >> 8) & 255) + "." +
         std::to_string(pid & 255);
}

// A port on which nothing listens (bound, then closed at once).
inline int closed_port() {
  int port = 0;
  ::close(listen_on("127.0.0.1", port));
  return port;
}

}  // namespace comwire_test
