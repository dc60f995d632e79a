/*
 * Drives CCalendarView over a real event store with a scripted prompter and a recording editor,
 * checking the selection, the day list, cell roles and captions, moves across months and years,
 * and the messages shown for edits and deletions.
 */
#include "twcalendar/model/calendar_view.h"

#include <gtest/gtest.h>

#include "twcalendar/model/tests/view_fixture.h"

namespace twcal {
namespace {

using dialogs::PromptAnswer;
using storetest::event;
using viewtest::RecordingEditor;

class CalendarViewTest : public storetest::StoreTest {
 protected:
  // Opens the store and the view on `shown` (y, m, d).
  void open(int year, int month, int day) {
    store_ = open_store();
    store_->load_year(year);
    view_.emplace(*store_, messages_, editor_, CalendarColors{});
    view_->painted = [this] { ++paints_; };
    // Selection takes month, year and day as indices, counted from 0 and from kFirstYear.
    view_->select({month - 1, year - kFirstYear, day - 1});
    view_->refresh();
  }
  // Cells count row by row across seven columns.
  void click_cell(int cell) { view_->day_click(cell / 7, cell % 7); }
  int cell_showing(const std::string& caption, bool other_month) const {
    for (int i = 0; i < kGridCells; ++i) {
      const auto& cell = view_->grid().cell(i);
      // A number can show both inside the month and in a grey neighbour, so the role decides which
      // cell is meant.
      if (cell.caption == caption && (cell.role == CellRole::kOtherMonth) == other_month) return i;
    }
    return -1;
  }
  std::vector<std::string> subjects() const {
    std::vector<std::string> out;
    for (const auto& r : view_->day_rows()) out.push_back(r.subject);
    return out;
  }

