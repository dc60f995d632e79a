// A program run as a child process beside the test, with a pipe to its
// standard input and one from its standard output, to be talked to line by
// line and then stopped.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class BackgroundProcess {
 public:
  // argv[0] is the program path; `env` entries ("NAME=value", or "NAME" to
  // remove it) change the test's environment for the child.
  explicit BackgroundProcess(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env = {});
  ~BackgroundProcess();  // kills a child that still runs
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of output without its LF; empty when the output ends or no
  // line comes within `limit_seconds` (a guard against a hung child, not a
  // measurement).
  std::optional<std::string> read_line(int limit_seconds = 30);
  // Reads output until everything it printed so far holds `text`
  // `occurrence` times; false when the output ends or 20 seconds pass.
  bool wait_for_text(const std::string& text, int occurrence = 1);
  // Everything the child printed so far (what read_line returned too).
  const std::string& output() const { return output_; }
  // Writes to the child's standard input; throws when it cannot take it all.
  void send(const std::string& input);
  void close_input();
  // Closes the input, reads the output to its end, and waits for the exit.
  int finish();
  // The exit code, or -1 when the child was killed by a signal.
  int wait();
  // wait() for at most `limit_ms` (a guard, not a measurement): empty while
  // the child still runs.
  std::optional<int> wait_for(int limit_ms);
  void kill_now();
  pid_t pid() const { return pid_; }

 private:
  // Appends what the child writes within `limit_ms`; false at the end of its
  // output or when nothing came in time.
  bool read_more(int limit_ms);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffered_;  // read but not yet returned by read_line
  std::string output_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace testsupport
