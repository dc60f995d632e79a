/*
 * Implements the recording Outlook: every object it creates is a RecordedObject that shares one
 * State with the RecordingOutlook and with the factory that install registers. So the log, the
 * live count, the refusal and the queued raises outlive whichever side goes first. A call is
 * looked up by dispatch id and kind in a fixed table for the object's kind, written to the log
 * with its arguments, and checked against the table's parameter types. It is then either failed by
 * a queued raise or answered, with object-returning members creating new RecordedObjects.
 */
#include "tarntooutlook/automation/testing/recording_outlook.h"

#include <cstdio>
#include <optional>

#include "dialogs/text_bytes.h"
#include "tarntooutlook/automation/variant.h"
#include "tarntooutlook/core/automation_date.h"

namespace t2o::automation {

// live rises in each object's constructor and falls in released(). refuse, once set, fails every
// later creation. raises are consumed in order, first match only, one per call.
struct RecordingOutlook::State {
  std::vector<std::string> log;
  int live = 0;
  std::optional<HResult> refuse;
  struct Raise {
    std::string object;
    std::string member;
    HResult status;
    std::u16string description;
  };
  std::vector<Raise> raises;
};

namespace {

using State = RecordingOutlook::State;

// Argument types a parameter takes; `optional` ones may be left out with
// VT_ERROR DISP_E_PARAMNOTFOUND or dropped from the end of the call.
struct Param {
  VarType type;
  bool optional = false;
};

// What a successful call hands back: nothing, a fresh NameSpace, or the item that CreateItem's
// argument names.
enum class Returns { kNothing, kNameSpace, kItem };

struct ModelMember {
  std::string_view name;
  DispId id;
  InvokeKind kind;
  std::vector<Param> params;
  Returns returns = Returns::kNothing;
};

// Outlook's object model, as much of it as the reminder program touches.
const std::vector<ModelMember>& model_of(std::string_view object) {
  // The tables are built on first use and kept for the life of the program, so invoke can hold
  // pointers into them.
  static const std::vector<ModelMember> application{
      {"GetNamespace", 0x110, InvokeKind::kMethod, {{VarType::kBstr}}, Returns::kNameSpace},
      {"CreateItem", 0x10A, InvokeKind::kMethod, {{VarType::kI4}}, Returns::kItem},
  };
  static const std::vector<ModelMember> name_space{
      {"Logon",
       0x2105,
       InvokeKind::kMethod,
       {{VarType::kBstr, true},
        {VarType::kBstr, true},
        {VarType::kBoolean, true},
        {VarType::kBoolean, true}}},
      {"Logoff", 0x2106, InvokeKind::kMethod, {}},
  };
  static const std::vector<ModelMember> appointment{
      {"Start", 0x820D, InvokeKind::kPropertyPut, {{VarType::kDate}}},
      {"Subject", 0x37, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"Body", 0x9100, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"ReminderMinutesBeforeStart", 0x8501, InvokeKind::kPropertyPut, {{VarType::kI4}}},
      {"ReminderSet", 0x8503, InvokeKind::kPropertyPut, {{VarType::kBoolean}}},
      {"Save", 0xF048, InvokeKind::kMethod, {}},
  };
  static const std::vector<ModelMember> contact{
      {"FullName", 0x3001, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"HomeTelephoneNumber", 0x3A09, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"BusinessTelephoneNumber", 0x3A08, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"Email1Address", 0x8083, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"HomeAddress", 0x801A, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"Categories", 0x9001, InvokeKind::kPropertyPut, {{VarType::kBstr}}},
      {"Save", 0xF048, InvokeKind::kMethod, {}},
  };
  // Any other kind gets no members, so every call on it fails with kMemberNotFound.
  static const std::vector<ModelMember> none;
  if (object == "Application") return application;
  if (object == "NameSpace") return name_space;
  if (object == "AppointmentItem") return appointment;
  if (object == "ContactItem") return contact;
  return none;
}

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  // With digits 0 this prints the shortest form, 0x110; with digits 8 it pads, so 5 becomes
  // 0x00000005. At most "0x", eight digits and the terminator need to fit in text.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string_view kind_name(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::kMethod:
      return "method";
    case InvokeKind::kPropertyGet:
      return "get";
    case InvokeKind::kPropertyPut:
      return "put";
  }
  return "?";
}

// UTF-16 to UTF-8 for the log, whatever the locale: the log shows exactly
// the characters that arrived.
std::string utf8_quoted(const std::u16string& text) {
  std::string out = "\"";
  // Line breaks, quotes and backslashes are escaped, so each log entry stays on one line and its
  // string ends at the first unescaped quote.
  auto put = [&](char32_t c) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      dialogs::append_utf8(out, c);
    }
  };
  for (std::size_t at = 0; at < text.size();) put(next_code_point(text, at));
  return out + "\"";
}

