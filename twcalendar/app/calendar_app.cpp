#include "twcalendar/app/calendar_app.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>

#include "dialogs/widgets/message_box_prompter.h"
#include "twcalendar/app/quit_signals.h"
#include "twcalendar/gui/calendar_dialog.h"
#include "twcalendar/gui/color_config_dialog.h"
#include "twcalendar/gui/event_detail_editor.h"
#include "twcalendar/gui/help_opener.h"
#include "twcalendar/gui/qt_tray_desktop.h"
#include "twcalendar/gui/single_instance.h"
#include "twcalendar/model/color_settings.h"
#include "twcalendar/model/texts.h"
#include "twcalendar/settings/ini_settings_store.h"
#include "twcalendar/store/folder_lock.h"

namespace twcal {
namespace {

// A calendar of another user, or one this user's socket could not find,
// already works on the folder: this start says so and touches nothing.
bool folder_taken(const FolderLock& lock, const std::filesystem::path& product_dir) {
  if (lock.state() != FolderLock::State::kBusy) return false;
  const std::string text = std::string(kFolderInUsePrefix) + product_dir.string() + ".";
  std::cerr << kAppName << ": " << text << std::endl;
  dialogs::MessageBoxPrompter prompter;
  dialogs::Messages(prompter, std::string(kAppName)).tell(text);
  return true;
}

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
    case SingleInstance::Claim::kFirst:
      break;
    case SingleInstance::Claim::kFailed:
      // No socket to be had: better a calendar without the guard than none.
      break;
    case SingleInstance::Claim::kActivated:
    case SingleInstance::Claim::kOther:
      // Another calendar owns the year files, even one that did not answer.
      return 0;
  }
  // Held until the program ends.
  const FolderLock folder_lock(std::filesystem::current_path());
  if (folder_taken(folder_lock, std::filesystem::current_path())) return 1;

  dialogs::MessageBoxPrompter prompter;
  DesktopHelpOpener help;
  IniSettingsStore settings = IniSettingsStore::for_user();
  SettingsColors colors(settings);
  QtTrayDesktop tray;
  const std::filesystem::path product_dir = std::filesystem::current_path();

  // The store and the editor come first; the window is handed both. Imports
  // redraw the window once it exists (the first one it draws itself).
  std::unique_ptr<CTWCalendarDlg> main;
  CEventStore store(StoreSetup{product_dir, local_now, [&main] {
                                 if (main) main->refresh();
                               }});
  CEventDetailEditor editor(prompter, local_now, store);

  CalendarServices services;
  services.store = &store;
  services.product_dir = product_dir;
  services.prompter = &prompter;
  services.help = &help;
  services.colors = &colors;
  services.editor = &editor;
  services.tray_desktop = &tray;
  // The main window reads the colours again once the dialog has closed,
  // whatever its outcome.
  services.run_color_dialog = [&settings] {
    CColorConfigDlg dialog(settings);
    dialog.exec();
  };
  services.due_check = [&editor] { editor.due_check(); };

  // The window loads the year shown and takes the drop file; nothing in it
  // opens a dialog or ends the program before the event loop runs.
  main = std::make_unique<CTWCalendarDlg>(std::move(services));
  QObject::connect(&editor, &CEventDetailEditor::applied, main.get(), [&main] {
    main->refresh();
    main->check_saved();
  });
  QObject::connect(main.get(), &QDialog::finished, &editor, &CEventDetailEditor::end);
  QObject::connect(main.get(), &QDialog::finished, &app, &QCoreApplication::quit);
  QObject::connect(&instance, &SingleInstance::activation_requested, main.get(),
                   &CTWCalendarDlg::activate_from_outside);
  QObject::connect(&quit_signals, &QuitSignals::received, main.get(), &QDialog::reject);
  // Logout asks the program to end like Exit does.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, main.get(), &QDialog::reject);

  // A signal that came during the start ends it before anything pops up; a
  // reminder due at start-up pops up over the shown window.
  if (quit_signals.arrived()) QTimer::singleShot(0, main.get(), &QDialog::reject);
  QTimer::singleShot(0, main.get(), &CTWCalendarDlg::check_due);
  main->show();
  app.exec();
  // The window's destruction saves the shown year and removes the icon.
  main.reset();
  return 0;
}

}  // namespace twcal
