// The values that pass through late-bound calls: a tagged union of the few
// types the reminder program and Outlook exchange.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tarntooutlook/automation/dispatch_object.h"
#include "tarntooutlook/automation/hresult.h"

namespace t2o::automation {

// The type tags, numbered as the automation protocol numbers them.
enum class VarType : std::uint16_t {
  kEmpty = 0,     // VT_EMPTY
  kI4 = 3,        // VT_I4
  kDate = 7,      // VT_DATE
  kBstr = 8,      // VT_BSTR
  kDispatch = 9,  // VT_DISPATCH
  kError = 10,    // VT_ERROR
  kBoolean = 11,  // VT_BOOL
};

std::string_view type_name(VarType type);  // "VT_I4", ...

// Automation booleans are 16-bit, with all bits set for true.
using VariantBool = std::int16_t;
inline constexpr VariantBool kVariantTrue = -1;
inline constexpr VariantBool kVariantFalse = 0;

// Move-only, as it may hold a reference to an object.
class Variant {
 public:
  Variant() = default;
  static Variant i4(std::int32_t value) { return Variant(Int{value}); }
  static Variant boolean(bool value) { return Variant(Bool{value ? kVariantTrue : kVariantFalse}); }
  static Variant string(std::u16string value) { return Variant(std::move(value)); }
  static Variant date(double value) { return Variant(Date{value}); }
  static Variant error(HResult code) { return Variant(Error{code}); }
  static Variant object(ObjectHandle handle) { return Variant(std::move(handle)); }
  // An optional argument left out.
  static Variant missing() { return error(kParamNotFound); }

  VarType type() const;

  // Each is valid only for its own type.
  std::int32_t i4_value() const { return std::get<Int>(value_).value; }
  VariantBool bool_value() const { return std::get<Bool>(value_).value; }
  const std::u16string& string_value() const { return std::get<std::u16string>(value_); }
  double date_value() const { return std::get<Date>(value_).value; }
  HResult error_value() const { return std::get<Error>(value_).value; }
  // Takes the object out; an empty handle for any other type.
  ObjectHandle take_object();

 private:
  struct Int {
    std::int32_t value;
  };
  struct Bool {
    VariantBool value;
  };
  struct Date {
    double value;
  };
  struct Error {
    HResult value;
  };
  using Value = std::variant<std::monostate, Int, Bool, std::u16string, Date, Error, ObjectHandle>;
  explicit Variant(Value value) : value_(std::move(value)) {}

  Value value_;
};

// The outcome of a call: a value, or a failure with the callee's own
// description of it when it gave one.
struct Invoked {
  HResult status = kOk;
  Variant value;
  std::u16string description;

  bool ok() const { return !failed(status); }
  static Invoked success(Variant value = {}) { return {kOk, std::move(value), {}}; }
  static Invoked failure(HResult status, std::u16string description = {}) {
    return {status, {}, std::move(description)};
  }
};

// The character of `text` at `at`, a surrogate pair joined; `at` moves past
// it. A surrogate without its partner comes back as it is.
char32_t next_code_point(std::u16string_view text, std::size_t& at);
inline bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Text in the locale's multibyte encoding to automation strings and back.
// Bytes the locale cannot decode become U+FFFD; characters it cannot encode
// become '?'.
std::u16string to_automation_string(std::string_view text);
std::string from_automation_string(std::u16string_view text);

}  // namespace t2o::automation
