/*
 * Works out where a month's days sit in the six-by-seven grid, from a compile-time table of each
 * year's first weekday.
 */
#include "twcalendar/model/month_layout.h"

namespace twcal {
namespace {

constexpr int kYears = kLastYear - kFirstYear + 1;
constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 1 January 2000 was a Saturday; every later year starts one weekday on, two
// after a leap year.
constexpr std::array<int, kYears> make_first_weekdays() {
  std::array<int, kYears> table{};
  int weekday = 6;
  for (int i = 0; i < kYears; ++i) {
    table[i] = weekday;
    // 365 days move the weekday on by one and 366 by two; divisibility by 4 is the leap rule
    // across 2000-2099.
    weekday = (weekday + ((kFirstYear + i) % 4 == 0 ? 366 : 365)) % 7;
  }
  return table;
}
constexpr std::array<int, kYears> kFirstWeekdays = make_first_weekdays();
static_assert(kFirstWeekdays[0] == 6 && kFirstWeekdays[1] == 1 && kFirstWeekdays[6] == 0);

}  // namespace

int CMonthLayout::first_weekday_of_year(int year) { return kFirstWeekdays[year - kFirstYear]; }

int CMonthLayout::month_length(int year, int month) {
  return month == 2 && year % 4 == 0 ? 29 : kLengths[month - 1];
}

int CMonthLayout::first_weekday(int year, int month) {
  int days = first_weekday_of_year(year);
  for (int m = 1; m < month; ++m) days += month_length(year, m);
  // Example: 2006 starts on Sunday (0) and January to November hold 334 days, so 1 December 2006
  // is 334 % 7 = 5, a Friday.
  return days % 7;
}

int CMonthLayout::lay_out(int year, int month, GridLabels& labels) {
  const int first = first_weekday(year, month);
  // A Sunday or Monday start (0 or 1) moves day 1 to cell 7 or 8.
  const int lead = first <= 1 ? first + 7 : first;
  const int length = month_length(year, month);
  for (auto& label : labels) label.clear();
  for (int day = 1; day <= length; ++day) labels[lead + day - 1] = std::to_string(day);
  return lead;
}

}  // namespace twcal
