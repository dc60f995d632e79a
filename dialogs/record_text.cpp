/*
 * Makes user text safe to put into a record, formats stamps, assembles the four-line record and
 * reads the local clock. build_record passes the subject and the notes through record_safe_text,
 * whose tag check looks back from each TAB for digits and then the prefix. is_single_record is the
 * check that appending to the drop file applies before it writes anything.
 */
#include "dialogs/record_text.h"

#include <cstdio>
#include <ctime>

#include "platform/ascii.h"

namespace dialogs {
namespace {

// True when the TAB at `tab` ends "dt" followed by at least four digits.
bool tab_ends_tag(std::string_view text, std::size_t tab) {
  // For "xdt00012" followed by a TAB at index 8, digits_begin stops at 3: that gives five digits,
  // and "dt" at index 1 matches the prefix.
  std::size_t digits_begin = tab;
  while (digits_begin > 0 && platform::is_digit(text[digits_begin - 1])) --digits_begin;
  if (tab - digits_begin < kYearFileTagDigits || digits_begin < kYearFileTagPrefix.size())
    return false;
  return text.substr(digits_begin - kYearFileTagPrefix.size(), kYearFileTagPrefix.size()) ==
         kYearFileTagPrefix;
}

}  // namespace

std::string record_safe_text(std::string_view text, RecordField field) {
  std::string safe(text);
  for (std::size_t i = 0; i < safe.size(); ++i) {
    char& c = safe[i];
    if (c == kRecordSeparator) {
      c = kSeparatorStandIn;
    } else if (c == kYearFileTagEnd && tab_ends_tag(safe, i)) {
      c = ' ';
    } else if (field == RecordField::kSubject && (c == '\r' || c == '\n')) {
      c = ' ';
    }
  }
  return safe;
}

std::string format_stamp(const StampFields& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

std::string build_record(const RecordLines& lines) {
  std::string record = format_stamp(lines.start);
  record += ' ';
  record += lines.kind;
  record += '\n';
  record += record_safe_text(lines.subject, RecordField::kSubject);
  record += '\n';
  record += format_stamp(lines.end);
  record += ' ';
  record += std::to_string(lines.lead_minutes);
  record += '\n';
  record += record_safe_text(lines.notes, RecordField::kNotes);
  return record;
}

LocalTime local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec can read 60 during a leap second; it is capped so the second stays within 0 to 59.
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min},
          local.tm_sec > 59 ? 59 : local.tm_sec};
}

bool is_single_record(std::string_view record) {
  return record.size() > 1 && record.front() == kRecordSeparator &&
         record.find(kRecordSeparator, 1) == std::string_view::npos;
}

}  // namespace dialogs
