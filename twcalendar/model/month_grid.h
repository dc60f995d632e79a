// The month grid: 42 cells, what each shows and how it is painted, and which
// cells belong to the neighbouring months.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "twcalendar/model/colors.h"
#include "twcalendar/model/month_layout.h"

namespace twcal {

enum class CellRole {
  kBlank,        // no kDay: empty and disabled
  kDay,          // a kDay of the shown month without events
  kEventDay,     // a kDay of the shown month with events
  kSelectedDay,  // the selected kDay
  kOtherMonth,   // a kDay of the previous or next month
};

struct GridCell {
  std::string label;    // the shown month's day number, or empty
  std::string events;   // that day's events, each followed by "~"
  std::string caption;  // what the button shows (neighbouring days too)
  bool enabled = false;
  CellRole role = CellRole::kBlank;
};

enum class CellPlace { kLeading, kTrailing, kInside };

class CMonthGrid {
 public:
  // Lays out `month` (1-12) of `year` and empties every cell's events.
  void lay_out(int year, int month);
  // The day index lowered until it falls on a day of the month.
  int clamp_day_index(int day_index) const;
  // Appends each day's events (index day - 1) to the first cell labelled
  // with that day.
  void attach_events(const std::vector<std::string>& days);
  // Captions, enabled flags and roles of every cell, with the neighbouring
  // months' days filled in (none before January 2000 or after December 2099).
  void paint();
  void mark_selected(int cell);

  CellPlace place_of(int row, int column) const;
  int lead() const { return lead_; }
  int year() const { return year_; }
  int month() const { return month_; }
  std::optional<int> last_leading() const { return last_leading_; }
  std::optional<int> first_trailing() const { return first_trailing_; }
  const GridCell& cell(int index) const { return cells_[index]; }
  // The number a cell's button shows; 0 when it shows none.
  int shown_number(int index) const;

 private:
  std::array<GridCell, kGridCells> cells_;
  int year_ = kFirstYear;
  int month_ = 1;
  int lead_ = 0;
  std::optional<int> last_leading_;
  std::optional<int> first_trailing_;
};

ButtonColors cell_colors(CellRole role, const CalendarColors& colors);

}  // namespace twcal
