// The reminder program's three Outlook operations over the automation layer.
//
// Each operation creates its own application object, logs on, works and lets
// go of every reference it obtained, newest first. When Outlook raises an
// error the operation stops at that call, lets go of what it holds (without
// logging off), says what Outlook reported and counts as not done.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dialogs/prompter.h"
#include "tarntooutlook/automation/registry.h"
#include "tarntooutlook/core/outlook_operations.h"

namespace t2o::automation {

class OutlookClient final : public OutlookOperations {
 public:
  // `cancel_dialog` ends the reminder dialog with the cancel result.
  OutlookClient(const Registry& registry, dialogs::Prompter& prompter,
                std::function<void()> cancel_dialog);

  bool probe() override;
  int create_appointment(const AppointmentRequest& request) override;
  int create_contact(const ContactRequest& request) override;

 private:
  // The application object, or empty after telling `absent` and cancelling.
  ObjectHandle create_application(std::string_view absent);
  // Tells the user what Outlook reported; false when nothing failed.
  bool reported(const std::optional<Invoked>& failure);

  const Registry& registry_;
  dialogs::Messages messages_;
  std::function<void()> cancel_dialog_;
};

// "Outlook reported an error: " and the description, or the code as 0x%08X
// when Outlook gave none.
std::string outlook_error_text(HResult status, const std::u16string& description);

}  // namespace t2o::automation
