/*
 * Automation dates are counted in days from 1899-12-30, with the time as a fraction; these tests
 * check both conversion directions on known values and on every second of one day. Converting back
 * rounds to the nearest second and refuses values that are not finite or lie far outside the
 * calendar.
 */
#include "tarntooutlook/core/automation_date.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using t2o::Moment;

TEST(AutomationDate, KnownValues) {
  struct Case {
    Moment moment;
    double days;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 12, 0, 0}, 2.5},
      {{1899, 12, 29, 6, 0, 0}, -1.25},  // the fraction counts forward from the day
      {{2006, 4, 15, 10, 30, 15}, 38822 + (10 * 3600 + 30 * 60 + 15) / 86400.0},
      {{2008, 2, 29, 0, 0, 0}, 39507.0},
      {{2008, 3, 1, 0, 0, 0}, 39508.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(t2o::to_automation_date(c.moment), c.days) << t2o::moment_text(c.moment);
    EXPECT_EQ(t2o::from_automation_date(c.days), c.moment) << c.days;
  }
}

TEST(AutomationDate, EverySecondOfADaySurvivesTheRoundTrip) {
  for (int s = 0; s < t2o::kSecondsPerDay; ++s) {
    const Moment m{2006, 4, 15, s / 3600, s / 60 % 60, s % 60};
    ASSERT_EQ(t2o::from_automation_date(t2o::to_automation_date(m)), m) << s;
  }
}

TEST(AutomationDate, NearlyMidnightRoundsIntoTheNextDay) {
  // Example: -1.9999999 is day -1 (1899-12-29) plus a fraction that rounds up to a full day, so it
  // gives midnight of 1899-12-30.
  EXPECT_EQ(t2o::from_automation_date(38822.9999999), (Moment{2006, 4, 16, 0, 0, 0}));
  EXPECT_EQ(t2o::from_automation_date(-1.9999999), (Moment{1899, 12, 30, 0, 0, 0}));
}

// A million million days in either direction lies outside any representable year.
TEST(AutomationDate, ValuesOutsideTheCalendarAreRefused) {
  for (double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e12, -1e12})
    EXPECT_FALSE(t2o::from_automation_date(bad)) << bad;
}

}  // namespace
