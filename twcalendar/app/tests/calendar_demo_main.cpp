// The calendar's part of `make demo`.
//
//   twcal_calendar_demo drop DIR        drops two events of this month into
//                                       DIR/tmp/twreminder, as the reminder
//                                       program does; prints the first one's day
//   twcal_calendar_demo shot DIR DAY PNG  opens the real main window offscreen
//                                       on DIR, selects DAY of this month and
//                                       saves a picture of it
//   twcal_calendar_demo colours PNG     opens the colour dialog offscreen and
//                                       saves a picture of it
//
// Both pictures use the colours of the settings file the environment names
// (XDG_CONFIG_HOME, XDG_CONFIG_DIRS).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/drop_file.h"
#include "dialogs/testing/scripted_prompter.h"
#include "twcalendar/gui/calendar_dialog.h"
#include "twcalendar/gui/color_config_dialog.h"
#include "twcalendar/gui/help_opener.h"
#include "twcalendar/model/color_settings.h"
#include "twcalendar/model/month_layout.h"
#include "twcalendar/settings/ini_settings_store.h"
#include "twcalendar/store/stamp.h"

namespace {

using namespace twcal;

std::string drop_record(const DateTime& start, const char* subject, int lead, const char* notes) {
  return "~" + format_stamp(start) + " EVENT\n" + subject + "\n" +
         format_stamp(*add_minutes(start, 60)) + " " + std::to_string(lead) + "\n" + notes;
}

int drop(const std::filesystem::path& dir) {
  const DateTime now = local_now();
  const int length = CMonthLayout::month_length(now.year, now.month);
  const int day = now.day;
  const int other = day + 3 <= length ? day + 3 : day - 3;
  const auto file = dir / dialogs::kDropFilePath;
  if (!dialogs::append_drop_record(
          file, drop_record({now.year, now.month, day, 10, 0}, "Call Miller about the 1040", 60,
                            "Client: J. Miller\nPhone: 555-0142")) ||
      !dialogs::append_drop_record(
          file, drop_record({now.year, now.month, other, 14, 0}, "Extension deadline", 1440,
                            "File form 4868 for the Parkers")))
    return 1;
  std::printf("%d\n", day);
  return 0;
}

struct NoEditor : EventEditor {
  std::optional<EditResult> open_new(const std::string&) override { return std::nullopt; }
  void open_event(const std::string&, bool) override {}
};
struct NoHelp : HelpOpener {
  void open(const std::filesystem::path&, const std::filesystem::path&) override {}
};

bool save_picture(QWidget& window, const char* png) {
  const QString path = QString::fromLocal8Bit(png);
  QDir().mkpath(QFileInfo(path).absolutePath());
  return window.grab().toImage().save(path);
}

int shot(int argc, char** argv, const std::filesystem::path& dir, int day, const char* png) {
  QApplication app(argc, argv);
  dialogs::ScriptedPrompter prompter;
  IniSettingsStore settings = IniSettingsStore::for_user();
  SettingsColors colors(settings);
  NoEditor editor;
  NoHelp help;
  StoreSetup setup;
  setup.product_dir = dir;
  CEventStore store(std::move(setup));
  CalendarServices services;
  services.store = &store;
  services.product_dir = dir;
  services.prompter = &prompter;
  services.colors = &colors;
  services.editor = &editor;
  services.help = &help;
  CTWCalendarDlg dialog(std::move(services));
  dialog.show();
  CCalendarView& view = *dialog.view();
  const int cell = view.grid().lead() + day - 1;
  view.day_click(cell / kGridColumns, cell % kGridColumns);
  QApplication::processEvents();
  const bool saved = save_picture(dialog, png);
  for (const auto& p : prompter.shown) std::fprintf(stderr, "message: %s\n", p.text.c_str());
  return saved ? 0 : 1;
}

int colours(int argc, char** argv, const char* png) {
  QApplication app(argc, argv);
  IniSettingsStore settings = IniSettingsStore::for_user();
  CColorConfigDlg dialog(settings);
  dialog.show();
  QApplication::processEvents();
  return save_picture(dialog, png) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "drop" && argc == 3) return drop(argv[2]);
  if (mode == "shot" && argc == 5) return shot(argc, argv, argv[2], std::atoi(argv[3]), argv[4]);
  if (mode == "colours" && argc == 3) return colours(argc, argv, argv[2]);
  std::fprintf(stderr, "usage: %s drop DIR | shot DIR DAY PNG | colours PNG\n", argv[0]);
  return 2;
}
