/*
 * Formats the texts the main window shows (clock times, today's label, a day's caption), reads a
 * time text back as a sortable number, and builds the record a new event starts from and the help
 * file's location. time_text and time_text_value round-trip: time_text(13, "30") gives "1:30
 * p.m.", which reads back as 1330.
 */
#include "twcalendar/model/texts.h"

#include <cstdio>

namespace twcal {
namespace {

// Reads only the leading digits: "12" of "12:05" gives 12, and empty text or text starting with a
// non-digit gives 0.
int digits_value(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Hour 0 shows as 12, hours 13 to 23 as 1 to 11, and 12 stays 12.
int twelve_hour(int hour) { return hour == 0 ? 12 : hour > 12 ? hour - 12 : hour; }

}  // namespace

std::string time_text(int hour, std::string_view minutes) {
  return std::to_string(twelve_hour(hour)) + ":" + std::string(minutes) +
         (hour < 12 ? " a.m." : " p.m.");
}

int time_text_value(std::string_view text) {
  const std::size_t colon = text.find(':');
  int hour = digits_value(text.substr(0, colon));
  // Without an "a" the hour moves 12 on; then 12 a.m. becomes 0 and 12 p.m. (24 by now) becomes
  // 12.
  if (text.find('a') == std::string_view::npos) hour += 12;
  if (hour % 12 == 0) hour -= 12;
  const int minutes = colon == std::string_view::npos ? 0 : digits_value(text.substr(colon + 1, 2));
  return hour * 100 + minutes;
}

std::string today_label(const DateTime& now) {
  char tail[64];
  std::snprintf(tail, sizeof tail, " %d, %d - %d:%02d %s", now.day, now.year, twelve_hour(now.hour),
                now.minute, now.hour >= 12 ? "PM" : "AM");
  return "Today:  " + std::string(kMonthNames[now.month - 1]) + tail;
}

std::string events_caption(int year, int month, int day) {
  char tail[32];
  std::snprintf(tail, sizeof tail, " %d, %d", day, year);
  return " Events for " + std::string(kMonthNames[month - 1]) + tail;
}

std::string new_event_template(int year, int month, int day, const DateTime& now) {
  const DateTime start{year, month, day, now.hour, 0};
  // If the end cannot be computed, the event ends at its start.
  const DateTime end = add_minutes(start, 60).value_or(start);
  char text[160];
  std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d %s\n%s\n%d%02d%02d%02d%02d %d\n%s\n",
                start.year, start.month, start.day, start.hour, start.minute, "EVENT",
                "Enter Subject", end.year, end.month, end.day, end.hour, end.minute, 0,
                "Enter Notes");
  return text;
}

HelpFile help_file(const std::string& working_dir) {
  std::string dir = working_dir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += "1040/help";
  return {dir + "/Handbook_13.chm", dir};
}

}  // namespace twcal
