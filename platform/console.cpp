#include "platform/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/file_io.h"

namespace platform {
namespace {

// The settings to put back when a signal ends the process during a key
// read. Plain data: the handler may only call async-signal-safe functions.
struct SavedTerminal {
  int fd = -1;
  termios settings{};
};
SavedTerminal saved_terminal;

// Signals that end the process by default and that a user sends at a
// prompt (Ctrl-C, Ctrl-\, closing the window, kill).
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous_actions[std::size(kEndingSignals)];

extern "C" void restore_terminal_and_end(int signal_number) {
  tcsetattr(saved_terminal.fd, TCSANOW, &saved_terminal.settings);
  // Then the default action again: once this handler returns, the signal,
  // blocked until then, ends the process as it would have without us.
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (kEndingSignals[i] == signal_number) sigaction(signal_number, &previous_actions[i], nullptr);
  raise(signal_number);
}

// Restores the terminal settings on every way out of a key read: the return,
// and a signal that ends the process while it waits.
class RawKeyMode {
 public:
  explicit RawKeyMode(int fd) : fd_(fd) {
    if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
    saved_terminal = {fd_, saved_};
    // Ours only where the signal would end the process anyway: an ignored
    // one stays ignored.
    struct sigaction action {};
    action.sa_handler = restore_terminal_and_end;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &previous_actions[i]);
      handled_[i] = previous_actions[i].sa_handler == SIG_DFL;
      if (handled_[i]) sigaction(kEndingSignals[i], &action, nullptr);
    }
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawKeyMode() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      if (handled_[i]) sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
  bool handled_[std::size(kEndingSignals)] = {};
};

}  // namespace

void write_stdout(std::string_view text) {
  // Nowhere to write to: the run goes on regardless.
  (void)write_all(STDOUT_FILENO, text);
}

std::optional<unsigned char> read_key() {
  RawKeyMode mode(STDIN_FILENO);
  unsigned char key = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 1) return key;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

}  // namespace platform
