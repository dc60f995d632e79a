/*
 * Keeps the month grid, the selected day and its event list in step with the event store, and
 * turns clicks, month and year choices and the Add, Edit and Delete commands into store changes.
 * Most paths end in refresh(), which lays out the selected month, attaches its events, paints and
 * re-clicks the selected cell so fill_day rebuilds the day list and caption and calls the painted
 * callback. Changing years goes through switch_year, which holds the store lock while the store
 * switches year and the view refreshes.
 */
#include "twcalendar/model/calendar_view.h"

#include <algorithm>

#include "twcalendar/model/texts.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

// Only the year is clamped; month and day are kept, so a date outside the range lands on the same
// month and day of the nearest edge year. All three indexes are zero-based: 25 December gives
// month_index 11 and day_index 24.
Selection selection_of(const DateTime& today) {
  const int year = std::clamp(today.year, kFirstYear, kLastYear);
  return {today.month - 1, year - kFirstYear, today.day - 1};
}

CCalendarView::CCalendarView(CEventStore& store, dialogs::Messages& messages, EventEditor& editor,
                             const CalendarColors& colors)
    : store_(store), messages_(messages), editor_(editor), colors_(colors) {}

void CCalendarView::refresh() {
  grid_.lay_out(selection_.year(), selection_.month());
  // Keeps a day index that does not exist in the new month inside it, as after leaving the 31st
  // for a 30-day month.
  selection_.day_index = grid_.clamp_day_index(selection_.day_index);
  grid_.attach_events(store_.month_events(selection_.year(), selection_.month()));
  grid_.paint();
  const int cell = selected_cell();
  // Re-clicking the selected cell refills the day list and caption from the events just attached.
  day_click(cell / kGridColumns, cell % kGridColumns);
}

void CCalendarView::day_click(int row, int column) {
  const int cell = row * kGridColumns + column;
  switch (grid_.place_of(row, column)) {
    // A leading cell shows a day of the month before; from January that is December of the
    // previous year, so a leading 30 in January 2007 shows December 2006 with day index 29.
    case CellPlace::kLeading: {
      const int year = grid_.month() == 1 ? grid_.year() - 1 : grid_.year();
      const int month = grid_.month() == 1 ? 12 : grid_.month() - 1;
      show_month(year, month, grid_.shown_number(cell) - 1);
      return;
    }
    case CellPlace::kTrailing: {
      const int year = grid_.month() == 12 ? grid_.year() + 1 : grid_.year();
      const int month = grid_.month() == 12 ? 1 : grid_.month() + 1;
      show_month(year, month, grid_.shown_number(cell) - 1);
      return;
    }
    case CellPlace::kInside:
      break;
  }
  // A blank cell (only before 1 January 2000 or after 31 December 2099) is
  // disabled in the window; it has no day to select.
  if (grid_.cell(cell).label.empty()) return;
  grid_.paint();
  // Cells before the lead belong to the month before, so with a lead of 5, cell 9 is day index 4,
  // the fifth.
  selection_.day_index = cell - grid_.lead();
  fill_day(cell);
}

void CCalendarView::fill_day(int cell) {
  grid_.mark_selected(cell);
  rows_ = fill_day_list(grid_.cell(cell).events);
  caption_ = events_caption(selection_.year(), selection_.month(), selection_.day_index + 1);
  if (painted) painted();
}

void CCalendarView::show_month(int year, int month, int day_index) {
  // Compared before the selection is overwritten; a year change must reload the store, a month
  // change only refreshes.
  const bool year_changed = year != selection_.year();
  selection_.year_index = year - kFirstYear;
  selection_.month_index = month - 1;
  // A negative index becomes the first day; refresh clamps the top end.
  selection_.day_index = std::max(day_index, 0);
  if (year_changed)
    switch_year();
  else
    refresh();
}

void CCalendarView::switch_year() {
  // The lock is held through the refresh as well, so the grid is filled from the year just
  // switched to.
  StoreGuard guard(store_.lock());
  store_.switch_year(selection_.year());
  refresh();
}

void CCalendarView::month_chosen(int month_index) {
  selection_.month_index = std::clamp(month_index, 0, 11);
  refresh();
}

void CCalendarView::year_chosen(int year_index) {
  selection_.year_index = std::clamp(year_index, 0, kLastYear - kFirstYear);
  switch_year();
}

void CCalendarView::go_to_today(const DateTime& now) {
  const Selection today = selection_of(now);
  show_month(today.year(), today.month(), today.day_index);
}

void CCalendarView::set_colors(const CalendarColors& colors) {
  colors_ = colors;
  grid_.lay_out(selection_.year(), selection_.month());
  grid_.attach_events(store_.month_events(selection_.year(), selection_.month()));
  grid_.paint();
  const int cell = selected_cell();
  day_click(cell / kGridColumns, cell % kGridColumns);
}

void CCalendarView::add(const DateTime& now) {
  const std::string record =
      new_event_template(selection_.year(), selection_.month(), selection_.day_index + 1, now);
  // Nothing is applied when the editor returns no result; the view is refreshed in either case.
  if (const auto result = editor_.open_new(record)) {
    const EditOutcome outcome = store_.apply_edit(*result);
    if (!outcome.message.empty()) messages_.tell(outcome.message);
  }
  refresh();
}

void CCalendarView::edit(const std::vector<int>& selected_rows) {
  if (const auto refusal = edit_refusal(rows_.size(), selected_rows.size())) {
    messages_.tell(*refusal);
    return;
  }
  // The list is refilled while a dialog is open; work on the records as
  // selected when the user pressed the button.
  for (const std::string& record : selected_records(rows_, selected_rows))
    editor_.open_event(record, false);
  refresh();
}

void CCalendarView::remove(const std::vector<int>& selected_rows) {
  if (const auto refusal = delete_refusal(selected_rows.size())) {
    messages_.tell(*refusal);
    return;
  }
  for (const std::string& record : selected_records(rows_, selected_rows)) {
    // Declining skips only this record; later ones are still asked about.
    if (!messages_.confirm(kConfirmDelete)) continue;
    // Locks once per record, so the lock is released while the next confirmation is shown.
    StoreGuard guard(store_.lock());
    store_.remove(kRecordSeparator + record);
    const std::string twin = twin_of(record);
    // The twin is removed only when twin_of finds one for the record.
    if (!twin.empty()) store_.remove(kRecordSeparator + twin);
  }
  refresh();
}

}  // namespace twcal
