// The calendar's main window ("Tarnwell Calendar"): a month
// grid, the selected day's events, and the buttons that act on them. The
// behaviour lives in CCalendarView; this class builds the controls, feeds
// them user input and draws the view after each change.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "dialogs/prompter.h"
#include "twcalendar/model/calendar_view.h"
#include "twcalendar/model/colors.h"
#include "twcalendar/model/event_editor.h"
#include "twcalendar/model/store_notice.h"
#include "twcalendar/model/system_tray.h"
#include "twcalendar/store/event_store.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace twcal {

class CFlatColorButton;
class CSystemTray;
class CTWCalendarDlg;
class HelpOpener;

// The window's control ids; the widgets carry them as object names.
namespace main_id {
inline constexpr int kExit = 1;
inline constexpr int kFirstCell = 1000;  // the 42 day cells, row by row
inline constexpr int kMonthList = 1044;
inline constexpr int kYearList = 1045;
inline constexpr int kEdit = 1056;
inline constexpr int kFirstHeader = 1058;  // the weekday headers, Sunday first
inline constexpr int kConfigure = 1066;
inline constexpr int kAdd = 1099;
inline constexpr int kDelete = 1100;
inline constexpr int kDayList = 1104;
inline constexpr int kTodayLabel = 1114;
inline constexpr int kEventsCaption = 1116;
inline constexpr int kGoToToday = 1117;
}  // namespace main_id

// How often the window's periodic work runs.
struct TimerPeriods {
  int due_check_ms = 60000;   // reminders that have fallen due
  int drop_import_ms = 5000;  // records waiting in the drop file
  int today_label_ms = 3500;  // the date and time shown as today
};

// What the window gets from outside: the event store it shows, the desktop's
// services, and the seams where the event dialog, the reminder watcher and
// the colour dialog plug in. Everything here outlives the window.
struct CalendarServices {
  CEventStore* store = nullptr;
  std::filesystem::path product_dir;  // where the help file lies
  Clock clock = local_now;
  dialogs::Prompter* prompter = nullptr;
  HelpOpener* help = nullptr;
  ColorSource* colors = nullptr;
  EventEditor* editor = nullptr;
  // The notification area; none (or one without a tray) leaves the window
  // to the task bar: Minimize iconifies it, and the icon's menu items join
  // its context menu.
  TrayDesktop* tray_desktop = nullptr;
  std::function<void()> due_check;
  std::function<void()> run_color_dialog;
  TimerPeriods periods;
};

class CTWCalendarDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CTWCalendarDlg(CalendarServices services, QWidget* parent = nullptr);
  ~CTWCalendarDlg() override;

  // Brings the window back, also from the hidden tray state (another start
  // asked for it).
  void activate_from_outside();

  CEventStore* store() { return store_; }
  CCalendarView* view() { return view_ ? &*view_ : nullptr; }
  CSystemTray& tray() { return *tray_; }

  // Tells the user when the year files are in trouble (once per kind of
  // trouble), after anything changed the store.
  void check_saved();

 public slots:
  // Draws the store's current state (after an import or an edit).
  void refresh();
  // Opens the reminders that have fallen due. The first check is posted by
  // whoever starts the window, so that it runs once the event loop does.
  void check_due();
  void on_add();
  void on_edit();
  void on_delete();
  void on_go_to_today();
  void on_configure();
  void show_about();
  void show_help();
  // The icon menu's commands, from the icon or the context menu.
  void on_tray_command(int command);
  void minimize();
  void restore();
  void exit_program();

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_controls();
  void initialise();
  void paint_headers();
  void draw_view();
  void on_import_tick();
  void update_today_label();
  std::vector<int> selected_rows() const;
  // Runs a user action on the view, then reports trouble with the year files.
  void act(const std::function<void(CCalendarView&)>& action);
  void shut_down();

  CalendarServices services_;
  std::unique_ptr<dialogs::Messages> messages_;
  CEventStore* store_;
  std::optional<CCalendarView> view_;
  StoreProblemNotice store_notice_;
  bool shut_down_ = false;
  CSystemTray* tray_ = nullptr;

  QComboBox* month_list_ = nullptr;
  QComboBox* year_list_ = nullptr;
  std::array<CFlatColorButton*, 7> headers_{};
  std::array<CFlatColorButton*, 42> cells_{};
  QLabel* today_label_ = nullptr;
  QLabel* events_caption_ = nullptr;
  QTreeWidget* day_list_ = nullptr;
  QPushButton* exit_button_ = nullptr;
  QTimer* due_timer_ = nullptr;
  QTimer* import_timer_ = nullptr;
  QTimer* today_timer_ = nullptr;
};

}  // namespace twcal
