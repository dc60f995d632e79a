// The default dialer: the commands named in the folder's `dialer` file,
//   dial COMMAND     brings the line up (exit status 0) or fails
//   hangup COMMAND   takes it down
// run by /bin/sh with the entry in RAS_ENTRY, RAS_AREA_CODE, RAS_NUMBER,
// RAS_DEVICE and RAS_USER. Without a dial command, dialing fails honestly.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comwire/ras/errors.h"
#include "comwire/ras/phone_book.h"
#include "comwire/ras/service.h"

extern char** environ;

namespace comwire::ras {
namespace {

// Runs `command` through the shell; true when it exits with status 0.
bool run_command(const std::string& command, const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string shell = "/bin/sh", flag = "-c", text = command;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  pid_t pid;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, envp.data()) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CommandDialer final : public Dialer {
 public:
  explicit CommandDialer(const std::string& folder) {
    std::ifstream in(folder + "/dialer");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      std::string rest;
      std::getline(words, rest);
      const std::size_t start = rest.find_first_not_of(" \t");
      rest = start == std::string::npos ? "" : rest.substr(start);
      if (key == "dial") dial_ = rest;
      if (key == "hangup") hang_up_ = rest;
    }
  }

  DWORD dial(const std::string& entry_name, const StoredEntry& entry,
             const RASDIALPARAMSA& params) override {
    if (dial_.empty()) return error::kNoDialer;
    const std::vector<std::string> settings = {
        "RAS_ENTRY=" + entry_name,
        "RAS_AREA_CODE=" + entry.area_code,
        "RAS_NUMBER=" + entry.local_number,
        "RAS_DEVICE=" + entry.device_name,
        "RAS_USER=" +
            std::string(params.szUserName, strnlen(params.szUserName, sizeof params.szUserName)),
    };
    settings_ = settings;
    if (!run_command(dial_, settings)) return error::kDialFailed;
    up_ = true;
    return error::kNone;
  }

  void hang_up() override {
    if (!hang_up_.empty()) run_command(hang_up_, settings_);
    up_ = false;
  }

  DWORD status() override { return up_ ? error::kNone : error::kInvalidHandle; }

 private:
  std::string dial_, hang_up_;
  std::vector<std::string> settings_;
  bool up_ = false;
};

}  // namespace

std::unique_ptr<Dialer> make_command_dialer(const std::string& folder) {
  return std::make_unique<CommandDialer>(folder);
}

}  // namespace comwire::ras
