/*
 * Reads one record into the dialog's fields, keeps the end in step when the start changes, and
 * builds the EditResult for Save or Delete. The constructor reads the record once into `opened_`
 * and works out the old reminder time. The start-change methods and reminder_picked set flags that
 * save copies into the result, for existing events only. fill_old puts the opened record and its
 * twin into every result, so the store can find what to replace or remove.
 */
#include "twcalendar/model/event_detail.h"

#include <cstdio>

#include "twcalendar/store/event_record.h"
#include "twcalendar/store/lead_times.h"
#include "twcalendar/store/year_store.h"

namespace twcal {
namespace {

// When the start time changes, the end time moves to 15 minutes after it.
constexpr int kLinkedEndMinutes = 15;

// The `n`th line of `record` (0-based) without its LF; empty past the end.
std::string_view line_of(std::string_view record, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t lf = record.find('\n', at);
    if (lf == std::string_view::npos) return {};
    at = lf + 1;
  }
  // On the last line, find returns npos. The length then comes out far too large, and substr stops
  // at the end of the record.
  return record.substr(at, record.find('\n', at) - at);
}

// Where the text after the `n`th LF begins; npos when there are fewer.
std::size_t after_lf(std::string_view record, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t lf = record.find('\n', at);
    if (lf == std::string_view::npos) return std::string_view::npos;
    at = lf + 1;
  }
  // For n = 0 this is 0, the start of the record.
  return at;
}

std::string shown_subject(std::string_view record) {
  const std::string_view subject = line_of(record, 1);
  // The new-event placeholder shows as an empty subject.
  return subject == kPlaceholderSubject ? std::string() : std::string(subject);
}

// Trims blanks only, not tabs or line ends.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string detail_caption(const DateTime& start, std::string_view subject) {
  const bool pm = start.hour >= 12;
  int hour = start.hour % 12;
  // Hour 0 shows as 12 AM and hour 12 as 12 PM; 14 gives 2 PM.
  if (hour == 0) hour = 12;
  char text[64];
  // 2006-12-25 14:05 gives "   12/25/2006 2:05 PM - ".
  std::snprintf(text, sizeof text, "   %d/%02d/%d %d:%02d %s - ", start.month, start.day,
                start.year, hour, start.minute, pm ? "PM" : "AM");
  return text + std::string(subject);
}

DetailFields read_fields(std::string_view record, const DateTime& now) {
  DetailFields f;
  f.start = record_stamp(record).value_or(now);
  const std::size_t first_lf = record.find('\n');
  // The kind runs from kKindLetterOffset to the first LF, or to the end when there is no LF. It
  // stays empty when the LF comes at or before that offset.
  if (record.size() > kKindLetterOffset && first_lf != std::string_view::npos &&
      first_lf > kKindLetterOffset)
    f.kind = record.substr(kKindLetterOffset, first_lf - kKindLetterOffset);
  else if (first_lf == std::string_view::npos && record.size() > kKindLetterOffset)
    f.kind = record.substr(kKindLetterOffset);
  f.subject = shown_subject(record);
  const std::size_t end_at = after_lf(record, 2);
  f.end = end_at == std::string_view::npos ? now : parse_stamp(record.substr(end_at)).value_or(now);
  f.stored_lead = lead_minutes(record);
  // This is empty when the stored lead time is not one of the list's values.
  f.lead_row = lead_time_index(f.stored_lead);
  const std::size_t notes_at = after_lf(record, 3);
  // The notes keep their final LF.
  if (notes_at != std::string_view::npos) f.notes = record.substr(notes_at);
  return f;
}

std::string record_caption(std::string_view record, const DateTime& now) {
  return detail_caption(record_stamp(record).value_or(now), shown_subject(record));
}

std::optional<std::size_t> lead_row_of_text(std::string_view text) {
  text = trimmed(text);
  for (std::size_t i = 0; i < kLeadTimes.size(); ++i)
    if (trimmed(kLeadTimes[i].label) == text) return i;
  return std::nullopt;
}

