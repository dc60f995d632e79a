// The reminder lead times the dialog offers, in list order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace t2o {

struct Interval {
  std::string_view label;
  int minutes;
};

inline constexpr std::array<Interval, 12> kIntervals{{
    {"30 Minutes", 30},
    {"1 Hour", 60},
    {"2 Hours", 120},
    {"12 Hours", 720},
    {"1 Day", 1440},
    {"2 Days", 2880},
    {"3 Days", 4320},
    {"7 Days", 10080},
    {"10 Days", 14400},
    {"2 Weeks", 20160},
    {"3 Weeks", 30240},
    {"4 Weeks", 40320},
}};

// "3 Days", selected when the dialog starts.
inline constexpr std::size_t kStartInterval = 6;

// The entry that typed text names: equal to its label when case and the
// blanks around the text are ignored. Empty when none is.
std::optional<std::size_t> interval_named(std::string_view text);

// The list's selection. Typed text that names an entry selects it; any other
// text leaves the last selected entry in force, so the lead time is always
// one of the list's.
class IntervalChoice {
 public:
  std::size_t position() const { return position_; }
  int minutes() const { return kIntervals[position_].minutes; }

  // Out-of-range positions are ignored.
  void select(std::size_t position) {
    if (position < kIntervals.size()) position_ = position;
  }
  void typed(std::string_view text) {
    if (auto named = interval_named(text)) position_ = *named;
  }

 private:
  std::size_t position_ = kStartInterval;
};

}  // namespace t2o
