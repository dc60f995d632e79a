// What the file and colour dialogs give back to a script, shaped without a
// dialog: the chosen files as one text, and a colour as "rNNNgNNNbNNN".
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "winbars32/core/letter_values.h"

namespace winbars {

// The colour a ColorDlg value asks for: "r", "g" and "b" in either case, each
// followed by a number; missing components are 0 and each is held to 0-255,
// so a large red never spills into green.
struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  // As the platform's colour values hold it: red in the low byte.
  std::uint32_t value() const { return red | green << 8 | blue << 16u; }
  static Colour from_value(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
  }
};
Colour scan_colour(Cursor cursor, NumberReader& reader);

// "r255g128b000": twelve characters, no terminator.
inline constexpr std::size_t kColourTextLength = 12;
std::array<char, kColourTextLength> colour_text(Colour colour);

// The option that lets the file dialog return several files.
inline constexpr std::uint32_t kAllowMultiSelect = 0x200;

// The file dialog's buffer as the script gets it. A single choice is the
// path up to its NUL. With several allowed, the result is the folder, a NUL,
// and the names separated by NULs (up to the double NUL); the separator
// before the first name becomes a NUL when the dialog left a path there.
// Returns the result's length; the buffer is changed in place. A buffer
// with no terminator ends at its size.
std::uint32_t shape_file_result(std::span<char> buffer, std::uint32_t flags,
                                std::uint16_t name_offset);

}  // namespace winbars
