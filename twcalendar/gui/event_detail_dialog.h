// The event detail dialog: one event as editable fields, used
// for Add, for Edit and as the reminder pop-up. The rules live in
// CEventDetail; this class builds the controls and feeds them to it.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "dialogs/prompter.h"
#include "twcalendar/model/event_detail.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace twcal {

// The dialog's control ids; the widgets carry them as object names.
namespace detail_id {
inline constexpr int kSave = 1;    // Save; Update in a reminder pop-up
inline constexpr int kCancel = 2;  // Cancel; Snooze in a reminder pop-up
inline constexpr int kReminder = 1055;
inline constexpr int kStartDate = 1067;
inline constexpr int kStartTime = 1068;
inline constexpr int kSubject = 1071;
inline constexpr int kKind = 1072;
inline constexpr int kEndDate = 1073;
inline constexpr int kEndTime = 1074;
inline constexpr int kNotes = 1076;
inline constexpr int kDelete = 1077;
inline constexpr int kRecord = 1107;
}  // namespace detail_id

class CEventDetailDlg : public QDialog {
  Q_OBJECT

 public:
  // `record` without "~"; `messages` shows the validation messages and the
  // delete question.
  CEventDetailDlg(const std::string& record, bool existing, bool reminder_mode, Clock clock,
                  dialogs::Messages& messages, QWidget* parent = nullptr);

  // Set once the dialog closed through Save or a confirmed Delete.
  const std::optional<EditResult>& edit_result() const { return result_; }
  // The record the dialog was opened on, byte for byte.
  const std::string& record() const { return detail_.record(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build_controls();
  void fill();
  void on_start_date();
  void on_start_time();
  void on_save();
  void on_delete();
  DateTime start() const;
  DateTime end() const;

  Clock clock_;
  dialogs::Messages& messages_;
  CEventDetail detail_;
  std::optional<EditResult> result_;
  bool captioned_ = false;

  QLineEdit* subject_ = nullptr;
  QLineEdit* kind_ = nullptr;
  QDateEdit* start_date_ = nullptr;
  QTimeEdit* start_time_ = nullptr;
  QDateEdit* end_date_ = nullptr;
  QTimeEdit* end_time_ = nullptr;
  QComboBox* reminder_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QLineEdit* opened_record_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace twcal
