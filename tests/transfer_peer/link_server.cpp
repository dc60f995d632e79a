/*
 * Runs the server side of one link session on a nonblocking socket in a single poll loop. Each
 * pass reads bytes into wire::Scanner and routes each parsed frame through handle: control frames
 * to the login and status logic, the rest to FileReceiver or FileSender. It then tops up the
 * FaultyOutput buffer from the sender to kOutputHigh pending bytes and writes what the socket
 * takes. Files move only once a login has been answered with a working status. The loop ends on a
 * close, a send or receive error, a fault option, or idle time, and the counters go into the
 * LinkReport.
 */
#include "tests/transfer_peer/link_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/transfer_peer/file_receiver.h"
#include "tests/transfer_peer/file_sender.h"
#include "tests/transfer_peer/wire.h"

namespace transfer_peer {
namespace {

// The 8 bytes a login frame must carry right after the 6-byte identity.
constexpr char kMarker[] = "SRP-OPS ";
constexpr std::size_t kOutputHigh = 32768;  // how far ahead of the client the sender runs

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

class Session {
 public:
  Session(int fd, const std::array<std::uint8_t, 6>& identity, const SessionKey& key,
          const LinkOptions& o)
      : fd_(fd),
        identity_(identity),
        key_(key),
        o_(o),
        out_(o.faults),
        receiver_(o.receive_dir, key, [this](std::size_t accepted) { hold(accepted); }),
        sender_(o.send_dir, key, o.faults.repeat_header) {}

  LinkReport run();

 private:
  // Once a stall has started it lasts for good when stall_seconds is 0, and otherwise until
  // stall_until_.
  bool stalled(std::uint64_t now) const {
    return stall_started_ && (o_.faults.stall_seconds == 0 || now < stall_until_);
  }
  bool read_some(std::uint64_t now);
  void hold(std::size_t accepted) const;
  void handle(const wire::Frame& f);
  void on_control(const wire::Frame& f);
  void send_status();
  void finish();
  bool write_some();

