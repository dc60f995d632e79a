// What the main window shows and does, without the window: the selected day,
// the month grid, the day list and the caption, and the actions of the
// window's buttons on the event store. The window draws this state after each
// change (the `painted` callback) and feeds user input back in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/prompter.h"
#include "twcalendar/model/colors.h"
#include "twcalendar/model/day_list.h"
#include "twcalendar/model/event_editor.h"
#include "twcalendar/model/month_grid.h"
#include "twcalendar/store/event_store.h"

namespace twcal {

struct Selection {
  int month_index = 0;  // January = 0
  int year_index = 0;   // year - 2000
  int day_index = 0;    // day of month - 1
  int year() const { return kFirstYear + year_index; }
  int month() const { return month_index + 1; }
  bool operator==(const Selection&) const = default;
};

// Today's date as indices; a year outside the list takes its nearest end.
Selection selection_of(const DateTime& today);

class CCalendarView {
 public:
  CCalendarView(CEventStore& store, dialogs::Messages& messages, EventEditor& editor,
                const CalendarColors& colors);

  // Sets the selection without showing it (start-up, before the year loads).
  void select(const Selection& selection) { selection_ = selection; }
  // Lays out the selected month, attaches its events, paints and clicks the
  // selected day.
  void refresh();
  // A click on a day cell, which may move to the neighbouring month.
  void day_click(int row, int column);
  // The user picked another month or year in the lists.
  void month_chosen(int month_index);
  void year_chosen(int year_index);
  void go_to_today(const DateTime& now);
  // New colours: repaint and click the selected day again.
  void set_colors(const CalendarColors& colors);

  // The actions of the buttons; `selected_rows` are day-list row indices.
  void add(const DateTime& now);
  void edit(const std::vector<int>& selected_rows);
  void remove(const std::vector<int>& selected_rows);

  const Selection& selection() const { return selection_; }
  const CMonthGrid& grid() const { return grid_; }
  const std::vector<DayListRow>& day_rows() const { return rows_; }
  const std::string& caption() const { return caption_; }
  const CalendarColors& colors() const { return colors_; }
  int selected_cell() const { return grid_.lead() + selection_.day_index; }

  // Runs after every repaint of the grid and list.
  std::function<void()> painted;

 private:
  void show_month(int year, int month, int day_index);
  void switch_year();
  void fill_day(int cell);

  CEventStore& store_;
  dialogs::Messages& messages_;
  EventEditor& editor_;
  CalendarColors colors_;
  Selection selection_;
  CMonthGrid grid_;
  std::vector<DayListRow> rows_;
  std::string caption_;
};

}  // namespace twcal
