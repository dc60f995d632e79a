// Character classes of the plain ASCII texts our file formats use, the same
// whatever the process's locale says.
#pragma once

#include <string_view>

namespace platform {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text too.
constexpr bool is_digits(std::string_view text) {
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

}  // namespace platform
