// Where the days of a month fall in a grid of six weeks by seven days
// (Sunday first), for the years the calendar offers.
#pragma once

#include <array>
#include <string>

namespace twcal {

inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2099;
inline constexpr int kGridRows = 6;
inline constexpr int kGridColumns = 7;
inline constexpr int kGridCells = kGridRows * kGridColumns;

using GridLabels = std::array<std::string, kGridCells>;

class CMonthLayout {
 public:
  // Weekday of 1 January (Sunday 0 ... Saturday 6); `year` in 2000-2099.
  static int first_weekday_of_year(int year);
  // Days in `month` (1-12); February has 29 in every year divisible by 4,
  // which is exact for 2000-2099.
  static int month_length(int year, int month);
  // Weekday of the 1st of the month.
  static int first_weekday(int year, int month);

  // Labels "1" ... of the month's days at their cells, the other cells empty;
  // returns the cell of day 1. A month starting on Sunday or Monday starts in
  // the second row, so that a few days of the previous month always show.
  static int lay_out(int year, int month, GridLabels& labels);
};

}  // namespace twcal
