// What the event detail dialog hands back to the store when it closes, and
// what the store has to tell the user after applying it.
#pragma once

#include <string>
#include <string_view>

#include "twcalendar/store/stamp.h"
#include "twcalendar/store/store_status.h"

namespace twcal {

struct EditResult {
  bool delete_requested = false;
  bool save_requested = false;    // Save, or Update in a reminder pop-up
  bool existing_record = false;   // false when the dialog started from the Add template
  long long lead_time = 0;        // minutes chosen in the dialog
  std::string old_record;         // "~" + the stored record as it was before editing
  std::string old_twin;           // "~" + its reminder twin before editing
  std::string new_record;         // "~" + the record as edited
  std::string new_twin;           // "~" + the edited record's reminder twin
  bool start_changed = false;     // the user moved the start date or time
  bool reminder_changed = false;  // the user chose an entry of the lead-time list
};

inline constexpr std::string_view kEntryAndReminderDeleted =
    "The Calendar Entry and Reminder have been Deleted";
inline constexpr std::string_view kEntryDeleted = "The Calendar Entry has been Deleted";

struct EditOutcome {
  std::string_view message;  // to show with an OK button; empty: nothing to show
  StoreStatus status;        // whether every year the edit changed was saved
};

// "~" + `record` (which has its leading "~") with line 1 holding `reminder`
// and "REMINDER": the twin the dialog puts into an edit result, built
// whatever the lead time is.
std::string edit_twin(std::string_view record, const DateTime& reminder);

}  // namespace twcal
