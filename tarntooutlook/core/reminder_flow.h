// The reminder dialog's behaviour without its widgets: filling the form from
// the request file, the due moment, "Create Reminder" on both paths and the
// watch on the tax product's window. The dialog copies its controls into
// form() before a step and back out after it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs/prompter.h"
#include "platform/window_titles.h"
#include "tarntooutlook/core/dialog_closer.h"
#include "tarntooutlook/core/intervals.h"
#include "tarntooutlook/core/moment.h"
#include "tarntooutlook/core/outlook_operations.h"
#include "tarntooutlook/core/request.h"

namespace t2o {

// Appends one drop record to the calendar's drop file; false when it failed.
using DropWriter = std::function<bool(std::string_view record)>;
// The writer over the drop file at `path` (normally "tmp/twreminder").
DropWriter drop_file_writer(std::filesystem::path path);

// The dialog's values, one per control.
struct ReminderForm {
  std::string subject;
  std::string notes;
  ClientContact client;
  bool add_contact = false;
  IntervalChoice interval;
  Moment due;
  std::string due_text;  // the hidden control that holds the due moment
};

struct ReminderServices {
  Clock clock;
  dialogs::Prompter& prompter;
  DropWriter drop;
  OutlookOperations& outlook;
  DialogCloser& closer;
  std::filesystem::path request_file;  // normally "tmp/reminder"
};

enum class StartOutcome {
  kRunning,       // the dialog goes on with its window chrome and its timer
  kNoRequest,     // the request file could not be read; the dialog is ending
  kOutlookAbsent  // the probe failed; the user was told, the dialog is ending
};

enum class CreateOutcome {
  kNeedsSubject,  // told to enter one; the dialog stays as it was
  kNotWritten,    // the drop file refused the record; the dialog stays
  kDone           // the dialog is closing (or hidden for a proxy)
};

class ReminderFlow {
 public:
  // Sets the due moment to now, as the dialog's construction does.
  explicit ReminderFlow(ReminderServices services);

  ReminderForm& form() { return form_; }
  const ReminderForm& form() const { return form_; }
  int selector() const { return selector_; }
  // Whether the expand button shows: for every selector but 0.
  bool more_visible() const { return selector_ != 0; }
  // Records handed over in this run.
  const std::string& pending() const { return pending_; }

  // Reads the request into the form and probes Outlook when it asks for it.
  StartOutcome start();
  // A picker changed: the date of `date` and the time of day of `time`.
  void pickers_changed(const Moment& date, const Moment& time);
  CreateOutcome create_reminder();
  // Cancel, Escape and the window's close command.
  void cancel() { services_.closer.close(DialogResult::kCancel); }
  // One tick of the product watch.
  void watch_tick(platform::WindowTitleLister& lister);

 private:
  CreateOutcome to_outlook();
  CreateOutcome to_calendar();
  std::string description() const;
  void set_due(const Moment& due);

  ReminderServices services_;
  dialogs::Messages messages_;
  ReminderForm form_;
  std::string selector_text_;
  int selector_ = 0;
  std::string pending_;
};

}  // namespace t2o
