#include "tests/support/xvfb.h"

#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

XvfbDisplay::XvfbDisplay() {
  if (access("/usr/bin/Xvfb", X_OK) != 0)
    throw std::runtime_error("Xvfb is missing: scripts/setup test installs it");
  // -displayfd 1: the server chooses a free display and writes its number on
  // standard output once it accepts connections.
  server_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{
      "/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
  const auto number = server_->read_line(60);
  if (!number || number->empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + *number;
}

XvfbDisplay::~XvfbDisplay() { stop(); }

void XvfbDisplay::stop() {
  if (!server_) return;
  ::kill(server_->pid(), SIGTERM);
  server_->wait();
  server_.reset();
}

}  // namespace testsupport
