/*
 * Runs the reminder dialog's steps without widgets. start fills the form from the request file.
 * create_reminder needs a subject, then writes either a drop record for the calendar or Outlook
 * items. watch_tick cancels once the product's window title is gone. pending_ collects the records
 * written during this run.
 */
#include "tarntooutlook/core/reminder_flow.h"

#include <algorithm>
#include <utility>

#include "dialogs/drop_file.h"
#include "tarntooutlook/core/reminder_text.h"
#include "tarntooutlook/core/request.h"
#include "tarntooutlook/core/texts.h"

namespace t2o {

DropWriter drop_file_writer(std::filesystem::path path) {
  // The path is moved into the lambda, so the writer keeps its own path whatever becomes of the
  // argument.
  return [path = std::move(path)](std::string_view record) {
    return dialogs::append_drop_record(path, record);
  };
}

ReminderFlow::ReminderFlow(ReminderServices services)
    : services_(std::move(services)),
      messages_(services_.prompter, std::string(kAppName), /*to_foreground=*/true) {
  // The due moment starts at the clock's now, and set_due keeps due_text in step with it.
  set_due(services_.clock());
}

void ReminderFlow::set_due(const Moment& due) {
  form_.due = due;
  form_.due_text = moment_text(due);
}

StartOutcome ReminderFlow::start() {
  const std::optional<Request> request = read_request(services_.request_file);
  if (!request) {
    // A request that cannot be read closes the dialog as cancelled before any field is filled.
    services_.closer.close(DialogResult::kCancel);
    return StartOutcome::kNoRequest;
  }
  selector_text_ = request->selector;
  selector_ = selector_value(selector_text_);
  form_.client = request->client;
  // The list is put back on its start entry, "3 Days", whatever the form held before.
  form_.interval.select(kStartInterval);
  if (probes_outlook(selector_) && !services_.outlook.probe()) return StartOutcome::kOutlookAbsent;
  return StartOutcome::kRunning;
}

void ReminderFlow::pickers_changed(const Moment& date, const Moment& time) {
  set_due(combine(date, time));
}

CreateOutcome ReminderFlow::create_reminder() {
  if (form_.subject.empty()) {
    messages_.tell(kEnterSubject);
    return CreateOutcome::kNeedsSubject;
  }
  // Only selector 0 writes a drop record. Any other value, including INT_MAX from an overlong
  // number, goes to Outlook.
  const CreateOutcome outcome = goes_to_calendar(selector_) ? to_calendar() : to_outlook();
  if (outcome == CreateOutcome::kDone) services_.closer.close(DialogResult::kOk);
  return outcome;
}

// The appointment's body and the drop record's description alike.
std::string ReminderFlow::description() const {
  const ClientContact& c = form_.client;
  return reminder_description(form_.notes, c.name, c.home_phone, c.email);
}

CreateOutcome ReminderFlow::to_outlook() {
  const ClientContact& c = form_.client;
  const int appointment = services_.outlook.create_appointment(
      {form_.due, form_.interval.minutes(), form_.subject, description()});
  int contact = 0;
  if (form_.add_contact)
    contact =
        services_.outlook.create_contact({form_.add_contact, c.name, c.street, c.city, c.state,
                                          c.zip, c.home_phone, c.business_phone, c.email});
  if (appointment == 1) messages_.tell(kOutlookCalendarDone);
  if (contact == 1) messages_.tell(kOutlookContactsDone);
  // kDone is returned even when neither item was saved, because the Outlook operations tell the
  // user themselves.
  return CreateOutcome::kDone;
}

CreateOutcome ReminderFlow::to_calendar() {
  const std::optional<std::string> record =
      event_record({form_.due, form_.subject, form_.interval.minutes(), description()});
  // Only the new record is appended: the drop file keeps what the calendar
  // has not taken yet, so writing the whole pending text would double it.
  if (!record || !services_.drop(*record)) {
    messages_.tell(kDropWriteFailed);
    return CreateOutcome::kNotWritten;
  }
  // pending_ grows only after the writer succeeded, so it holds just what reached the drop file.
  pending_ += *record;
  messages_.tell(kTarnCalendarDone);
  return CreateOutcome::kDone;
}

void ReminderFlow::watch_tick(platform::WindowTitleLister& lister) {
  const auto titles = lister.top_level_titles();
  if (!titles) return;  // the desktop cannot be asked: the product may well be there
  // The title must match exactly. Any readable list without it cancels the dialog.
  if (std::find(titles->begin(), titles->end(), kProductWindowTitle) == titles->end()) cancel();
}

}  // namespace t2o
