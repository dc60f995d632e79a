/*
 * Checks calendar moments, moves them by whole hours using std::chrono day arithmetic, formats
 * them as fixed-width text, and reads the local time. add_hours checks both its input and its
 * result with is_valid, so a caller gets either a valid moment or nothing.
 */
#include "tarntooutlook/core/moment.h"

#include <chrono>
#include <cstdio>

#include "dialogs/record_text.h"

namespace t2o {
namespace {

// The date is built unchecked: is_valid tests ok() afterwards, which catches days such as February
// 30.
std::chrono::year_month_day date_of(const Moment& m) {
  return std::chrono::year{m.year} / std::chrono::month{static_cast<unsigned>(m.month)} /
         std::chrono::day{static_cast<unsigned>(m.day)};
}

}  // namespace

bool is_valid(const Moment& m) {
  // The range the chrono calendar covers keeps the day arithmetic exact.
  if (m.year < -32767 || m.year > 32767 || m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31)
    return false;
  return date_of(m).ok() && m.hour >= 0 && m.hour <= 23 && m.minute >= 0 && m.minute <= 59 &&
         m.second >= 0 && m.second <= 59;
}

std::optional<Moment> add_hours(const Moment& m, int hours) {
  if (!is_valid(m)) return std::nullopt;
  using namespace std::chrono;
  const long long total = static_cast<long long>(m.hour) + hours;
  // Integer division truncates toward zero. Hour 2 moved by -5 gives total -3, so days 0 and hour
  // -3, which the branch below turns into hour 21 of the day before.
  long long days = total / 24;
  long long hour = total % 24;
  if (hour < 0) {
    hour += 24;
    --days;
  }
  // Whole days go through sys_days, so the library carries month ends, year ends and leap days.
  const year_month_day moved{sys_days{date_of(m)} + std::chrono::days{days}};
  Moment result{static_cast<int>(moved.year()),
                static_cast<int>(static_cast<unsigned>(moved.month())),
                static_cast<int>(static_cast<unsigned>(moved.day())),
                static_cast<int>(hour),
                m.minute,
                m.second};
  // The moved year can leave the accepted range, so the result is checked again.
  if (!is_valid(result)) return std::nullopt;
  return result;
}

Moment combine(const Moment& date, const Moment& time) {
  return {date.year, date.month, date.day, time.hour, time.minute, time.second};
}

std::string moment_text(const Moment& m) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day, m.hour,
                m.minute, m.second);
  return text;
}

Moment local_now() {
  // A leap second shows as :60; the pickers and Outlook know only 0-59.
  const dialogs::LocalTime now = dialogs::local_now();
  const dialogs::StampFields& t = now.minute;
  return {t.year, t.month, t.day, t.hour, t.minute, now.second};
}

}  // namespace t2o
