// The texts a reminder carries: the description shared by the calendar's
// event record and Outlook's appointment body, the contact's home address,
// and the event record handed to the calendar.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tarntooutlook/core/moment.h"

namespace t2o {

inline constexpr std::string_view kContactHeading = "Contact Information:";
inline constexpr std::string_view kPhoneLabel = "Phone #: ";
inline constexpr std::string_view kEmailLabel = "E-Mail: ";

// The notes, two LF, the heading, the name and the phone and e-mail line,
// with no LF at the end. Every line break (CR LF, CR or LF) is a single LF.
std::string reminder_description(std::string_view notes, std::string_view name,
                                 std::string_view home_phone, std::string_view email);

// The street, LF, then city, state and zip as "city state,zip".
std::string home_address(std::string_view street, std::string_view city, std::string_view state,
                         std::string_view zip);

struct EventInput {
  Moment due;
  std::string_view subject;
  int lead_minutes = 0;
  std::string_view description;
};

// The drop record for the calendar, with its leading "~": the start stamp at
// the due hour (minutes "00"), the subject, the stamp one hour later with the
// lead time, and the description. Subject and description are made safe for
// a record. Empty when the due moment is not a valid date-time.
std::optional<std::string> event_record(const EventInput& input);

}  // namespace t2o
