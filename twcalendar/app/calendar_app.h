// The calendar program: one instance per user, one main window, until the
// window is closed or the program is told to quit.
#pragma once

namespace twcal {

class CTWCalendarApp {
 public:
  // The process's exit code.
  int run(int argc, char** argv);
};

}  // namespace twcal
