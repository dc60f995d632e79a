// The program's automation object bound to its window: a client that creates
// "TarnToOutlook.Application" gets an object that keeps the program running
// and, while the reminder dialog is the main window, turns the dialog's closes
// into hides until the client lets go (see automation::DialogProxy).
#pragma once

#include <QWidget>
#include <functional>

#include "tarntooutlook/automation/dialog_proxy.h"
#include "tarntooutlook/automation/registry.h"

namespace t2o::gui {

class CTarnToOutlookDlgAutoProxy {
 public:
  // A new object for one client; linked when `main_window` is the reminder
  // dialog.
  static automation::ObjectHandle create(automation::ApplicationLock& lock, QWidget* main_window);

  // Serves every creation request for the program id in `registry` with a
  // new object, linked to whatever `main_window` names at that moment.
  static void register_class(automation::Registry& registry, automation::ApplicationLock& lock,
                             std::function<QWidget*()> main_window);
};

}  // namespace t2o::gui
