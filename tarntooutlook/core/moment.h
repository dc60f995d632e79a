// A local date and time to the second: the due moment of a reminder.
//
// The calendar's stamps stop at the minute, but Outlook takes the seconds the
// time picker shows, so the reminder program keeps them.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace t2o {

struct Moment {
  int year = 0;
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  auto operator<=>(const Moment&) const = default;
};

bool is_valid(const Moment& moment);

// `moment` moved by whole hours, carried across days, months and years.
// Empty when `moment` is not valid.
std::optional<Moment> add_hours(const Moment& moment, int hours);

// The date of `date` with the time of day of `time`: how the two pickers
// combine into the due moment.
Moment combine(const Moment& date, const Moment& time);

// "2006-04-15 09:30:15": the due moment as the dialog keeps it in text.
std::string moment_text(const Moment& moment);

// The current local time from the C library.
Moment local_now();
using Clock = std::function<Moment()>;

}  // namespace t2o
