// What the calendar's fuzz targets share: a hard check, and a product
// directory for the whole run on a memory file system when there is one
// (every store change is flushed to disk).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// The fuzzer leaves by many ways that run no exit handlers (a crash, a
// timeout, -max_total_time, Ctrl-C, SIGKILL). A small process of its own
// session waits for the end of a pipe only we hold, which every one of
// those closes, and then removes `dir`.
inline void remove_when_process_ends(const std::string& dir) {
  int ends[2];
  require(pipe2(ends, O_CLOEXEC) == 0);
  const pid_t pid = fork();
  require(pid >= 0);
  if (pid == 0) {
    setsid();  // Ctrl-C at the fuzzer's terminal must not end the cleaner first
    dup2(ends[0], STDIN_FILENO);
    // Nor may it hold the fuzzer's output open for whoever reads it.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", "read -r _; rm -rf -- \"$0\"", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);  // the write end stays open, unseen by children, until we end
}

// A fresh directory named after `name`, removed when the process ends.
inline const std::filesystem::path& product_dir(const char* name) {
  namespace fs = std::filesystem;
  static const fs::path dir = [name] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    require(mkdtemp(pattern.data()) != nullptr);
    remove_when_process_ends(pattern);
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace fuzzsupport
