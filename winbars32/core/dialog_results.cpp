/*
 * Shapes dialog results for a script. It reads a colour from its letter-coded value, writes a
 * colour back as fixed-width text, and cuts the file dialog's buffer to the length of its result.
 */
#include "winbars32/core/dialog_results.h"

#include <cstring>

namespace winbars {

// Other bytes are skipped and a repeated letter overrides the earlier one; a count of 300 after
// "r" gives red 255.
Colour scan_colour(Cursor cursor, NumberReader& reader) {
  const auto component = [&] {
    const std::int32_t n = reader.count(cursor);
    return static_cast<std::uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
  };
  Colour colour;
  while (!cursor.empty()) {
    switch (cursor.take_lowered()) {
      case 'r':
        colour.red = component();
        break;
      case 'g':
        colour.green = component();
        break;
      case 'b':
        colour.blue = component();
        break;
      default:
        break;
    }
  }
  return colour;
}

std::array<char, kColourTextLength> colour_text(Colour colour) {
  std::array<char, kColourTextLength> text{};
  const std::uint8_t parts[] = {colour.red, colour.green, colour.blue};
  const char letters[] = {'r', 'g', 'b'};
  for (std::size_t i = 0; i < 3; ++i) {
    // Four bytes per component, its letter and three zero-padded digits, so 7 gives "r007".
    char* at = text.data() + 4 * i;
    at[0] = letters[i];
    at[1] = static_cast<char>('0' + parts[i] / 100);
    at[2] = static_cast<char>('0' + parts[i] / 10 % 10);
    at[3] = static_cast<char>('0' + parts[i] % 10);
  }
  return text;
}

std::uint32_t shape_file_result(std::span<char> buffer, std::uint32_t flags,
                                std::uint16_t name_offset) {
  const auto length_from = [&](std::size_t at) {
    const void* nul = std::memchr(buffer.data() + at, '\0', buffer.size() - at);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data())
               : buffer.size();
  };
  if ((flags & kAllowMultiSelect) == 0) return static_cast<std::uint32_t>(length_from(0));
  if (name_offset != 0 && name_offset <= buffer.size()) buffer[name_offset - 1] = '\0';
  // Names follow each other, each with its NUL, up to an empty one.
  std::size_t end = 0;
  for (;;) {
    const std::size_t name_end = length_from(end);
    // An empty name after a NUL ends the list, and the length stops before that NUL.
    // "dir\0a\0b\0\0" gives 7, and a NUL at index 0 does not end it.
    if (name_end == end && end != 0) return static_cast<std::uint32_t>(end - 1);
    if (name_end >= buffer.size()) return static_cast<std::uint32_t>(buffer.size());
    end = name_end + 1;
  }
}

}  // namespace winbars
