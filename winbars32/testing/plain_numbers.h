// A number reader with the host's syntax, for the scanners' tests: blanks
// skipped, an optional sign, decimal or 0x hexadecimal, styles joined with "|".
#pragma once

#include <cstdlib>
#include <string>

#include "winbars32/core/letter_values.h"

namespace winbars {

class PlainNumbers final : public NumberReader {
 public:
  // Each "|" ORs in the next integer, so "0x40000000|0x800" gives 0x40000800. The scan stops at
  // the first character that is not "|".
  std::uint32_t style(Cursor& cursor) override {
    std::uint32_t value = static_cast<std::uint32_t>(integer(cursor));
    while (!cursor.empty() && *cursor.text == '|') {
      advance(cursor, 1);
      value |= static_cast<std::uint32_t>(integer(cursor));
    }
    return value;
  }
  std::int32_t count(Cursor& cursor) override { return integer(cursor); }
  double real(Cursor& cursor) override {
    // The bytes are copied so that strtod stops within the cursor's text. The cursor advances by
    // exactly the characters strtod consumed.
    const std::string text(cursor.text, cursor.remaining);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    advance(cursor, static_cast<std::uint32_t>(end - text.c_str()));
    return value;
  }

 private:
  static void advance(Cursor& cursor, std::uint32_t count) {
    cursor.text += count;
    cursor.remaining -= count;
  }
  static std::int32_t integer(Cursor& cursor) {
    const std::string text(cursor.text, cursor.remaining);
    char* end = nullptr;
    // Base 0 lets strtoll take a sign, a 0x hexadecimal or a decimal number after blanks. When no
    // number is found, end equals the start, so the cursor does not move and 0 is returned. Larger
    // values are cut to 32 bits.
    const long long value = std::strtoll(text.c_str(), &end, 0);
    advance(cursor, static_cast<std::uint32_t>(end - text.c_str()));
    return static_cast<std::int32_t>(value);
  }
};

// The cursor points into text's buffer, so text must outlive the cursor.
inline Cursor cursor_over(const std::string& text) {
  return {static_cast<std::uint32_t>(text.size()), text.data()};
}

}  // namespace winbars
