/*
 * Splits a day's "~"-separated event text into records and makes a time-ordered list row for each
 * timed record that is not a reminder. It also maps selected rows back to their records for Edit
 * and Delete, and picks the message shown when nothing is selected.
 */
#include "twcalendar/model/day_list.h"

#include <algorithm>

#include "twcalendar/model/texts.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_store.h"

namespace twcal {
namespace {

// Characters 8-11 of a record: the start's hour and minutes.
constexpr std::size_t kHourOffset = 8;
constexpr std::size_t kMinuteOffset = 10;

// Checks the length first, so a short record fails the test instead of being read past its end.
bool two_digits_at(std::string_view text, std::size_t at) {
  return text.size() >= at + 2 && text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' &&
         text[at + 1] <= '9';
}

// Returns the text between the first and second LF, or everything after the first LF when there is
// no second one, or empty when there is no LF at all.
std::string_view line_two(std::string_view record) {
  const std::size_t first = record.find('\n');
  if (first == std::string_view::npos) return {};
  const std::size_t second = record.find('\n', first + 1);
  return record.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

}  // namespace

std::vector<DayListRow> fill_day_list(std::string_view day_events) {
  std::vector<DayListRow> rows;
  std::size_t begin = 0;
  while (begin < day_events.size()) {
    // The last record runs to the end of the text. Once `end` is the text's size, `begin` moves
    // past it and the loop stops.
    std::size_t end = day_events.find(kRecordSeparator, begin);
    if (end == std::string_view::npos) end = day_events.size();
    const std::string_view record = day_events.substr(begin, end - begin);
    begin = end + 1;
    // Records with the reminder kind letter are left out.
    if (kind_letter(record) == kReminderLetter) continue;
    if (!two_digits_at(record, kHourOffset) || !two_digits_at(record, kMinuteOffset)) continue;
    const int hour = (record[kHourOffset] - '0') * 10 + (record[kHourOffset + 1] - '0');
    // Only the hour gets a range check. Any two minute digits pass.
    if (hour > 23) continue;
    DayListRow row{time_text(hour, record.substr(kMinuteOffset, 2)), std::string(line_two(record)),
                   std::string(record)};
    const int value = time_text_value(row.time);
    // The new row goes before the first row at the same time or later. So two 9:00 records are
    // listed in the reverse of their store order.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const DayListRow& existing) {
      return time_text_value(existing.time) >= value;
    });
    rows.insert(at, std::move(row));
  }
  return rows;
}

std::vector<std::string> selected_records(const std::vector<DayListRow>& rows,
                                          std::vector<int> selected) {
  // Sorting gives row order whatever order the widget reports the selection in. A duplicated index
  // yields its record twice.
  std::sort(selected.begin(), selected.end());
  std::vector<std::string> records;
  for (int index : selected)
    if (index >= 0 && static_cast<std::size_t>(index) < rows.size())
      records.push_back(rows[static_cast<std::size_t>(index)].record);
  return records;
}

std::optional<std::string_view> edit_refusal(std::size_t rows, std::size_t selected) {
  if (selected > 0) return std::nullopt;
  // Tells an empty day apart from a day where the user has not selected a row.
  return rows > 0 ? kNoEventsSelected : kNoEventsForDay;
}

std::optional<std::string_view> delete_refusal(std::size_t selected) {
  if (selected > 0) return std::nullopt;
  // Delete has one message, whether or not the day has rows.
  return kSelectForRemoval;
}

}  // namespace twcal
