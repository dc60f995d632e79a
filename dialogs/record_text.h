// An event record as both programs write it, and the user text that goes
// into one.
//
//   line 1  start stamp, blank, kind word ("EVENT" or "REMINDER")
//   line 2  subject
//   line 3  end stamp, blank, lead time in minutes ("0": no reminder)
//   line 4  and on: notes
//
// An event record is plain text inside "~"-separated year stores and drop
// files, and inside year files whose records stand behind "dt0001<TAB>" tags;
// neither the separator nor the tags are escaped. User text that contains one
// of them would split the record when it is read back, so every writer of a
// record passes its subject and notes through record_safe_text().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dialogs {

// Separates the records of a year store and of a drop file.
inline constexpr char kRecordSeparator = '~';
// What a separator in user text becomes: the nearest plain character that
// keeps the text readable and keeps its length.
inline constexpr char kSeparatorStandIn = '-';

// The tag in front of every record of a year file: "dt", the record's number
// (zero-padded to four digits, more digits from 10000 on) and a TAB.
inline constexpr std::string_view kYearFileTagPrefix = "dt";
inline constexpr std::size_t kYearFileTagDigits = 4;
inline constexpr char kYearFileTagEnd = '\t';

enum class RecordField {
  kSubject,  // line 2 of a record: exactly one line
  kNotes,    // line 4 on: any number of lines
};

// Returns `text` made safe for `field`:
//  - every "~" becomes "-";
//  - the TAB of anything that reads as a year-file tag ("dt", four or more
//    digits, TAB) becomes a blank;
//  - in a subject, CR and LF become blanks, so the subject stays line 2 and
//    the lead time stays on line 3.
std::string record_safe_text(std::string_view text, RecordField field);

inline constexpr std::string_view kKindEvent = "EVENT";
inline constexpr std::string_view kKindReminder = "REMINDER";

// A local date-time to the minute, as a stamp holds it.
struct StampFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
};
// "YYYYMMDDHHMM". The fields are written as they are: checking them is the
// caller's.
std::string format_stamp(const StampFields& time);

struct RecordLines {
  StampFields start;
  std::string_view kind;
  std::string_view subject;
  StampFields end;
  long long lead_minutes = 0;
  std::string_view notes;
};
// The record for `lines`, without a separator; subject and notes are made
// safe for a record. The notes are written as given: a final LF is the
// caller's choice.
std::string build_record(const RecordLines& lines);

// The current local time from the C library, to the second (a leap second
// reads as :59).
struct LocalTime {
  StampFields minute;
  int second = 0;
};
LocalTime local_now();

// True when `record` is exactly one record as a drop file carries it: a
// leading "~", at least one character after it, and no other "~".
bool is_single_record(std::string_view record);

}  // namespace dialogs
