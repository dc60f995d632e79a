/*
 * Checks CMonthLayout's calendar arithmetic against std::chrono. Every month from kFirstYear to
 * kLastYear must agree on the weekday of its first day and on its length. It also checks how
 * lay_out writes day labels into a grid and where day 1 lands.
 */
#include "twcalendar/model/month_layout.h"

#include <gtest/gtest.h>

#include <chrono>

namespace twcal {
namespace {

using namespace std::chrono;

TEST(MonthLayout, WeekdaysAndLengthsMatchTheGregorianCalendar) {
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month_day first{year{y} / month{m} / day{1}};
      const weekday wd{sys_days{first}};
      // Weekdays are numbered as c_encoding does, from Sunday as 0.
      ASSERT_EQ(CMonthLayout::first_weekday(y, static_cast<int>(m)),
                static_cast<int>(wd.c_encoding()))
          << y << "-" << m;
      const year_month_day_last last{year{y} / month{m} / std::chrono::last};
      ASSERT_EQ(CMonthLayout::month_length(y, static_cast<int>(m)),
                static_cast<int>(static_cast<unsigned>(last.day())))
          << y << "-" << m;
    }
  }
  // 1 January falls on a Saturday in 2000, a Monday in 2001 and a Sunday in 2006.
  EXPECT_EQ(CMonthLayout::first_weekday_of_year(2000), 6);
  EXPECT_EQ(CMonthLayout::first_weekday_of_year(2001), 1);
  EXPECT_EQ(CMonthLayout::first_weekday_of_year(2006), 0);
}

// The lead equals the weekday of day 1, except that Sunday (0) and Monday (1) move a row down to 7
// and 8.
TEST(MonthLayout, SundayAndMondayStartsBeginInTheSecondRow) {
  struct Case {
    int year, month, lead;
  } cases[] = {
      {2006, 10, 7},  // Sunday
      {2007, 1, 8},   // Monday
      {2006, 8, 2},   // Tuesday
      {2000, 1, 6},   // Saturday
      {2008, 2, 5},   // Friday, 29 days
  };
  for (const auto& c : cases) {
    GridLabels labels;
    // The labels start filled with "x", so the test proves that lay_out blanks every cell outside
    // the month.
    labels.fill("x");
    ASSERT_EQ(CMonthLayout::lay_out(c.year, c.month, labels), c.lead) << c.year << "-" << c.month;
    const int length = CMonthLayout::month_length(c.year, c.month);
    for (int i = 0; i < kGridCells; ++i) {
      const int day = i - c.lead + 1;
      EXPECT_EQ(labels[i], day >= 1 && day <= length ? std::to_string(day) : "") << i;
    }
  }
}

}  // namespace
}  // namespace twcal
