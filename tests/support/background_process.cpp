/*
 * Starts a child process wired to two pipes and lets a test talk to it while it runs. The
 * constructor forks the child with its stdin and stdout on the pipes. read_more is the only reader
 * of the pipe, and it appends each chunk to both buffers. read_line consumes `buffered_`, while
 * wait_for_text searches the never-trimmed `output_`, so the two can be mixed freely. wait,
 * wait_for and kill_now share `reaped_` and `status_`, so the child is reaped exactly once
 * whichever of them gets there first. The destructor kills and reaps a child that still runs.
 */
#include "tests/support/background_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/process.h"

namespace testsupport {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::strerror(errno));
  // With SIGPIPE ignored, writing to a child that has exited makes write fail, so send throws
  // instead of the signal ending the whole test binary.
  std::signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::strerror(errno));
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    // These environment edits run after fork, so they change only the child's environment and
    // never the test's own.
    for (const std::string& entry : env) {
      const std::size_t eq = entry.find('=');
      if (eq == std::string::npos)
        unsetenv(entry.c_str());
      else
        setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
    exec_or_exit(argv);
  }
  // Closing the parent's copies of the child's ends matters: otherwise the output pipe would never
  // report end-of-file after the child exits, and the child's stdin would never see EOF.
  close(in_pipe[0]);
  close(out_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
}

BackgroundProcess::~BackgroundProcess() {
  kill_now();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

bool BackgroundProcess::read_more(int limit_ms) {
  for (;;) {
    if (out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    const int ready = poll(&fd, 1, limit_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means end of output. Closing the descriptor and setting it to -1 makes every
    // later call return false at once.
    if (got <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
    output_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

std::optional<std::string> BackgroundProcess::read_line(int limit_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  for (;;) {
    const std::size_t lf = buffered_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered_.substr(0, lf);
      buffered_.erase(0, lf + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on each pass. For example, with limit_seconds 30, after 10 s
    // spent on partial lines the next read waits at most about 20 000 ms.
    if (left.count() <= 0 || !read_more(static_cast<int>(left.count()))) return std::nullopt;
  }
}

bool BackgroundProcess::wait_for_text(const std::string& text, int occurrence) {
  for (;;) {
    int found = 0;
    // The search restarts one byte past each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (auto at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1))
      ++found;
    if (found >= occurrence) return true;
    // Each read waits up to 20 s for new bytes, so the limit applies to a quiet gap in the output,
    // not to the whole wait.
    if (!read_more(20000)) return false;
  }
}

void BackgroundProcess::send(const std::string& input) {
  if (in_ < 0 || write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("cannot write to the child's input");
}

void BackgroundProcess::close_input() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

int BackgroundProcess::finish() {
  close_input();
  // The output is drained to its end before waitpid, so a child that blocks on a full stdout pipe
  // can still finish.
  while (read_more(20000)) {
  }
  return wait();
}

int BackgroundProcess::wait() {
  while (!reaped_) {
    if (waitpid(pid_, &status_, 0) == pid_)
      reaped_ = true;
    else if (errno != EINTR)
      break;
  }
  // Returns -1 both for a child ended by a signal and when waitpid fails with anything but EINTR.
  return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::optional<int> BackgroundProcess::wait_for(int limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!reaped_) {
    // WNOHANG polling every 20 ms lets the call give up at the deadline and return empty instead
    // of blocking.
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
    } else if (done < 0 && errno != EINTR) {
      return -1;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void BackgroundProcess::kill_now() {
  // A pid of 0 or -1 would make kill signal a whole process group or every process, so such a pid
  // is never passed on.
  if (reaped_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  wait();
}

}  // namespace testsupport
