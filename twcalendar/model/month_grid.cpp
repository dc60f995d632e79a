/*
 * Keeps the 42 buttons of the month view. lay_out places the day numbers and clears events,
 * attach_events adds each day's events, paint derives captions, enabled flags and roles and fills
 * the blank edges with neighbouring days, and mark_selected then overrides one role. paint resets
 * every role, so a selection marked before it is lost. place_of and shown_number read the edges
 * that paint recorded to map a click back to a month and a day.
 */
#include "twcalendar/model/month_grid.h"

#include <charconv>

namespace twcal {

void CMonthGrid::lay_out(int year, int month) {
  year_ = year;
  month_ = month;
  GridLabels labels;
  lead_ = CMonthLayout::lay_out(year, month, labels);
  for (int i = 0; i < kGridCells; ++i) {
    cells_[i].label = labels[i];
    cells_[i].events.clear();
  }
}

// Example: March 31 is index 30; after a switch to April, cell lead_ + 30 has no label, so the
// index drops to 29 (April 30). A negative index comes back as 0.
int CMonthGrid::clamp_day_index(int day_index) const {
  while (day_index > 0 &&
         (lead_ + day_index >= kGridCells || cells_[lead_ + day_index].label.empty()))
    --day_index;
  return day_index < 0 ? 0 : day_index;
}

void CMonthGrid::attach_events(const std::vector<std::string>& days) {
  for (std::size_t d = 0; d < days.size(); ++d) {
    if (days[d].empty()) continue;
    // Labels are unique, so the first match is the day's only cell; entries past the month's last
    // day find no cell and are dropped.
    const std::string label = std::to_string(d + 1);
    for (auto& cell : cells_) {
      if (cell.label != label) continue;
      cell.events += days[d];
      break;
    }
  }
}

void CMonthGrid::paint() {
  for (auto& cell : cells_) {
    cell.caption = cell.label;
    cell.enabled = !cell.label.empty();
    cell.role = cell.label.empty()    ? CellRole::kBlank
                : cell.events.empty() ? CellRole::kDay
                                      : CellRole::kEventDay;
  }
  auto mark_other = [](GridCell& cell, int number) {
    cell.caption = std::to_string(number);
    cell.enabled = true;
    cell.role = CellRole::kOtherMonth;
  };

  last_leading_.reset();
  // January 2000 has no previous month in range, so its leading cells stay blank and disabled.
  if (!(year_ == kFirstYear && month_ == 1)) {
    for (int i = 0; i < 3 * kGridColumns; ++i)
      if (cells_[i].label.empty()) last_leading_ = i;
    if (last_leading_) {
      const int previous = month_ == 1 ? CMonthLayout::month_length(year_ - 1, 12)
                                       : CMonthLayout::month_length(year_, month_ - 1);
      // Counts back from the cell before day 1; e.g. day 1 in cell 3 after a 30-day month gives
      // cells 2, 1 and 0 the numbers 30, 29 and 28.
      for (int i = *last_leading_, number = previous; i >= 0; --i, --number)
        mark_other(cells_[i], number);
    }
  }

  first_trailing_.reset();
  if (!(year_ == kLastYear && month_ == 12)) {
    // Starting at row 4 passes over the leading blanks, so the first empty cell found is the one
    // after the month's last day.
    for (int i = 4 * kGridColumns; i < kGridCells && !first_trailing_; ++i)
      if (cells_[i].label.empty()) first_trailing_ = i;
    if (first_trailing_)
      for (int i = *first_trailing_, number = 1; i < kGridCells; ++i, ++number)
        mark_other(cells_[i], number);
  }
}

void CMonthGrid::mark_selected(int cell) { cells_[cell].role = CellRole::kSelectedDay; }

CellPlace CMonthGrid::place_of(int row, int column) const {
  if (last_leading_) {
    const int r = *last_leading_ / kGridColumns, c = *last_leading_ % kGridColumns;
    if (row < r || (row == r && column <= c)) return CellPlace::kLeading;
  }
  if (first_trailing_) {
    const int r = *first_trailing_ / kGridColumns, c = *first_trailing_ % kGridColumns;
    if (row > r || (row == r && column >= c)) return CellPlace::kTrailing;
  }
  return CellPlace::kInside;
}

int CMonthGrid::shown_number(int index) const {
  const std::string& caption = cells_[index].caption;
  int number = 0;
  // An empty caption fails to parse and leaves number at 0.
  std::from_chars(caption.data(), caption.data() + caption.size(), number);
  return number;
}

ButtonColors cell_colors(CellRole role, const CalendarColors& c) {
  switch (role) {
    case CellRole::kOtherMonth:
      // Other-month cells use fixed colours, the same in both states, whatever the scheme.
      return {kOtherMonthBackground, kOtherMonthText, kOtherMonthBackground, kOtherMonthText};
    case CellRole::kEventDay:
      return {c.event_day_inactive, c.day_text_inactive, c.event_day_active, c.day_text_active};
    case CellRole::kSelectedDay:
      return {c.selected_day_inactive, c.day_text_inactive, c.selected_day_active,
              c.day_text_active};
    case CellRole::kBlank:
    case CellRole::kDay:
      break;
  }
  return {c.default_day_inactive, c.day_text_inactive, c.default_day_active, c.day_text_active};
}

}  // namespace twcal
