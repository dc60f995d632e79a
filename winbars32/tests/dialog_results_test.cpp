/*
 * Checks two dialog helpers against tables. scan_colour reads r, g and b letters into a colour,
 * and colour_text prints that colour back as three zero-padded fields. shape_file_result rewrites
 * a file-dialog buffer in place and returns how many of its bytes form the result. Each case runs
 * the whole round trip and names its input on failure.
 */
#include "winbars32/core/dialog_results.h"

#include <gtest/gtest.h>

#include <string>

#include "winbars32/testing/plain_numbers.h"

namespace winbars {
namespace {

TEST(ColourDialog, LettersInAnyOrderAndHeldToAByte) {
  struct Case {
    std::string value;
    std::uint32_t initial;
    std::string text;
  };
  // Letters may come in any order or case, and blanks are ignored. A missing part is 0, and values
  // outside 0 to 255 are clamped, so "r300g-4" gives 255 and 0. Red is the low byte: r255 g128 b0
  // packs to 0x0080FF.
  const Case cases[] = {
      {"r255g128b0", 0x0080FF, "r255g128b000"},
      {"b0g128r255", 0x0080FF, "r255g128b000"},
      {"R1 G2 B3", 0x030201, "r001g002b003"},
      {"g7", 0x000700, "r000g007b000"},
      {"", 0, "r000g000b000"},
      {"r300g-4", 0x0000FF, "r255g000b000"},
  };
  PlainNumbers numbers;
  for (const Case& c : cases) {
    const Colour colour = scan_colour(cursor_over(c.value), numbers);
    EXPECT_EQ(colour.value(), c.initial) << c.value;
    const auto text = colour_text(Colour::from_value(colour.value()));
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text) << c.value;
  }
}

TEST(FileDialog, ResultShapes) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string buffer;
    std::uint32_t flags;
    std::uint16_t offset;
    std::string result;
  };
  // The "s" literals keep their embedded zeros. Without kAllowMultiSelect the result ends at the
  // first zero. With it, a single path is split at the offset into folder, zero, name. An offset
  // past the buffer leaves the path whole.
  const Case cases[] = {
      {"one file", "/srv/returns/smith.txt\0junk"s, 0, 13, "/srv/returns/smith.txt"},
      {"several allowed, one chosen", "/srv/returns/smith.txt\0\0"s, kAllowMultiSelect, 13,
       "/srv/returns\0smith.txt"s},
      {"several chosen", "/srv/returns\0a.txt\0b.txt\0c.txt\0\0junk"s, kAllowMultiSelect, 13,
       "/srv/returns\0a.txt\0b.txt\0c.txt"s},
      {"a file at the root", "/a.txt\0\0"s, kAllowMultiSelect, 1, "\0a.txt"s},
      {"no terminator", "/tmp/x"s, 0, 5, "/tmp/x"},
      {"no terminator, several", "/tmp/x"s, kAllowMultiSelect, 5, "/tmp\0x"s},
      {"offset past the buffer", "/tmp/x\0\0"s, kAllowMultiSelect, 400, "/tmp/x"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.buffer;
    // The buffer is a copy, since the call rewrites it.
    const std::uint32_t length = shape_file_result(buffer, c.flags, c.offset);
    EXPECT_EQ(buffer.substr(0, length), c.result) << c.name;
  }
}

}  // namespace
}  // namespace winbars
