// The reminder program: one dialog, shown until it closes. No command-line
// argument is read and no setting kept.
#pragma once

#include <functional>

#include "dialogs/prompter.h"
#include "platform/window_titles.h"
#include "tarntooutlook/automation/registry.h"
#include "tarntooutlook/core/moment.h"

namespace t2o {

// What the program takes from its platform; empty members take the real one.
struct AppSetup {
  // Starts the automation support; false when it cannot be had.
  std::function<bool()> init_automation;
  dialogs::Prompter* prompter = nullptr;           // message boxes
  platform::WindowTitleLister* lister = nullptr;   // the X display's top-level windows
  const automation::Registry* registry = nullptr;  // nothing registered
  Clock clock = local_now;
};

class CTarnToOutlookApp {
 public:
  explicit CTarnToOutlookApp(AppSetup setup = {});

  // Runs the program in the QApplication that exists; returns the exit
  // status: 0 once the dialog has closed, 1 when it could not start.
  int run();

 private:
  AppSetup setup_;
};

}  // namespace t2o
