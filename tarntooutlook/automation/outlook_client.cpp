#include "tarntooutlook/automation/outlook_client.h"

#include <array>
#include <cstdio>
#include <deque>
#include <optional>
#include <utility>

#include "tarntooutlook/automation/outlook_members.h"
#include "tarntooutlook/automation/variant.h"
#include "tarntooutlook/core/automation_date.h"
#include "tarntooutlook/core/reminder_text.h"
#include "tarntooutlook/core/texts.h"

namespace t2o::automation {
namespace {

template <typename... Values>
std::array<Variant, sizeof...(Values)> args(Values&&... values) {
  return {std::forward<Values>(values)...};
}

Variant text(std::string_view locale_text) {
  return Variant::string(to_automation_string(locale_text));
}

// The references an operation obtained, let go newest first.
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { release_all(); }

  // References stay valid: a deque does not move its elements on push_back.
  const ObjectHandle& keep(ObjectHandle handle) {
    handles_.push_back(std::move(handle));
    return handles_.back();
  }
  void release_all() {
    while (!handles_.empty()) {
      handles_.back().release();
      handles_.pop_back();
    }
  }

 private:
  std::deque<ObjectHandle> handles_;
};

// The calls of one operation. The first failure is kept and every later
// call is skipped, so the operation ends at the call that failed.
class Calls {
 public:
  Variant call(const ObjectHandle& target, const Member& member, std::span<const Variant> args) {
    if (failure_) return {};
    Invoked result = target.invoke(member.id, member.kind, args);
    if (!result.ok()) {
      failure_ = std::move(result);
      return {};
    }
    return std::move(result.value);
  }
  Variant call(const ObjectHandle& target, const Member& member) {
    return call(target, member, {});
  }

  // A call whose result must be an object.
  ObjectHandle object(const ObjectHandle& target, const Member& member,
                      std::span<const Variant> args) {
    Variant result = call(target, member, args);
    if (failure_) return {};
    ObjectHandle handle = result.take_object();
    if (!handle) failure_ = Invoked::failure(kTypeMismatch);
    return handle;
  }

  const std::optional<Invoked>& failure() const { return failure_; }

 private:
  std::optional<Invoked> failure_;
};

// GetNamespace("MAPI") and Logon with every argument left out, so Outlook
// takes its default profile.
const ObjectHandle& log_on(Calls& calls, Held& held, const ObjectHandle& application) {
  const ObjectHandle& ns =
      held.keep(calls.object(application, kGetNamespace, args(text(kMapiNamespace))));
  calls.call(ns, kLogon,
             args(Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing()));
  return ns;
}

}  // namespace

std::string outlook_error_text(HResult status, const std::u16string& description) {
  std::string message(kOutlookErrorPrefix);
  if (!description.empty()) return message + from_automation_string(description);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  return message + code;
}

OutlookClient::OutlookClient(const Registry& registry, dialogs::Prompter& prompter,
                             std::function<void()> cancel_dialog)
    : registry_(registry),
      messages_(prompter, std::string(kAppName), /*to_foreground=*/true),
      cancel_dialog_(std::move(cancel_dialog)) {}

ObjectHandle OutlookClient::create_application(std::string_view absent) {
  Created created = registry_.create(kOutlookProgId);
  if (!failed(created.status)) return std::move(created.object);
  messages_.tell(absent);
  cancel_dialog_();
  return {};
}

bool OutlookClient::probe() {
  ObjectHandle created = create_application(kInstallOutlook);
  if (!created) return false;
  Held held;
  Calls calls;
  const ObjectHandle& application = held.keep(std::move(created));
  log_on(calls, held, application);
  held.release_all();
  if (!calls.failure()) return true;
  // Outlook is there but refuses to work: as useless to this run as no Outlook.
  messages_.tell(outlook_error_text(calls.failure()->status, calls.failure()->description));
  cancel_dialog_();
  return false;
}

int OutlookClient::create_appointment(const AppointmentRequest& request) {
  ObjectHandle created = create_application(kOutlookNotSetUp);
  if (!created) return 0;
  Held held;
  Calls calls;
  const ObjectHandle& application = held.keep(std::move(created));
  const ObjectHandle& ns = log_on(calls, held, application);
  const ObjectHandle& item =
      held.keep(calls.object(application, kCreateItem, args(Variant::i4(kAppointmentItem))));
  calls.call(item, kStart, args(Variant::date(to_automation_date(request.start))));
  calls.call(item, kSubject, args(text(request.subject)));
  calls.call(item, kBody, args(text(request.body)));
  calls.call(item, kReminderMinutes, args(Variant::i4(request.lead_minutes)));
  calls.call(item, kReminderSet, args(Variant::boolean(true)));
  calls.call(item, kSave);
  calls.call(ns, kLogoff);
  held.release_all();
  if (!calls.failure()) return 1;
  messages_.tell(outlook_error_text(calls.failure()->status, calls.failure()->description));
  return 0;
}

int OutlookClient::create_contact(const ContactRequest& request) {
  ObjectHandle created = create_application(kOutlookNotSetUp);
  if (!created) return 0;
  Held held;
  Calls calls;
  const ObjectHandle& application = held.keep(std::move(created));
  log_on(calls, held, application);
  const ObjectHandle& item =
      held.keep(calls.object(application, kCreateItem, args(Variant::i4(kContactItem))));
  const bool wanted = !request.name.empty() && request.add_contact;
  if (wanted) {
    calls.call(item, kFullName, args(text(request.name)));
    calls.call(item, kHomePhone, args(text(request.home_phone)));
    calls.call(item, kBusinessPhone, args(text(request.business_phone)));
    calls.call(item, kEmail1Address, args(text(request.email)));
    calls.call(item, kHomeAddress,
               args(text(home_address(request.street, request.city, request.state, request.zip))));
    calls.call(item, kCategories, args(text(kContactCategory)));
    calls.call(item, kSave);
  }
  // An unsaved contact is simply dropped with its reference.
  held.release_all();
  if (calls.failure()) {
    messages_.tell(outlook_error_text(calls.failure()->status, calls.failure()->description));
    return 0;
  }
  return wanted ? 1 : 0;
}

}  // namespace t2o::automation