  dialogs::ScriptedPrompter prompter_;
  dialogs::Messages messages_{prompter_, "TWCalendar"};
  RecordingEditor editor_;
  std::unique_ptr<CEventStore> store_;
  std::optional<CCalendarView> view_;
  int paints_ = 0;
};

TEST_F(CalendarViewTest, SelectedDayShowsItsEventsAndCaption) {
  write_year(2006, {event("200612250900", "Dentist", 30), event("200612260800", "Other", 0)});
  open(2006, 12, 25);
  EXPECT_EQ(view_->caption(), " Events for December 25, 2006");
  EXPECT_EQ(subjects(), (std::vector<std::string>{"Dentist"}));
  const int cell = view_->selected_cell();
  EXPECT_EQ(view_->grid().cell(cell).caption, "25");
  EXPECT_EQ(view_->grid().cell(cell).role, CellRole::kSelectedDay);
  // 25 December 2006 sits in cell 29 because the month starts on Friday, so its neighbours are the
  // 26th, which has an event, and the 24th, which has none.
  EXPECT_EQ(view_->grid().cell(cell + 1).role, CellRole::kEventDay);
  EXPECT_EQ(view_->grid().cell(cell - 1).role, CellRole::kDay);
  EXPECT_GT(paints_, 0);

  click_cell(cell + 1);
  EXPECT_EQ(view_->selection().day_index, 25);
  EXPECT_EQ(subjects(), (std::vector<std::string>{"Other"}));
  // Once the selection moves, the 25th falls back to an event day.
  EXPECT_EQ(view_->grid().cell(cell).role, CellRole::kEventDay);
}

TEST_F(CalendarViewTest, GreyTrailingDayMovesToTheNextYear) {
  write_year(2007, {event("200701030900", "New year", 0)});
  open(2006, 12, 25);
  // The grey 3 after December 2006 is 3 January 2007: the store loads 2007 and the selection
  // becomes month 0, year index 7, day index 2.
  click_cell(cell_showing("3", true));
  EXPECT_EQ(view_->selection(), (Selection{0, 7, 2}));
  EXPECT_EQ(store_->year(), 2007);
  EXPECT_EQ(subjects(), (std::vector<std::string>{"New year"}));
  EXPECT_EQ(view_->caption(), " Events for January 3, 2007");
}

TEST_F(CalendarViewTest, LeadingDayOfJanuaryMovesToDecemberOfTheYearBefore) {
  open(2001, 1, 10);
  // January 2001 starts on Monday, so day 1 sits in cell 8 and cells 0 to 7 show 24 to 31 December
  // 2000.
  click_cell(cell_showing("30", true));
  EXPECT_EQ(view_->selection(), (Selection{11, 0, 29}));
  EXPECT_EQ(store_->year(), 2000);
}

TEST_F(CalendarViewTest, MonthListKeepsTheDayInsideTheMonth) {
  open(2006, 3, 31);
  // April has 30 days, so the 31st is clamped to the 30th.
  view_->month_chosen(3);
  EXPECT_EQ(view_->selection(), (Selection{3, 6, 29}));
  EXPECT_EQ(view_->grid().cell(view_->selected_cell()).caption, "30");
}

TEST_F(CalendarViewTest, CalendarEndsCannotBeLeft) {
  open(2000, 1, 1);
  EXPECT_EQ(view_->grid().cell(view_->selected_cell()).caption, "1");
  EXPECT_EQ(view_->grid().cell(view_->selected_cell()).role, CellRole::kSelectedDay);
  // January 2000 gets no leading days, so cell 0 is blank and clicking it leaves the selection
  // alone.
  click_cell(0);  // blank: stays in January 2000
  EXPECT_EQ(view_->selection(), (Selection{0, 0, 0}));

  // Year index 99 and month index 11 show December 2099, which gets no trailing days.
  view_->year_chosen(99);
  view_->month_chosen(11);
  EXPECT_EQ(view_->grid().cell(41).caption, "");
  click_cell(41);
  EXPECT_EQ(view_->selection().year(), 2099);
}

TEST_F(CalendarViewTest, GoToTodayAcrossAYearAndClampedClocks) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  open(2007, 2, 10);
  view_->go_to_today({2006, 12, 25, 8, 0});
  EXPECT_EQ(store_->year(), 2006);
  EXPECT_EQ(subjects(), (std::vector<std::string>{"Dentist"}));
  // Dates before 2000 or after 2099 clamp to the first or last year, keeping month and day.
  EXPECT_EQ(selection_of({1999, 5, 6, 0, 0}), (Selection{4, 0, 5}));
  EXPECT_EQ(selection_of({2150, 5, 6, 0, 0}), (Selection{4, 99, 5}));
}

TEST_F(CalendarViewTest, EditAndDeleteActOnTheRecordsOfTheSelectedRows) {
  // Same time: the list shows them opposite to the store order.
  const std::string first = event("200612250900", "first", 0);
  const std::string second = event("200612250900", "second", 15);
  // The twin sits ahead of both events in the file, yet it does not appear as a row of its own.
  write_year(2006, {twin_of(second), first, second});
  open(2006, 12, 25);
  ASSERT_EQ(subjects(), (std::vector<std::string>{"second", "first"}));

  // Each edit refreshes the list under the next one; both open on the
  // records that were selected.
  editor_.on_open = [&](const std::string& record) {
    store_->apply_edit(viewtest::rename(record, "renamed"));
  };
  view_->edit({1, 0});
  // Rows 1 and 0 were given, yet the editor saw second before first, each as its record stood
  // before any renaming.
  EXPECT_EQ(editor_.opened, (std::vector<std::string>{second, first}));
  EXPECT_EQ(subjects(), (std::vector<std::string>{"renamed", "renamed"}));

  // Delete row 0 after No, then Yes: its twin goes with it.
  const std::string renamed = view_->day_rows()[0].record;
  prompter_.answers = {PromptAnswer::kNo};
  view_->remove({0});
  EXPECT_EQ(view_->day_rows().size(), 2u);
  prompter_.answers = {PromptAnswer::kYes};
  view_->remove({0});
  ASSERT_EQ(view_->day_rows().size(), 1u);
  EXPECT_EQ(store_->text().find(renamed), std::string::npos);
  EXPECT_EQ(store_->text().find("REMINDER"), std::string::npos);
  // One prompt per remove call, each with the same caption, text, buttons and icon.
  ASSERT_EQ(prompter_.shown.size(), 2u);
  for (const auto& shown : prompter_.shown) {
    EXPECT_EQ(shown.caption, "TWCalendar");
    EXPECT_EQ(shown.text, "Are you sure you want to delete?");
    EXPECT_EQ(shown.buttons, dialogs::PromptButtons::kYesNo);
    EXPECT_EQ(shown.icon, dialogs::PromptIcon::kStop);
  }
}

TEST_F(CalendarViewTest, EmptySelectionsAreRefusedWithTheirMessages) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  open(2006, 12, 25);
  view_->edit({});
  view_->remove({});
  // Month index 10 moves to 25 November 2006, which has no events, so the last edit meets an empty
  // list and gets its own message.
  view_->month_chosen(10);  // a day without events
  view_->edit({});
  ASSERT_EQ(prompter_.shown.size(), 3u);
  EXPECT_EQ(prompter_.shown[0].text, "No Events were selected.");
  EXPECT_EQ(prompter_.shown[1].text, "You must select a reminder for removal from the list");
  EXPECT_EQ(prompter_.shown[2].text, "There are no Events for the selected day.");
  EXPECT_EQ(prompter_.shown[2].buttons, dialogs::PromptButtons::kOk);
  EXPECT_TRUE(editor_.opened.empty());
}

TEST_F(CalendarViewTest, AddOpensTheTemplateAndAppliesTheResult) {
  open(2006, 12, 31);
  // The template starts on the selected day rather than the date passed in, at the given hour with
  // the minutes dropped, and ends an hour later, here rolling over into 1 January 2007.
  view_->add({2006, 6, 1, 23, 40});
  ASSERT_EQ(editor_.opened_new.size(), 1u);
  EXPECT_EQ(editor_.opened_new[0],
            "200612312300 EVENT\nEnter Subject\n200701010000 0\nEnter Notes\n");
  EXPECT_TRUE(view_->day_rows().empty());

  EditResult result;
  result.save_requested = true;
  // The editor's result carries the record with a leading "~"; the view applies it, and the year
  // file is written.
  result.new_record = "~" + event("200612311000", "Party", 0);
  editor_.new_result = result;
  view_->add({2006, 6, 1, 10, 0});
  EXPECT_EQ(subjects(), (std::vector<std::string>{"Party"}));
  EXPECT_NE(saved_year(2006).find("Party"), std::string::npos);
}

}  // namespace
}  // namespace twcal
