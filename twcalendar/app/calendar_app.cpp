#include "twcalendar/app/calendar_app.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "dialogs/widgets/message_box_prompter.h"
#include "twcalendar/app/quit_signals.h"
#include "twcalendar/gui/calendar_dialog.h"
#include "twcalendar/gui/help_opener.h"
#include "twcalendar/gui/single_instance.h"
#include "twcalendar/model/texts.h"

namespace twcal {
namespace {

// The event detail dialog is not part of the program yet: Add and Edit open
// nothing and change nothing.
class NoEventEditor : public EventEditor {
 public:
  std::optional<EditResult> open_new(const std::string&) override { return std::nullopt; }
  void open_event(const std::string&, bool) override {}
};

}  // namespace

int CTWCalendarApp::run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kAppName.data(), kAppName.size()));
  // Hiding the window to the notification area must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  QuitSignals quit_signals;

  SingleInstance instance(
      instance_socket_path(QString::fromLatin1(kWindowTitle.data(), kWindowTitle.size())));
  switch (instance.claim()) {
    case SingleInstance::Claim::first:
      break;
    case SingleInstance::Claim::failed:
      // No socket to be had: better a calendar without the guard than none.
      break;
    case SingleInstance::Claim::activated:
    case SingleInstance::Claim::other:
      // Another calendar owns the year files, even one that did not answer.
      return 0;
  }

  dialogs::MessageBoxPrompter prompter;
  DesktopHelpOpener help;
  DefaultColors colors;
  NoEventEditor editor;
  CalendarServices services;
  services.product_dir = std::filesystem::current_path();
  services.prompter = &prompter;
  services.help = &help;
  services.colors = &colors;
  services.editor = &editor;

  auto dialog = std::make_unique<CTWCalendarDlg>(std::move(services));
  QObject::connect(&instance, &SingleInstance::activation_requested, dialog.get(),
                   &CTWCalendarDlg::activate_from_outside);
  QObject::connect(dialog.get(), &QDialog::finished, &app, &QCoreApplication::quit);
  QObject::connect(&quit_signals, &QuitSignals::received, dialog.get(), &QDialog::reject);
  if (quit_signals.arrived()) QTimer::singleShot(0, dialog.get(), &QDialog::reject);
  // Logout asks the program to end like Exit does.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, dialog.get(), &QDialog::reject);
  dialog->show();
  app.exec();
  // The window's destruction saves the shown year and removes the icon.
  dialog.reset();
  return 0;
}

}  // namespace twcal
