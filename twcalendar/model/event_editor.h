// The event detail dialog as the main window sees it.
#pragma once

#include <optional>
#include <string>

#include "twcalendar/store/edit_result.h"

namespace twcal {

class EventEditor {
 public:
  virtual ~EventEditor() = default;
  // Opens the dialog on a new event's record (without "~"); the result when
  // the user saved or deleted, else none.
  virtual std::optional<EditResult> open_new(const std::string& record) = 0;
  // Opens the dialog on a stored event (without "~"); it applies its result
  // to the store itself.
  virtual void open_event(const std::string& record, bool reminder_mode) = 0;
};

}  // namespace twcal
