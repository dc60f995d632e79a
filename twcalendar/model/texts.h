// The texts the main window shows and the record it proposes for a new event.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "twcalendar/store/stamp.h"

namespace twcal {

inline constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

inline constexpr std::string_view kWindowTitle = "Tarnwell Calendar";
inline constexpr std::string_view kAppName = "TWCalendar";
inline constexpr std::string_view kTodayLabelTemplate = "Today's Date: ";
inline constexpr std::string_view kNoEventsSelected = "No Events were selected.";
inline constexpr std::string_view kNoEventsForDay = "There are no Events for the selected day.";
inline constexpr std::string_view kSelectForRemoval =
    "You must select a reminder for removal from the list";
inline constexpr std::string_view kConfirmDelete = "Are you sure you want to delete?";
inline constexpr std::string_view kSaveFailedPrefix = "Calendar entries could not be saved to ";
inline constexpr std::string_view kReadFailedPrefix = "Calendar entries could not be read from ";
// Followed by the product folder and a full stop.
inline constexpr std::string_view kFolderInUsePrefix =
    "Another Tarnwell Calendar is already open on the product folder ";

// "12:05 a.m.", "1:00 p.m.": `hour` 0-23 and the record's two minute characters.
std::string time_text(int hour, std::string_view minutes);
// The order key the day list reads back from a time text: hour x 100 + minutes.
int time_text_value(std::string_view text);
// "Today:  December 25, 2006 - 1:05 PM".
std::string today_label(const DateTime& now);
// " Events for December 25, 2006"; `month` 1-12.
std::string events_caption(int year, int month, int day);

// The record a new event starts from: on the given day at the hour of `now`,
// one hour long, without a reminder.
std::string new_event_template(int year, int month, int day, const DateTime& now);

// The help file under the working directory, and the directory it is opened in.
struct HelpFile {
  std::filesystem::path file;
  std::filesystem::path directory;
};
HelpFile help_file(const std::string& working_dir);

}  // namespace twcal
