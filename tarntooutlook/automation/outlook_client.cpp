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

// One operation's conversation with Outlook: the application object,
// logged on to the "MAPI" namespace with every argument left out (Outlook's
// default profile), then the operation's own calls. The first failing call
// is kept and every later call skipped, so the operation ends there; the
// references obtained are let go newest first.
class Operation {
 public:
  explicit Operation(ObjectHandle application) : application_(keep(std::move(application))) {
    namespace_ = &keep(object(application_, kGetNamespace, args(text(kMapiNamespace))));
    call(*namespace_, kLogon,
         args(Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing()));
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  ~Operation() { release_all(); }

  const ObjectHandle& name_space() const { return *namespace_; }

  const ObjectHandle& create_item(int type) {
    return keep(object(application_, kCreateItem, args(Variant::i4(type))));
  }

  void call(const ObjectHandle& target, const Member& member,
            std::span<const Variant> arguments = {}) {
    (void)result_of(target, member, arguments);
  }

  // Lets go of everything; the failure, if a call failed.
  const std::optional<Invoked>& finish() {
    release_all();
    return failure_;
  }

 private:
  Variant result_of(const ObjectHandle& target, const Member& member,
                    std::span<const Variant> arguments) {
    if (failure_) return {};
    Invoked result = target.invoke(member.id, member.kind, arguments);
    if (!result.ok()) {
      failure_ = std::move(result);
      return {};
    }
    return std::move(result.value);
  }

  // A call whose result must be an object.
  ObjectHandle object(const ObjectHandle& target, const Member& member,
                      std::span<const Variant> arguments) {
    Variant result = result_of(target, member, arguments);
    if (failure_) return {};
    ObjectHandle handle = result.take_object();
    if (!handle) failure_ = Invoked::failure(kTypeMismatch);
    return handle;
  }

  // References stay valid: a deque does not move its elements on push_back.
  const ObjectHandle& keep(ObjectHandle handle) {
    held_.push_back(std::move(handle));
    return held_.back();
  }

  void release_all() {
    while (!held_.empty()) {
      held_.back().release();
      held_.pop_back();
    }
  }

  std::deque<ObjectHandle> held_;
  std::optional<Invoked> failure_;
  const ObjectHandle& application_;
  const ObjectHandle* namespace_ = nullptr;
};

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
  ObjectHandle application = create_application(kInstallOutlook);
  if (!application) return false;
  Operation op(std::move(application));
  if (!reported(op.finish())) return true;
  // Outlook is there but refuses to work: as useless to this run as no Outlook.
  cancel_dialog_();
  return false;
}

int OutlookClient::create_appointment(const AppointmentRequest& request) {
  ObjectHandle application = create_application(kOutlookNotSetUp);
  if (!application) return 0;
  Operation op(std::move(application));
  const ObjectHandle& item = op.create_item(kAppointmentItem);
  op.call(item, kStart, args(Variant::date(to_automation_date(request.start))));
  op.call(item, kSubject, args(text(request.subject)));
  op.call(item, kBody, args(text(request.body)));
  op.call(item, kReminderMinutes, args(Variant::i4(request.lead_minutes)));
  op.call(item, kReminderSet, args(Variant::boolean(true)));
  op.call(item, kSave);
  op.call(op.name_space(), kLogoff);
  return reported(op.finish()) ? 0 : 1;
}

int OutlookClient::create_contact(const ContactRequest& request) {
  ObjectHandle application = create_application(kOutlookNotSetUp);
  if (!application) return 0;
  Operation op(std::move(application));
  const ObjectHandle& item = op.create_item(kContactItem);
  const bool wanted = !request.name.empty() && request.add_contact;
  if (wanted) {
    op.call(item, kFullName, args(text(request.name)));
    op.call(item, kHomePhone, args(text(request.home_phone)));
    op.call(item, kBusinessPhone, args(text(request.business_phone)));
    op.call(item, kEmail1Address, args(text(request.email)));
    op.call(item, kHomeAddress,
            args(text(home_address(request.street, request.city, request.state, request.zip))));
    op.call(item, kCategories, args(text(kContactCategory)));
    op.call(item, kSave);
  }
  // An unwanted contact is dropped unsaved with its reference; no Logoff here.
  if (reported(op.finish())) return 0;
  return wanted ? 1 : 0;
}

bool OutlookClient::reported(const std::optional<Invoked>& failure) {
  if (!failure) return false;
  messages_.tell(outlook_error_text(failure->status, failure->description));
  return true;
}

}  // namespace t2o::automation