CEventDetail::CEventDetail(std::string record, bool existing, bool reminder_mode,
                           const DateTime& now)
    : record_(std::move(record)),
      existing_(existing),
      reminder_mode_(reminder_mode),
      opened_(read_fields(record_, now)) {
  // The reminder time the record was stored under is the start minus the stored lead. When that
  // falls outside the stamp range, the start is used instead. fill_old uses it to find the old
  // twin.
  old_reminder_ = add_minutes(opened_.start, -opened_.stored_lead).value_or(opened_.start);
}

std::string_view CEventDetail::save_caption() const {
  return reminder_mode_ ? kUpdateCaption : kSaveCaption;
}
std::string_view CEventDetail::cancel_caption() const {
  return reminder_mode_ ? kSnoozeCaption : kCancelCaption;
}

DateTime CEventDetail::start_date_changed(const DateTime& start, const DateTime& end) {
  // Only the flag is kept here. The dialog shows the returned end.
  start_changed_ = true;
  // The end takes the new start date but keeps its own time of day.
  return {start.year, start.month, start.day, end.hour, end.minute};
}

DateTime CEventDetail::start_time_changed(const DateTime& start, const DateTime& end) {
  start_changed_ = true;
  // Only the time of day moves: 23:50 gives 00:05 on the same end date.
  const int minutes = (start.hour * 60 + start.minute + kLinkedEndMinutes) % (24 * 60);
  return {end.year, end.month, end.day, minutes / 60, minutes % 60};
}

long long CEventDetail::lead_of(const Input& input) const {
  // With no row, or an index past the list, the stored lead time is kept.
  if (input.lead_row && *input.lead_row < kLeadTimes.size())
    return kLeadTimes[*input.lead_row].minutes;
  return opened_.stored_lead;
}

std::string CEventDetail::build_record(const Input& input) const {
  std::string notes;
  notes.reserve(input.notes.size() + 1);
  for (std::size_t i = 0; i < input.notes.size(); ++i) {
    // A CR LF pair becomes a lone LF. A CR with no LF after it is kept.
    if (input.notes[i] == '\r' && i + 1 < input.notes.size() && input.notes[i + 1] == '\n')
      continue;
    notes += input.notes[i];
  }
  // The notes always end in LF; empty notes become a single LF.
  if (notes.empty() || notes.back() != '\n') notes += '\n';
  // The kind comes from the opened record unchanged.
  return dialogs::build_record({stamp_fields(input.start), opened_.kind, input.subject,
                                stamp_fields(input.end), lead_of(input), notes});
}

void CEventDetail::fill_old(EditResult& result) const {
  result.existing_record = existing_;
  result.old_record = kRecordSeparator + record_;
  // The old twin is built from the opened record and its old reminder time.
  result.old_twin = edit_twin(result.old_record, old_reminder_);
}

DetailOutcome CEventDetail::save(const Input& input, const DateTime& now) const {
  // Each press builds its result afresh: a refused Save leaves nothing behind
  // for a later Delete to trip over.
  EditResult result;
  fill_old(result);
  result.save_requested = true;
  result.lead_time = lead_of(input);
  // This is empty when the reminder would fall before the first stamp year.
  const auto reminder = add_minutes(input.start, -result.lead_time);
  result.new_record = kRecordSeparator + build_record(input);
  result.new_twin = edit_twin(result.new_record, reminder.value_or(input.start));
  if (existing_) {
    // For a new event both flags stay false, whatever the user touched.
    result.start_changed = start_changed_;
    result.reminder_changed = reminder_changed_;
  }
  // A reminder time before the first stamp year is long past as well.
  if (result.lead_time != 0 && (!reminder || *reminder < now)) return {kReminderPassed, {}};
  if (input.subject.empty()) return {kSubjectMissing, {}};
  return {{}, std::move(result)};
}

EditResult CEventDetail::remove() const {
  EditResult result;
  fill_old(result);
  result.delete_requested = true;
  // Delete reports the stored lead time, not a row picked in the dialog.
  result.lead_time = opened_.stored_lead;
  return result;
}

}  // namespace twcal
