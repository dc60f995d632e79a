// Dates as automation passes them: a double counting days since 30 December
// 1899 00:00, the time of day as the fraction.
//
// Before that day the whole part counts back while the fraction still counts
// forward through the day: -1.25 is 29 December 1899 06:00.
#pragma once

#include <optional>

#include "tarntooutlook/core/moment.h"

namespace t2o {

inline constexpr int kSecondsPerDay = 24 * 60 * 60;

// The automation date of a valid moment, to the second.
double to_automation_date(const Moment& moment);

// The moment an automation date stands for, rounded to the nearest second.
// Empty for values that are not finite or lie outside years 100-9999.
std::optional<Moment> from_automation_date(double date);

}  // namespace t2o
