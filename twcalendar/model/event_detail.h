// The event detail dialog without its widgets: one record read into the
// values the dialog shows, the links between its fields, and the edit result
// built when the user saves or deletes.
//
// The dialog's widgets hold the user's input; on every change they tell this
// model, and on Save they hand the whole field state back in. Subject and
// notes are kept in the model as the record carries them (LF line ends);
// the widgets convert to and from the locale's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "twcalendar/store/edit_result.h"
#include "twcalendar/store/stamp.h"

namespace twcal {

inline constexpr std::string_view kDetailTitle = "TWCalendar - Event Detail";
inline constexpr std::string_view kPlaceholderSubject = "Enter Subject";
inline constexpr std::string_view kSaveCaption = "Save";
inline constexpr std::string_view kUpdateCaption = "Update";
inline constexpr std::string_view kCancelCaption = "Cancel";
inline constexpr std::string_view kSnoozeCaption = "Snooze";
inline constexpr std::string_view kDeleteCaption = "Delete";
inline constexpr std::string_view kReminderPassed =
    "Reminder date has already passed. Select a different Reminder time";
inline constexpr std::string_view kSubjectMissing = "Enter a Subject name";
inline constexpr std::string_view kConfirmEventDelete =
    "Are you sure you want to delete the event and reminder?\nNote: To delete the reminder only, "
    "select NONE in the Reminder minutes box and click Save";

// The caption of a dialog on an event starting at `start` named `subject`:
// "   12/25/2006 2:05 PM - Dentist".
std::string detail_caption(const DateTime& start, std::string_view subject);

// What the dialog shows for a record, read as it opens.
struct DetailFields {
  DateTime start;                       // the record's start; `now` when the stamp cannot be read
  DateTime end;                         // likewise for the end stamp
  std::string kind;                     // line 1 after the stamp's blank, kept for the new record
  std::string subject;                  // line 2; empty for the new-event placeholder
  long long stored_lead = 0;            // the record's lead time in minutes
  std::optional<std::size_t> lead_row;  // its row of the lead-time list, if any
  std::string notes;                    // everything after line 3, LF line ends
};
DetailFields read_fields(std::string_view record, const DateTime& now);

// The caption a dialog on `record` gets: the identity by which an open
// dialog on the same record is found again.
std::string record_caption(std::string_view record, const DateTime& now);

// The row of the lead-time list whose label is `text` (blanks around it do
// not count); empty when none is.
std::optional<std::size_t> lead_row_of_text(std::string_view text);

// What Save or Delete leads to: a message to show (the dialog stays open),
// or a result to close with.
struct DetailOutcome {
  std::string_view message;
  std::optional<EditResult> result;
};

class CEventDetail {
 public:
  // `record` without "~", byte for byte as stored (or the Add template).
  CEventDetail(std::string record, bool existing, bool reminder_mode, const DateTime& now);

  const std::string& record() const { return record_; }
  const DetailFields& fields() const { return opened_; }
  bool existing() const { return existing_; }
  bool reminder_mode() const { return reminder_mode_; }
  bool delete_enabled() const { return existing_; }
  std::string_view save_caption() const;
  std::string_view cancel_caption() const;
  std::string caption() const { return detail_caption(opened_.start, opened_.subject); }

  // The user changed a field. Each returns the linked value the dialog must
  // now show; end, subject and notes changes need no call.
  DateTime start_date_changed(const DateTime& start, const DateTime& end);
  DateTime start_time_changed(const DateTime& start, const DateTime& end);
  void reminder_picked() { reminder_changed_ = true; }

  bool start_changed() const { return start_changed_; }
  bool reminder_changed() const { return reminder_changed_; }

  // The field state when the user pressed Save (or Update).
  struct Input {
    DateTime start;
    DateTime end;
    std::string subject;
    std::optional<std::size_t> lead_row;  // none: keep the stored lead time
    std::string notes;                    // CR LF or LF line ends
  };
  DetailOutcome save(const Input& input, const DateTime& now) const;
  // The user confirmed Delete.
  EditResult remove() const;

  // The record Save writes for `input`.
  std::string build_record(const Input& input) const;

 private:
  long long lead_of(const Input& input) const;
  void fill_old(EditResult& result) const;

  std::string record_;
  bool existing_;
  bool reminder_mode_;
  DetailFields opened_;
  DateTime old_reminder_;
  bool start_changed_ = false;
  bool reminder_changed_ = false;
};

}  // namespace twcal
