// The list of the selected day's events, and how Edit and Delete pick the
// records they work on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twcal {

struct DayListRow {
  std::string time;     // "9:00 a.m."
  std::string subject;  // line 2 of the record
  std::string record;   // the whole record, without "~"
};

// The rows of a day's event text ("record~record~..."), ordered by time;
// an event goes before the events already listed at the same time. Twins and
// records too short to hold a time are left out.
std::vector<DayListRow> fill_day_list(std::string_view day_events);

// The records of the selected rows, in row order, taken before any dialog can
// change the list. Indices outside the list are ignored.
std::vector<std::string> selected_records(const std::vector<DayListRow>& rows,
                                          std::vector<int> selected);

// What Edit says instead of editing: empty when something is selected.
std::optional<std::string_view> edit_refusal(std::size_t rows, std::size_t selected);
std::optional<std::string_view> delete_refusal(std::size_t selected);

}  // namespace twcal
