/*
 * Checks how single record texts are read. lead_minutes reads the reminder lead from the field
 * after the stamp on the third line. twin_of derives an event's reminder twin, and event_of turns
 * the twin back into the event. Each suite is a table of named rows. PrintTo and the name lambda
 * label every instance and failure by the row's name. One last test checks lead_time_index, which
 * maps a minute count to its position among the lead times.
 */
#include "twcalendar/store/event_record.h"

#include <gtest/gtest.h>

#include <ostream>

#include "twcalendar/store/lead_times.h"

namespace {

struct LeadCase {
  const char* name;
  std::string_view record;
  long long minutes;
};
// Test names show the case by its name.
void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

class LeadMinutes : public testing::TestWithParam<LeadCase> {};

TEST_P(LeadMinutes, ReadsLineThree) {
  EXPECT_EQ(twcal::lead_minutes(GetParam().record), GetParam().minutes);
}

// Every malformed lead reads as 0: a letter O where a digit belongs, a missing field, an empty
// field, a record of only two lines, and a number too long to take.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadMinutes,
    testing::Values(LeadCase{"plain", "200612250900 EVENT\nS\n200612251000 30\nN\n", 30},
                    LeadCase{"no_notes_no_lf", "200612250900 EVENT\nS\n200612251000 1440", 1440},
                    LeadCase{"zero", "200612250900 EVENT\nS\n200612251000 0\nN\n", 0},
                    LeadCase{"not_numeric", "200612250900 EVENT\nS\n200612251000 3O\nN\n", 0},
                    LeadCase{"blank_only_on_a_later_line",
                             "200612250900 EVENT\nS\n200612251000\nN x\n", 0},
                    LeadCase{"empty_field", "200612250900 EVENT\nS\n200612251000 \nN\n", 0},
                    LeadCase{"two_lines_only", "200612250900 EVENT\nS 15\n", 0},
                    LeadCase{"overlong", "200612250900 EVENT\nS\n200612251000 99999999999\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct TwinCase {
  const char* name;
  std::string_view event;
  std::string_view twin;  // empty: none
};
// Test names show the case by its name.
void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class TwinOf : public testing::TestWithParam<TwinCase> {};

TEST_P(TwinOf, DerivesTheReminderAndBack) {
  EXPECT_EQ(twcal::twin_of(GetParam().event), GetParam().twin);
  // event_of is checked only where a twin exists, and it must rebuild the event text exactly.
  if (!GetParam().twin.empty()) {
    EXPECT_EQ(twcal::event_of(GetParam().twin), GetParam().event);
  }
}

// The twin's stamp is the event stamp minus the lead. 09:00 minus 30 gives 08:30. 00:00 on 1 March
// 2008 minus 1440 gives 29 February. 00:10 on 1 January 2007 minus 15 gives 23:55 on 31 December
// 2006. A zero lead, a damaged stamp or 30 February give no twin.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinOf,
    testing::Values(TwinCase{"thirty_minutes",
                             "200612250900 EVENT\nDentist\n200612251000 30\nBring card\n",
                             "200612250830 REMINDER\nDentist\n200612251000 30\nBring card\n"},
                    TwinCase{"leap_day", "200803010000 EVENT\nS\n200803010100 1440\n",
                             "200802290000 REMINDER\nS\n200803010100 1440\n"},
                    TwinCase{"previous_year", "200701010010 EVENT\nS\n200701010110 15\nN",
                             "200612312355 REMINDER\nS\n200701010110 15\nN"},
                    TwinCase{"no_reminder", "200612250900 EVENT\nS\n200612251000 0\n", ""},
                    TwinCase{"damaged_stamp", "2006122509x0 EVENT\nS\n200612251000 30\n", ""},
                    TwinCase{"not_a_date", "200602300900 EVENT\nS\n200612251000 30\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventOf, UnreadableTwinGivesNothing) { EXPECT_EQ(twcal::event_of("garbage"), ""); }

// 0 minutes is index 0, 40320 minutes (28 days) is index 13, and 45 minutes is not a lead time at
// all.
TEST(LeadTimes, IndexOfMinutes) {
  EXPECT_EQ(twcal::lead_time_index(0), 0u);
  EXPECT_EQ(twcal::lead_time_index(40320), 13u);
  EXPECT_EQ(twcal::lead_time_index(45), std::nullopt);
}

}  // namespace
