// What the reminder dialog asks of Outlook; the automation library carries it
// out, tests and the demo stand in for it.
#pragma once

#include <string_view>

#include "tarntooutlook/core/moment.h"

namespace t2o {

struct AppointmentRequest {
  Moment start;  // to the second
  int lead_minutes = 0;
  std::string_view subject;
  std::string_view body;  // reminder_description()
};

struct ContactRequest {
  bool add_contact = false;
  std::string_view name;
  std::string_view street;
  std::string_view city;
  std::string_view state;
  std::string_view zip;
  std::string_view home_phone;
  std::string_view business_phone;
  std::string_view email;
};

class OutlookOperations {
 public:
  virtual ~OutlookOperations() = default;
  // Whether Outlook can be reached. On false the user has been told and the
  // dialog cancelled.
  virtual bool probe() = 0;
  // 1 when the item was saved, else 0 (the user has been told why, where
  // there is something to tell).
  virtual int create_appointment(const AppointmentRequest& request) = 0;
  virtual int create_contact(const ContactRequest& request) = 0;
};

}  // namespace t2o
