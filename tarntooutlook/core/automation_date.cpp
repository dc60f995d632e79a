/*
 * Converts between Moments and automation dates through std::chrono day counts from 30 December
 * 1899, mirroring the fraction for days before that date.
 */
#include "tarntooutlook/core/automation_date.h"

#include <chrono>
#include <cmath>

namespace t2o {
namespace {

using std::chrono::sys_days;

constexpr sys_days kEpoch{std::chrono::year{1899} / 12 / 30};
// Years 100 to 9999, the range automation dates are defined for.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

double to_automation_date(const Moment& m) {
  const sys_days date{std::chrono::year{m.year} /
                      std::chrono::month{static_cast<unsigned>(m.month)} /
                      std::chrono::day{static_cast<unsigned>(m.day)}};
  const double days = static_cast<double>((date - kEpoch).count());
  const double fraction =
      static_cast<double>(m.hour * 3600 + m.minute * 60 + m.second) / kSecondsPerDay;
  // Before the epoch the fraction is subtracted: 29 December 1899 06:00 is days -1 and fraction
  // 0.25, giving -1.25.
  return days >= 0 ? days + fraction : days - fraction;
}

std::optional<Moment> from_automation_date(double date) {
  // This is a coarse filter reaching one day past each end, which keeps the day count small for
  // chrono; the year test below settles the exact range.
  if (!std::isfinite(date) || date < kFirstDay - 1 || date > kLastDay + 1) return std::nullopt;
  long long days = static_cast<long long>(std::trunc(date));
  // trunc moves toward zero, so -1.25 gives days -1 and 0.25 of a day, which is 21600 seconds, or
  // 06:00.
  long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    // Rounded up to midnight: that is the start of the following day.
    seconds -= kSecondsPerDay;
    ++days;
  }
  const std::chrono::year_month_day ymd{kEpoch + std::chrono::days{days}};
  Moment m{static_cast<int>(ymd.year()),
           static_cast<int>(static_cast<unsigned>(ymd.month())),
           static_cast<int>(static_cast<unsigned>(ymd.day())),
           static_cast<int>(seconds / 3600),
           static_cast<int>(seconds / 60 % 60),
           static_cast<int>(seconds % 60)};
  if (m.year < 100 || m.year > 9999) return std::nullopt;
  return m;
}

}  // namespace t2o
