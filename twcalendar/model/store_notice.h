// Tells the user once that the calendar's year files are in trouble (a year
// that could not be saved, or one that could not be read), and again only
// after the store has reported success in between: a read-only product
// directory must not bring up a message at every timer tick.
#pragma once

#include <optional>
#include <string>

#include "twcalendar/store/store_status.h"

namespace twcal {

class StoreProblemNotice {
 public:
  // The message to show now for the store's status after an operation.
  std::optional<std::string> check(const StoreStatus& status);
  // The message for a problem, whether told before or not; empty for none.
  static std::string message(const StoreStatus& status);

 private:
  StoreProblem told_ = StoreProblem::kNone;
};

}  // namespace twcal
