/*
 * Gives variants their type tags and names, and converts text between the locale's multibyte
 * encoding and UTF-16 automation strings. Both directions walk code points: surrogate pairs are
 * joined on the way out and split on the way in. A failed conversion is replaced by a substitute
 * character and the conversion state is reset.
 */
#include "tarntooutlook/automation/variant.h"

#include <cwchar>

namespace t2o::automation {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

void append_utf16(std::u16string& out, char32_t c) {
  // Surrogate values and anything past U+10FFFF are not characters, so they become U+FFFD.
  if (is_surrogate(c)) {
    out += kReplacement;
  } else if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else if (c <= 0x10FFFF) {
    // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give 0xD83D, and its low
    // ten bits, 0x200, give 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += kReplacement;
  }
}

}  // namespace

std::string_view type_name(VarType type) {
  switch (type) {
    case VarType::kEmpty:
      return "VT_EMPTY";
    case VarType::kI4:
      return "VT_I4";
    case VarType::kDate:
      return "VT_DATE";
    case VarType::kBstr:
      return "VT_BSTR";
    case VarType::kDispatch:
      return "VT_DISPATCH";
    case VarType::kError:
      return "VT_ERROR";
    case VarType::kBoolean:
      return "VT_BOOL";
  }
  return "VT_?";
}

VarType Variant::type() const {
  struct Tag {
    VarType operator()(std::monostate) const { return VarType::kEmpty; }
    VarType operator()(const Int&) const { return VarType::kI4; }
    VarType operator()(const Bool&) const { return VarType::kBoolean; }
    VarType operator()(const std::u16string&) const { return VarType::kBstr; }
    VarType operator()(const Date&) const { return VarType::kDate; }
    VarType operator()(const Error&) const { return VarType::kError; }
    VarType operator()(const ObjectHandle&) const { return VarType::kDispatch; }
  };
  return std::visit(Tag{}, value_);
}

ObjectHandle Variant::take_object() {
  // Moving the handle out leaves the alternative in place, so type() still reports VT_DISPATCH
  // afterwards.
  if (auto* handle = std::get_if<ObjectHandle>(&value_)) return std::move(*handle);
  return {};
}

char32_t next_code_point(std::u16string_view text, std::size_t& at) {
  const char32_t c = text[at++];
  // Only a high half followed by a low half joins: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600. Any other unit returns alone and moves `at` by one.
  if (c >= 0xD800 && c <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
  return c;
}

std::u16string to_automation_string(std::string_view text) {
  std::u16string out;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t c = 0;
    const std::size_t used = std::mbrtowc(&c, text.data(), text.size(), &state);
    // The whole remaining text is offered each time, so -2 can only mean the text ends
    // mid-character.
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      // Undecodable or cut short: one byte is lost, the rest still reads.
      out += kReplacement;
      text.remove_prefix(1);
      state = {};
      continue;
    }
    append_utf16(out, static_cast<char32_t>(c));
    text.remove_prefix(used == 0 ? 1 : used);  // 0: an embedded NUL
  }
  return out;
}

std::string from_automation_string(std::u16string_view text) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    // Surrogates that next_code_point left unpaired have no multibyte form.
    if (is_surrogate(c)) {
      out += '?';
      continue;
    }
    const std::size_t made = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    if (made == static_cast<std::size_t>(-1)) {
      out += '?';
      state = {};
      continue;
    }
    out.append(bytes, made);
  }
  return out;
}

}  // namespace t2o::automation