std::string describe(const Variant& value) {
  std::string text(type_name(value.type()));
  switch (value.type()) {
    case VarType::kI4:
      return text + " " + std::to_string(value.i4_value());
    case VarType::kBoolean:
      // VT_BOOL shows its 16-bit value, -1 for true.
      return text + " " + std::to_string(value.bool_value());
    case VarType::kBstr:
      return text + " " + utf8_quoted(value.string_value());
    case VarType::kError:
      return text + " " + hex(static_cast<std::uint32_t>(value.error_value()), 8);
    case VarType::kDate: {
      const auto moment = from_automation_date(value.date_value());
      // A date outside years 100-9999 is shown as its raw number instead.
      return text + " " + (moment ? moment_text(*moment) : std::to_string(value.date_value()));
    }
    case VarType::kEmpty:
    case VarType::kDispatch:
      return text;
  }
  return text;
}

bool takes(const Param& param, const Variant& arg) {
  if (arg.type() == param.type) return true;
  // A left-out optional argument arrives as VT_ERROR carrying kParamNotFound, which is how
  // Variant::missing() builds it.
  return param.optional && arg.type() == VarType::kError && arg.error_value() == kParamNotFound;
}

// Arguments match parameters by position, and trailing optional ones may be dropped. Logon, with
// four optional parameters, accepts zero to four arguments. GetNamespace fails with kTypeMismatch
// when given one VT_I4, and with kBadParamCount when given none.
HResult check_args(const ModelMember& member, std::span<const Variant> args) {
  std::size_t required = 0;
  for (const Param& p : member.params)
    if (!p.optional) ++required;
  if (args.size() < required || args.size() > member.params.size()) return kBadParamCount;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!takes(member.params[i], args[i])) return kTypeMismatch;
  return kOk;
}

class RecordedObject : public DispatchObject {
 public:
  RecordedObject(std::shared_ptr<State> state, std::string kind)
      : state_(std::move(state)), kind_(std::move(kind)) {
    // The object counts as live until released() is called on it.
    ++state_->live;
  }

  static ObjectHandle make(const std::shared_ptr<State>& state, std::string kind) {
    return ObjectHandle(std::make_shared<RecordedObject>(state, std::move(kind)));
  }

  Invoked invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override {
    const ModelMember* member = nullptr;
    // Both id and kind must match: a property put aimed at Save's id finds nothing.
    for (const ModelMember& m : model_of(kind_))
      if (m.id == id && m.kind == kind) member = &m;
    // The call is logged before it is answered, so refused calls appear as well, each with its
    // status appended.
    std::string line = kind_ + "." + (member ? std::string(member->name) : "?") + " [" +
                       hex(static_cast<std::uint32_t>(id), 0) + " " + std::string(kind_name(kind)) +
                       "] (";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + describe(args[i]);
    line += ")";
    Invoked result = member ? answer(*member, args) : Invoked::failure(kMemberNotFound);
    if (!result.ok()) line += " -> " + hex(static_cast<std::uint32_t>(result.status), 8);
    state_->log.push_back(std::move(line));
    return result;
  }

  void released() override {
    state_->log.push_back("release " + kind_);
    --state_->live;
  }

 private:
  Invoked answer(const ModelMember& member, std::span<const Variant> args) {
    // Argument errors are checked first, so a call with wrong arguments fails without using up a
    // queued raise.
    if (HResult status = check_args(member, args); failed(status)) return Invoked::failure(status);
    // Only the first matching raise fires, and it is removed. A second raise_at for the same
    // member fires on the next such call.
    for (auto raise = state_->raises.begin(); raise != state_->raises.end(); ++raise) {
      if (raise->object == kind_ && raise->member == member.name) {
        Invoked failure = Invoked::failure(raise->status, raise->description);
        state_->raises.erase(raise);
        return failure;
      }
    }
    switch (member.returns) {
      case Returns::kNothing:
        return Invoked::success();
      case Returns::kNameSpace:
        return Invoked::success(Variant::object(make(state_, "NameSpace")));
      case Returns::kItem:
        // args[0] is known to be a VT_I4 here, because check_args passed and CreateItem's only
        // parameter is required.
        if (args[0].i4_value() == 1)
          return Invoked::success(Variant::object(make(state_, "AppointmentItem")));
        if (args[0].i4_value() == 2)
          return Invoked::success(Variant::object(make(state_, "ContactItem")));
        return Invoked::failure(kInvalidArgument);
    }
    return Invoked::failure(kInvalidArgument);
  }

  std::shared_ptr<State> state_;
  std::string kind_;
};

}  // namespace

RecordingOutlook::RecordingOutlook() : state_(std::make_shared<State>()) {}

void RecordingOutlook::install(Registry& registry) {
  // The factory holds its own share of the State, so it keeps working after this RecordingOutlook
  // is destroyed.
  registry.register_class("Outlook.Application", [state = state_]() -> Created {
    if (state->refuse) {
      state->log.push_back("create Application -> " +
                           hex(static_cast<std::uint32_t>(*state->refuse), 8));
      return {*state->refuse, {}};
    }
    state->log.push_back("create Application");
    return {kOk, RecordedObject::make(state, "Application")};
  });
}

void RecordingOutlook::refuse_creation(HResult status) { state_->refuse = status; }

void RecordingOutlook::raise_at(std::string object, std::string member, HResult status,
                                std::u16string description) {
  state_->raises.push_back({std::move(object), std::move(member), status, std::move(description)});
}

const std::vector<std::string>& RecordingOutlook::log() const { return state_->log; }

int RecordingOutlook::live_objects() const { return state_->live; }

}  // namespace t2o::automation
