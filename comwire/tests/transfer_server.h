// A transfer server inside the test, on port 443 of a loopback address of the
// test's own: the login's server half, then a link core of its own on the
// connection, driven round by round as the ready script drives one, with the
// real cipher under the session key and its files in memory. It answers the
// login with a status frame and, once both sides have sent everything, its
// "all sent" heartbeat is what ends the client's session.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "aes_environment.h"
#include "blockio32/aes128.h"
#include "comwire/net/socket_channel.h"
#include "link_script.h"
#include "login_server.h"
#include "loopback_server.h"

namespace comwire_test {

using linktest::Bytes;

struct ServerOptions {
  bool answer_login = true;  // a status frame once the login is through
  char letter = 'L';
  std::uint32_t value = 10;
  bool run_link = true;  // false: silent after the login
  bool deaf = false;     // silent, and reads nothing more either
};

// The connection as the server's core sees it, keeping what arrived.
class RecordingChannel final : public comwire::Channel {
 public:
  explicit RecordingChannel(int fd) : socket_(fd) {}
  long send(std::span<const std::uint8_t> bytes) override { return socket_.send(bytes); }
  long waiting() override { return socket_.waiting(); }
  long receive(std::span<std::uint8_t> out, int limit_ms) override {
    const long n = socket_.receive(out, limit_ms);
    if (n > 0) received.insert(received.end(), out.begin(), out.begin() + n);
    return n;
  }
  Bytes received;

 private:
  comwire::SocketChannel socket_;
};

class TransferServer {
 public:
  // Files to send go into `outbox` before the client connects.
  explicit TransferServer(ServerOptions options = {})
      : options_(options),
        address_(private_loopback_address()),
        server_([this](int fd) { serve(fd); }, address_.c_str(), 443) {}
  ~TransferServer() { stop(); }

  const std::string& address() const { return address_; }
  // Ends the server's rounds and waits for it; the results below are read after.
  void stop() {
    stop_ = true;
    server_.join();
  }

  LoginServer login;
  linktest::Files outbox;
  std::map<std::string, Bytes> inbox;  // files received, by name
  bool logged_in = false;
  std::atomic<bool> answered{false};  // the status frame went out
  Bytes received;                     // what came after the login

 private:
  void serve(int fd) {
    if (options_.deaf) {
      // A small window, so that the client's buffers fill soon.
      const int size = 4096;
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    const auto key = login.serve(fd);
    if (!key) return;
    logged_in = true;
    RecordingChannel channel(fd);
    if (options_.answer_login) {
      // The client's first frame is its login: the status answers it.
      if (!await_login(fd, channel.received)) return;
      const Bytes status = linktest::status_frame(options_.letter, options_.value);
      channel.send(status);
      answered = true;
    }
    if (!options_.run_link) {
      std::uint8_t bytes[4096];
      while (!stop_) {
        // Kept, never answered.
        if (!options_.deaf && channel.waiting() > 0) channel.receive(bytes, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      received = std::move(channel.received);
      return;
    }
    blockio::Aes128::Schedule schedule;
    blockio::Aes128::expand_key(*key, schedule);
    // Real time; each poll pauses briefly to keep up with the client.
    AesEnvironment environment(AesEnvironment::Clock::kWall, 1);
    auto context = std::make_unique<linktest::Context>();
    linktest::prepare_context(*context, environment.now());
    std::vector<Bytes> buffers(20, Bytes(linktest::kChunkBytes));
    std::uint8_t* chunks[20];
    for (int i = 0; i < 20; ++i) chunks[i] = buffers[i].data();
    const linktest::LinkPorts ports{channel, environment, outbox, &linktest::crc_register};
    auto link = [&] { return linktest::Link(*context, ports); };
    const std::string value = "SERVERSRP-OPS ";
    (void)link().begin_session({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()},
                               chunks, schedule.data());
    context->session.remote_status = 10;  // nobody logs in to the server's side
    linktest::Script script(link);
    while (!stop_) script.round();
    inbox = std::move(script.inbox);
    received = std::move(channel.received);
  }

  // Reads the login frame whole and checks it: identity, then the marker.
  bool await_login(int fd, Bytes& into) {
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Bytes frame(4);
    if (::recv(fd, frame.data(), 4, MSG_WAITALL) != 4 || frame[2] != 0x30) return false;
    frame.resize(linktest::frame_length(frame[2], frame[3]));
    const auto rest = static_cast<ssize_t>(frame.size() - 4);
    if (::recv(fd, frame.data() + 4, static_cast<std::size_t>(rest), MSG_WAITALL) != rest)
      return false;
    into.insert(into.end(), frame.begin(), frame.end());
    return frame.size() >= 18 &&
           std::equal(login.identity.begin(), login.identity.end(), frame.begin() + 4) &&
           std::string(frame.begin() + 10, frame.begin() + 18) == "SRP-OPS ";
  }

  ServerOptions options_;
  std::string address_;
  std::atomic<bool> stop_{false};
  LoopbackServer server_;
};

}  // namespace comwire_test
