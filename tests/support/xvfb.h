// A virtual X server of the test's own, so that no developer's desktop
// decides a result. It picks a free display number itself.
#pragma once

#include <memory>
#include <string>

#include "tests/support/background_process.h"

namespace testsupport {

class XvfbDisplay {
 public:
  // Throws when Xvfb cannot be started.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N", for DISPLAY
  // Ends the server now; its display then has nobody to answer.
  void stop();

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
};

}  // namespace testsupport
