/*
 * Creates and registers the program's automation object. Each creation request builds a new proxy,
 * linked to the reminder dialog's closer when the current main window is that dialog.
 */
#include "tarntooutlook/gui/auto_proxy.h"

#include <string>
#include <utility>

#include "tarntooutlook/gui/reminder_dialog.h"

namespace t2o::gui {

automation::ObjectHandle CTarnToOutlookDlgAutoProxy::create(automation::ApplicationLock& lock,
                                                            QWidget* main_window) {
  auto* dialog = qobject_cast<CTarnToOutlookDlg*>(main_window);
  // Any other window, or none at all, gives a proxy that is linked to no dialog.
  return automation::create_dialog_proxy(lock, dialog ? &dialog->closer() : nullptr);
}

void CTarnToOutlookDlgAutoProxy::register_class(automation::Registry& registry,
                                                automation::ApplicationLock& lock,
                                                std::function<QWidget*()> main_window) {
  registry.register_class(
      std::string(automation::kProxyProgId), [&lock, main_window = std::move(main_window)] {
        return automation::Created{automation::kOk, create(lock, main_window())};
      });
}

}  // namespace t2o::gui
