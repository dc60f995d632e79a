/*
 * Tests CMonthGrid, the 42-cell button grid for one month. Each case lays out a month, attaches
 * event text to some days, paints, and then checks every cell's label, caption, enabled state,
 * role and place. Leading and trailing cells show the neighbouring months' day numbers, except
 * before January 2000 and after December 2099, where they are blank and disabled. The remaining
 * tests cover which day index a month falls back to, and the colours for each cell role.
 */
#include "twcalendar/model/month_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace twcal {
namespace {

// The expected cell i of a grid: the previous month counted down before day
// 1, the next month counted up after the last day, or blank at the ends of
// the calendar.
struct MonthCase {
  int year, month;
  // The lead is the cell index of day 1.
  int lead;
  int previous_length;  // 0: no leading numbers (January 2000)
  bool trailing;        // false: no trailing numbers (December 2099)
};

// event_days are day numbers from 1, and each one gets a non-empty day text in the 31-slot list
// passed to attach_events.
void expect_grid(const MonthCase& c, const std::set<int>& event_days) {
  CMonthGrid grid;
  grid.lay_out(c.year, c.month);
  std::vector<std::string> days(31);
  for (int d : event_days) days[d - 1] = "record~";
  grid.attach_events(days);
  grid.paint();
  const int length = CMonthLayout::month_length(c.year, c.month);
  ASSERT_EQ(grid.lead(), c.lead);
  for (int i = 0; i < kGridCells; ++i) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " cell " << i);
    const GridCell& cell = grid.cell(i);
    // This maps cell i to a day number: in October 2006 the lead is 7, so cell 0 is day -6 and
    // cell 7 is day 1.
    const int day = i - c.lead + 1;
    if (day >= 1 && day <= length) {
      EXPECT_EQ(cell.label, std::to_string(day));
      EXPECT_EQ(cell.caption, cell.label);
      EXPECT_TRUE(cell.enabled);
      EXPECT_EQ(cell.role, event_days.count(day) ? CellRole::kEventDay : CellRole::kDay);
      EXPECT_EQ(cell.events.empty(), !event_days.count(day));
      // Rows and columns are i / 7 and i % 7, seven to a row.
      EXPECT_EQ(grid.place_of(i / 7, i % 7), CellPlace::kInside);
      continue;
    }
    EXPECT_TRUE(cell.label.empty());
    EXPECT_TRUE(cell.events.empty());
    const bool before = day < 1;
    const bool numbered = before ? c.previous_length > 0 : c.trailing;
    if (!numbered) {
      EXPECT_EQ(cell.caption, "");
      EXPECT_FALSE(cell.enabled);
      EXPECT_EQ(cell.role, CellRole::kBlank);
      continue;
    }
    // Leading captions count back from the previous month's length, so 30 + (-6) gives September
    // 24. Trailing captions restart at 1 after the last day.
    EXPECT_EQ(cell.caption, std::to_string(before ? c.previous_length + day : day - length));
    EXPECT_TRUE(cell.enabled);
    EXPECT_EQ(cell.role, CellRole::kOtherMonth);
    EXPECT_EQ(grid.place_of(i / 7, i % 7), before ? CellPlace::kLeading : CellPlace::kTrailing);
  }
  EXPECT_EQ(grid.last_leading().has_value(), c.previous_length > 0);
  EXPECT_EQ(grid.first_trailing().has_value(), c.trailing);
}

TEST(MonthGrid, CellsOfTypicalAndBoundaryMonths) {
  // A Sunday or Monday start pushes day 1 into the second row (lead 7 or 8), so there is always a
  // full leading row.
  const MonthCase cases[] = {
      {2006, 10, 7, 30, true},   // Sunday start: row 0 is September 24-30
      {2007, 1, 8, 31, true},    // Monday start: December 24-31, the 31st at row 1 column 0
      {2008, 2, 5, 31, true},    // 29 days
      {2006, 8, 2, 31, true},    // Tuesday start
      {2000, 1, 6, 0, true},     // nothing before January 2000
      {2099, 12, 2, 30, false},  // nothing after December 2099
      {2000, 3, 3, 29, true},    // the leap February of 2000 before it
  };
  for (const auto& c : cases) expect_grid(c, {1, 15, 29});
}

TEST(MonthGrid, RowsOfOctober2006AndJanuary2007) {
  CMonthGrid october;
  october.lay_out(2006, 10);
  october.paint();
  EXPECT_EQ(october.cell(0).caption, "24");
  EXPECT_EQ(october.cell(6).caption, "30");
  EXPECT_EQ(october.cell(7).caption, "1");
  // last_leading is the index of the last leading cell, 6 for October 2006.
  EXPECT_EQ(*october.last_leading(), 6);

  CMonthGrid january;
  january.lay_out(2007, 1);
  january.paint();
  EXPECT_EQ(january.cell(0).caption, "24");
  EXPECT_EQ(january.cell(7).caption, "31");
  EXPECT_EQ(january.cell(8).caption, "1");
  // January 2007 has lead 8, so the cell at row 1 column 0 is December 31, still leading.
  EXPECT_EQ(january.place_of(1, 0), CellPlace::kLeading);
  EXPECT_EQ(january.place_of(1, 1), CellPlace::kInside);
}

// Indices count from 0. In April, index 30 (the 31st) clamps to 29, the 30th. February clamps to
// 27 in 2007 and to 28 in leap 2008.
TEST(MonthGrid, DayIndexFallsBackToTheLastDayOfTheMonth) {
  CMonthGrid grid;
  grid.lay_out(2006, 4);
  EXPECT_EQ(grid.clamp_day_index(30), 29);
  EXPECT_EQ(grid.clamp_day_index(29), 29);
  grid.lay_out(2007, 2);
  EXPECT_EQ(grid.clamp_day_index(30), 27);
  grid.lay_out(2008, 2);
  EXPECT_EQ(grid.clamp_day_index(30), 28);
}

TEST(MonthGrid, ColoursOfEachRole) {
  CalendarColors c;
  // One palette colour is set so the test can see that active text comes from the palette.
  c.day_text_active = {1, 2, 3};
  EXPECT_EQ(cell_colors(CellRole::kDay, c),
            (ButtonColors{c.default_day_inactive, c.day_text_inactive, c.default_day_active,
                          c.day_text_active}));
  EXPECT_EQ(cell_colors(CellRole::kEventDay, c),
            (ButtonColors{c.event_day_inactive, c.day_text_inactive, c.event_day_active,
                          c.day_text_active}));
  EXPECT_EQ(cell_colors(CellRole::kSelectedDay, c),
            (ButtonColors{c.selected_day_inactive, c.day_text_inactive, c.selected_day_active,
                          c.day_text_active}));
  // Other-month cells ignore the palette and use fixed greys for both states.
  const Rgb grey_text{150, 150, 150}, grey_back{230, 230, 230};
  EXPECT_EQ(cell_colors(CellRole::kOtherMonth, c),
            (ButtonColors{grey_back, grey_text, grey_back, grey_text}));
}

}  // namespace
}  // namespace twcal