  int fd_;
  std::array<std::uint8_t, 6> identity_;
  SessionKey key_;
  // Held by reference, so the options must outlive the session, as the caller's do through run().
  const LinkOptions& o_;
  FaultyOutput out_;
  FileReceiver receiver_;
  FileSender sender_;
  wire::Scanner scanner_;
  LinkReport report_;
  bool logged_in_ = false;  // a good login frame came
  bool working_ = false;    // and the status lets files move
  bool client_all_sent_ = false;
  bool finish_sent_ = false;
  // Running count of data frames received, so drop_data_every is measured against it.
  std::size_t incoming_data_ = 0;
  bool stall_started_ = false;
  std::uint64_t stall_until_ = 0;
};

LinkReport Session::run() {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  const int on = 1;  // answers leave at once, not after the client's acknowledgement
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Time of the last successful read; the idle_seconds limit counts from here.
  std::uint64_t last_heard = now_ms();
  bool sending = false;
  for (;;) {
    const std::uint64_t now = now_ms();
    const bool quiet = stalled(now);
    // POLLRDHUP is always asked for, so a stalled session still notices the client closing.
    pollfd p{fd_, POLLRDHUP, 0};
    if (!quiet) p.events |= POLLIN;
    if (!quiet && !out_.pending().empty()) p.events |= POLLOUT;
    // Without a pause while the sender still has frames: its pace is the
    // connection's, not one output buffer per 10 ms.
    ::poll(&p, 1, sending ? 0 : 10);
    if (p.revents & (POLLERR | POLLHUP)) {
      report_.end = "connection lost";
      break;
    }
    // While stalled nothing is read or written; the loop only waits for the stall to end or for
    // the client to close.
    if (quiet) {
      if (p.revents & POLLRDHUP) {
        report_.end = "client closed while stalled";
        break;
      }
      continue;
    }
    if (p.revents & POLLIN) {
      if (!read_some(now)) break;
      last_heard = now;
    }
    // drop_after counts good parsed frames, so the peer ends the session right after its N-th.
    if (o_.faults.drop_after > 0 &&
        static_cast<long>(scanner_.good_frames()) >= o_.faults.drop_after) {
      report_.end = "dropped by the peer";
      break;
    }
    sending = false;
    // Fill the output up to kOutputHigh pending bytes; setting sending makes the next poll return
    // at once instead of waiting 10 ms.
    while (working_ && !stalled(now) && out_.pending().size() < kOutputHigh) {
      auto f = sender_.next_frame(now);
      if (!f) break;
      out_.send(*f);
      sending = true;
    }
    // Retried on every pass once the client has said all-sent, so finished goes out as soon as the
    // last of the peer's own files is accepted.
    if (working_ && client_all_sent_) finish();
    if (!write_some()) break;
    // Once the output is closing and its remaining bytes are written, the session ends with this
    // reason.
    if (out_.closing() && out_.pending().empty()) {
      report_.end = "cut inside a frame";
      break;
    }
    // Example: with idle_seconds 120, the session gives up after more than 120000 ms without a
    // successful read.
    if (now - last_heard > static_cast<std::uint64_t>(o_.idle_seconds) * 1000) {
      report_.end = "client silent";
      break;
    }
  }
  report_.good_frames = scanner_.good_frames();
  report_.bad_frames = scanner_.bad_frames();
  report_.skipped_bytes = scanner_.skipped_bytes();
  report_.frames_sent = out_.frames();
  report_.received = receiver_.files();
  report_.sent = sender_.files();
  return report_;
}

// False when the session is over.
bool Session::read_some(std::uint64_t now) {
  std::uint8_t buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  // Zero means the client closed; EAGAIN and EINTR only mean there is nothing to read now.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    report_.end = n == 0 ? "client closed" : "receive failed";
    return false;
  }
  if (n < 0) return true;
  scanner_.feed(buffer, static_cast<std::size_t>(n));
  wire::Frame f;
  // Parsing stops as soon as a stall starts, and the frames still queued in the scanner wait until
  // the stall ends.
  while (!stalled(now) && scanner_.next(f)) {
    handle(f);
    // Example: stall_after 5 starts the stall right after the fifth good frame has been handled.
    if (o_.faults.stall_after > 0 && !stall_started_ &&
        static_cast<long>(scanner_.good_frames()) >= o_.faults.stall_after) {
      stall_started_ = true;
      stall_until_ = now + static_cast<std::uint64_t>(o_.faults.stall_seconds) * 1000;
    }
  }
  return true;
}

// Called with the number of chunks accepted so far, so hold_answer N blocks when accepted is N-1.
// It checks for go every 10 ms, up to 6000 times, about a minute. It runs on the loop's thread, so
// nothing is read or written meanwhile.
void Session::hold(std::size_t accepted) const {
  if (o_.hold_answer <= 0 || accepted + 1 != static_cast<std::size_t>(o_.hold_answer)) return;
  std::ofstream(o_.hold_dir / "held").put('\n');
  for (int i = 0; i < 6000 && !std::filesystem::exists(o_.hold_dir / "go"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Session::handle(const wire::Frame& f) {
  // Control frames are handled even before the session works, since the login frame is one of
  // them.
  if (!f.is_data() && f.type() == wire::kControl) return on_control(f);
  if (!working_) return;  // nothing moves before the login is answered
  if (f.is_data()) {
    // hits decides from the running count whether this data frame is dropped unseen.
    if (hits(++incoming_data_, o_.faults.drop_data_every)) return;
    receiver_.on_data(f.slot(), f.block(), f.payload);
    return;
  }
  if (f.type() == wire::kHeader) {
    std::vector<Bytes> answers;
    // The receiver may answer one header with several frames; they are queued in that order.
    receiver_.on_header(f.slot(), f.sequence(), f.payload, answers);
    for (const auto& a : answers) out_.send(a);
  } else if (f.type() == wire::kMap || f.type() == wire::kAccepted) {
    sender_.on_answer(f.slot(), f.type(), f.sequence(), f.payload);
  }
}

void Session::on_control(const wire::Frame& f) {
  if (f.slot() == wire::kLogin) {
    const bool good = f.payload.size() >= 14 &&
                      std::equal(identity_.begin(), identity_.end(), f.payload.begin()) &&
                      std::memcmp(f.payload.data() + 6, kMarker, 8) == 0;
    // A bad login frame after a good one leaves the report as it was.
    if (!good) {
      if (!logged_in_) report_.login = "bad";
      return;
    }
    // Repeats come until the status arrives; each gets it again.
    logged_in_ = true;
    if (o_.faults.no_login_answer) {
      report_.login = "unanswered";
      return;
    }
    // Working only for letter L with a value of 10 or more; every other status refuses the
    // session, yet is still sent.
    working_ = o_.status_letter == 'L' && o_.status_value >= 10;
    report_.login = working_ ? "accepted" : "refused";
    send_status();
    return;
  }
  if (!logged_in_ || o_.faults.no_login_answer) return;
  if (!o_.status_once) send_status();
  if (f.slot() == wire::kAllSentBeat && working_) {
    client_all_sent_ = true;
    // Clearing the flag lets finish() send finished again for each repeated heartbeat, provided
    // all of the peer's own files are accepted.
    finish_sent_ = false;  // each such heartbeat is answered, in case one answer was lost
    finish();
  }
}

// "Finished" once both directions are done: in answer to the client's
// all-sent heartbeat, or as soon as the last of its own files is accepted.
void Session::finish() {
  // Nothing is sent until every one of the peer's own files is accepted, and only once per
  // all-sent heartbeat.
  if (!sender_.all_accepted() || finish_sent_) return;
  out_.send(
      wire::frame(wire::control_byte(wire::kControl, 0), wire::lengths_byte(0, wire::kFinished)));
  report_.finished = true;
  finish_sent_ = true;
}

void Session::send_status() {
  // 16 bytes: the value big-endian in bytes 0 to 3, the letter in byte 4, the rest zero. Example:
  // L with 10 gives 00 00 00 0A then 'L'.
  Bytes payload(16, 0);
  for (int i = 0; i < 4; ++i)
    payload[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(o_.status_value >> (24 - 8 * i));
  payload[4] = static_cast<std::uint8_t>(o_.status_letter);
  out_.send(wire::frame(wire::control_byte(wire::kControl, 0), wire::lengths_byte(1, wire::kStatus),
                        payload));
}

bool Session::write_some() {
  Bytes& pending = out_.pending();
  if (pending.empty()) return true;
  // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE.
  const ssize_t n = ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return true;
    report_.end = "send failed";
    return false;
  }
  // A partial send leaves the unsent rest at the front for the next pass.
  pending.erase(pending.begin(), pending.begin() + n);
  return true;
}

}  // namespace

LinkReport serve_link(int fd, const std::array<std::uint8_t, 6>& identity, const SessionKey& key,
                      const LinkOptions& options) {
  // The slots' chunk buffers make a session too big for a thread's stack.
  return std::make_unique<Session>(fd, identity, key, options)->run();
}

}  // namespace transfer_peer
