#include "tarntooutlook/app/reminder_app.h"

#include <QApplication>
#include <iostream>
#include <optional>

#include "dialogs/widgets/message_box_prompter.h"
#include "dialogs/widgets/qt_text.h"
#include "platform/x11_window_titles.h"
#include "tarntooutlook/core/texts.h"
#include "tarntooutlook/gui/reminder_dialog.h"

namespace t2o {

namespace {

// The automation layer is a library of ours inside the program: on Linux
// there is nothing outside to start.
bool linux_automation_ready() { return true; }

}  // namespace

CTarnToOutlookApp::CTarnToOutlookApp(AppSetup setup) : setup_(std::move(setup)) {}

int CTarnToOutlookApp::run() {
  QApplication::setApplicationName(dialogs::qt_text(kAppName));
  // Hiding the dialog for an automation client must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);

  dialogs::MessageBoxPrompter message_boxes;
  dialogs::Prompter& prompter = setup_.prompter ? *setup_.prompter : message_boxes;
  const auto init = setup_.init_automation ? setup_.init_automation : linux_automation_ready;
  if (!init()) {
    dialogs::Messages(prompter, std::string(kAppName)).tell(kAutomationInitFailed);
    return 1;
  }

  // There is no Outlook on Linux, and so nothing registered under its id.
  const automation::Registry linux_registry;
  std::optional<platform::X11WindowTitles> display;
  platform::WindowTitleLister* lister = setup_.lister;
  if (!lister) lister = &display.emplace();

  gui::ReminderDialogServices services;
  services.clock = setup_.clock;
  services.prompter = &prompter;
  services.lister = lister;
  services.registry = setup_.registry ? setup_.registry : &linux_registry;
  gui::CTarnToOutlookDlg dialog(std::move(services));
  QObject::connect(&dialog, &QDialog::finished, qApp, &QCoreApplication::quit);
  dialog.show();
  // A dialog that ended while it was initialised was never shown, and its
  // quit came before the loop that would take it.
  if (!dialog.ended()) {
    dialog.activateWindow();
    QApplication::exec();
  }
  if (dialog.start_outcome() == StartOutcome::kNoRequest) {
    std::cerr << kNoRequestLine << std::flush;
    return 1;
  }
  return 0;
}

}  // namespace t2o
