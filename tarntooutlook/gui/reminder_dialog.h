// The reminder dialog (resource 102, "Tarnwell Reminder v1.1"): the request's
// client data, a subject, notes, the due moment and a lead time, and the
// buttons that hand the reminder on. ReminderFlow carries the behaviour; this
// class builds the controls, copies them into the flow's form before a step
// and back out after it, and turns the flow's closes into the dialog's.
#pragma once

#include <QIcon>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/drop_file.h"
#include "dialogs/prompter.h"
#include "dialogs/widgets/expanding_dialog.h"
#include "platform/window_titles.h"
#include "tarntooutlook/automation/outlook_client.h"
#include "tarntooutlook/automation/registry.h"
#include "tarntooutlook/core/dialog_closer.h"
#include "tarntooutlook/core/reminder_flow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QTimer;

namespace t2o::gui {

// Control ids, as the dialog's resource numbers them.
namespace id {
inline constexpr int kCreate = 1;
inline constexpr int kCancel = 2;
inline constexpr int kName = 1000;
inline constexpr int kStreet = 1001;
inline constexpr int kCity = 1002;
inline constexpr int kState = 1003;
inline constexpr int kZip = 1004;
inline constexpr int kHomePhone = 1005;
inline constexpr int kEmail = 1006;
inline constexpr int kDueText = 1007;
inline constexpr int kBusinessPhone = 1011;
inline constexpr int kIntervals = 1016;
inline constexpr int kReminderGroup = 1020;
inline constexpr int kMore = 1021;
inline constexpr int kBoundary = 1022;
inline constexpr int kSubject = 1023;
inline constexpr int kNotes = 1024;
inline constexpr int kAddContact = 1025;
inline constexpr int kDate = 1026;
inline constexpr int kTime = 1027;
}  // namespace id

// The window menu's About command; commands are compared without their low
// four bits.
inline constexpr int kAboutCommand = 16;

inline constexpr int kWatchPeriodMs = 2500;  // how often the tax product is looked for

// What the dialog takes from outside. The pointers must outlive the dialog.
struct ReminderDialogServices {
  Clock clock = local_now;
  dialogs::Prompter* prompter = nullptr;
  platform::WindowTitleLister* lister = nullptr;   // the product watch
  const automation::Registry* registry = nullptr;  // where Outlook is created from
  std::filesystem::path request_file{std::string(kRequestFilePath)};
  std::filesystem::path drop_file{std::string(dialogs::kDropFilePath)};
};

class CTarnToOutlookDlg : public dialogs::CExpandingDialog {
  Q_OBJECT

 public:
  explicit CTarnToOutlookDlg(ReminderDialogServices services);
  ~CTarnToOutlookDlg() override;

  // The link an automation proxy holds on the dialog.
  DialogCloser& closer() { return closer_; }
  const ReminderFlow& flow() const { return flow_; }
  // Known once the dialog has been initialised (at its first show).
  std::optional<StartOutcome> start_outcome() const { return start_outcome_; }
  // Whether the dialog has ended (with the result QDialog::result() gives).
  bool ended() const { return ended_; }
  const QTimer* watch_timer() const { return watch_timer_; }

  // Initialises the dialog before it is first shown; a dialog that ended
  // during its initialisation is never shown.
  void setVisible(bool visible) override;

 public slots:
  void on_create_reminder();
  void on_watch_tick();
  // A window-menu command; kAboutCommand opens the About box.
  void on_system_command(int command);
  // Cancel, Escape and the close box.
  void reject() override;

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class Window;

  void build_controls();
  void end_with(DialogResult result);
  void on_pickers_changed();
  void read_controls();
  void write_controls();
  // The contact edits and the request fields they show.
  using ClientField = std::pair<QLineEdit*, std::string ClientContact::*>;
  std::array<ClientField, 8> client_fields() const;

  ReminderDialogServices services_;
  QIcon icon_;
  std::unique_ptr<Window> window_;
  DialogCloser closer_;
  automation::OutlookClient outlook_;
  ReminderFlow flow_;
  std::optional<StartOutcome> start_outcome_;
  bool initialised_ = false;
  bool ended_ = false;

  QLineEdit* subject_ = nullptr;
  QDateEdit* date_ = nullptr;
  QTimeEdit* time_ = nullptr;
  QComboBox* intervals_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QLineEdit* due_text_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* more_ = nullptr;
  QCheckBox* add_contact_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* street_ = nullptr;
  QLineEdit* city_ = nullptr;
  QLineEdit* state_ = nullptr;
  QLineEdit* zip_ = nullptr;
  QLineEdit* home_phone_ = nullptr;
  QLineEdit* business_phone_ = nullptr;
  QLineEdit* email_ = nullptr;
  QTimer* watch_timer_ = nullptr;
};

}  // namespace t2o::gui
