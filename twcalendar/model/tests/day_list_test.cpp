/*
 * Tests the day list built from one day's "~"-separated records. It checks that rows are sorted by
 * start time, with the later-written entry first when two share a time. It checks that damaged
 * records are dropped or shown only as far as they read. It also checks which records a row
 * selection picks and the messages that refuse an edit or delete. Rows are compared through a
 * helper that joins each row's time text and subject.
 */
#include "twcalendar/model/day_list.h"

#include <gtest/gtest.h>

#include "twcalendar/tests/store_fixture.h"

namespace twcal {
namespace {

using storetest::event;

// Joins each row's time text and subject with one space, so a whole list can be compared as a
// vector of strings.
std::vector<std::string> times(const std::vector<DayListRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.time + " " + r.subject);
  return out;
}

TEST(DayList, OrderedByTimeWithLaterEntriesFirstAtTheSameTime) {
  const std::string day =
      event("200612251300", "lunch", 0) + "~" + event("200612250000", "midnight", 0) + "~" +
      event("200612251200", "noon", 0) + "~" + event("200612250930", "first", 0) + "~" +
      event("200612250930", "second", 0) + "~";
  const auto rows = fill_day_list(day);
  EXPECT_EQ(times(rows),
            (std::vector<std::string>{"12:00 a.m. midnight", "9:30 a.m. second", "9:30 a.m. first",
                                      "12:00 p.m. noon", "1:00 p.m. lunch"}));
  // Each row must carry its record's exact bytes, which is shown by finding them in the day text
  // followed by the "~" separator.
  for (const auto& r : rows) EXPECT_TRUE(day.find(r.record + "~") != std::string::npos);
  EXPECT_EQ(rows[1].record, event("200612250930", "second", 0));
}

TEST(DayList, DamagedRecordsAreSkippedOrShownAsFarAsTheyRead) {
  const std::string day = "~~20061225 EVENT~2006122509xx EVENT\nbad~200612250800 EVENT~" +
                          std::string("200612250700 REMINDER\nt\n200612250800 60\n~") +
                          "200612251000 EVENT\nno more lines";
  const auto rows = fill_day_list(day);
  // Only two rows survive. The 08:00 event, which has no subject line, shows an empty subject. The
  // final record, which has no closing "~", still reads its subject. The empty pieces, the short
  // stamp, the "xx" stamp and the REMINDER record give no row.
  EXPECT_EQ(times(rows), (std::vector<std::string>{"8:00 a.m. ", "10:00 a.m. no more lines"}));
}

TEST(DayList, SelectedRecordsInRowOrderAndRefusals) {
  const std::vector<DayListRow> rows{{"1", "a", "A"}, {"2", "b", "B"}, {"3", "c", "C"}};
  // Indices 2 and 0 come back in row order, "A" then "C", and index 7, which is past the end, is
  // ignored.
  EXPECT_EQ(selected_records(rows, {2, 0, 7}), (std::vector<std::string>{"A", "C"}));
  // A count of 3 with none selected, and a count of 0, each give their own refusal. One selection
  // out of 3 gives none.
  EXPECT_EQ(edit_refusal(3, 0), "No Events were selected.");
  EXPECT_EQ(edit_refusal(0, 0), "There are no Events for the selected day.");
  EXPECT_FALSE(edit_refusal(3, 1));
  EXPECT_EQ(delete_refusal(0), "You must select a reminder for removal from the list");
  EXPECT_FALSE(delete_refusal(2));
}

}  // namespace
}  // namespace twcal
