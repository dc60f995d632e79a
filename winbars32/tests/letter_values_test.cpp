/*
 * Table tests for the letter-coded scanners, each read through PlainNumbers, and for scaled_size,
 * which turns a real size into pixels. Part widths, control settings, item sizes and message
 * requests are each scanned from a string and checked field by field. SCOPED_TRACE names the input
 * of any failing case.
 */
#include "winbars32/core/letter_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "winbars32/testing/plain_numbers.h"

namespace winbars {
namespace {

TEST(PartWidths, LettersPickTheWidthsAndTooManyAreRefused) {
  struct Case {
    std::string value;
    std::size_t parts;
    std::int32_t result;
    std::vector<std::int32_t> widths;
  };
  // Each "p" fills the next slot, in either case, and other text such as "and" is skipped. The
  // result is the number of slots filled. Input with no "p" gives 0. More "p"s than slots,
  // including any "p" when there are no slots, gives -1.
  const Case cases[] = {
      {"p100p200", 2, 2, {100, 200}},
      {"P100 and p-1", 2, 2, {100, -1}},
      {"p100", 3, 1, {100}},
      {"", 2, 0, {}},
      {"100 200", 2, 0, {}},
      {"p100p200p300", 2, -1, {}},
      {"p5", 0, -1, {}},
  };
  PlainNumbers numbers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The vector's size is the bound the scanner enforces, and only the first result entries are
    // compared.
    std::vector<std::int32_t> widths(c.parts, 0);
    ASSERT_EQ(scan_part_widths(cursor_over(c.value), numbers, widths), c.result);
    if (c.result >= 0) {
      EXPECT_EQ(std::vector<std::int32_t>(widths.begin(), widths.begin() + c.result), c.widths);
    }
  }
}

TEST(ControlSettings, SizesFollowTheDivisorInForceWhenRead) {
  struct Case {
    std::string value;
    bool has_width, has_height;
    std::int32_t width, height;
  };
  // Average character width 7, line height 16.
  const Case cases[] = {
      {"v2w10", true, false, 35, 0},  {"w10v2", true, false, 70, 0}, {"d1.5", false, true, 0, 24},
      {"v0w3", true, false, 21, 0},   {"W10D2", true, true, 70, 32}, {"v2d1w1", true, true, 3, 8},
      {"q w4 z", true, false, 28, 0},
  };
  PlainNumbers numbers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Cursor cursor = cursor_over(c.value);
    // With unit {7, 16}, "v" sets the divisor for sizes read after it. So "v2w10" gives 10 * 7 / 2
    // = 35, while "w10v2" gives 70. "v2d1w1" gives 16 / 2 = 8 and 7 / 2 = 3, and "v0" divides by
    // 1.
    const ControlSettings s = scan_control_settings(cursor, numbers, {7, 16});
    EXPECT_EQ(s.has_width, c.has_width);
    EXPECT_EQ(s.has_height, c.has_height);
    if (c.has_width) {
      EXPECT_EQ(s.width, c.width);
    }
    if (c.has_height) {
      EXPECT_EQ(s.height, c.height);
    }
    // The scanner advances the caller's cursor and must consume all of it, unknown letters
    // included.
    EXPECT_TRUE(cursor.empty());
  }
}

TEST(ControlSettings, StylesFontAndClassName) {
  PlainNumbers numbers;
  // Hexadecimal digits run on ("0x800e" is one number): blanks part them.
  const std::string value = "s0x40000000|0x800 e0x200 f3+Edit";
  Cursor cursor = cursor_over(value);
  const ControlSettings s = scan_control_settings(cursor, numbers, {7, 16});
  // The two styles are ORed together, and "e" reads the extended style separately.
  EXPECT_EQ(s.style, 0x40000800u);
  EXPECT_EQ(s.ex_style, 0x200u);
  ASSERT_TRUE(s.has_font);
  EXPECT_EQ(s.font_number, 3);
  ASSERT_TRUE(s.has_class_name);
  EXPECT_STREQ(s.class_name, "Edit");

  // The name is the rest of the value, letters included, and ends the scan;
  // 63 bytes fit the field, a longer name is cut there.
  for (const std::size_t length : {63u, 64u, 200u}) {
    const std::string name(length, 'w');
    const std::string with_name = "+" + name;
    Cursor c = cursor_over(with_name);
    const ControlSettings named = scan_control_settings(c, numbers, {7, 16});
    // The name's letters, such as "w", are not read as sizes.
    EXPECT_FALSE(named.has_width);
    EXPECT_EQ(std::string(named.class_name), name.substr(0, 63)) << length;
  }
}

TEST(ControlSettings, ScaledSizesNeverFault) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double real;
    std::int32_t unit, divisor, size;
  };
  // The real is multiplied by the unit and truncated, then divided by the divisor taken as
  // unsigned. A product that is NaN, infinite or outside the int range gives 0. For example, -1.5
  // * 7 = -10.5 truncates to -10, which is 4294967286 unsigned, and halving it gives 2147483643.
  const Case cases[] = {
      {10, 7, 2, 35},
      {1.5, 16, 1, 24},
      {3, 7, 0, 21},  // a divisor of 0 counts as 1
      {std::nan(""), 7, 1, 0},
      {inf, 7, 1, 0},
      {1e12, 7, 1, 0},  // does not fit an int
      {4e8, 7, 1, 0},   // nor does the product
      // Truncated first, then divided without sign: -10 / 2 as unsigned.
      {-1.5, 7, 2, static_cast<std::int32_t>(0xFFFFFFF6u / 2)},
      {10, 7, -1, 0},  // 70 / 0xFFFFFFFF
  };
  for (const Case& c : cases)
    EXPECT_EQ(scaled_size(c.real, c.unit, c.divisor), c.size) << c.real << " " << c.divisor;
}

TEST(ItemSize, LinesAndCharactersEachOnlyWhenGiven) {
  PlainNumbers numbers;
  // "d2" gives 2 * 16 = 32 and "W3" gives 3 * 7 = 21. A size that is not given keeps its flag
  // false.
  const ItemSize both = scan_item_size(cursor_over("d2W3"), numbers, {7, 16});
  EXPECT_TRUE(both.has_height && both.has_width);
  EXPECT_EQ(both.height, 32);
  EXPECT_EQ(both.width, 21);
  const ItemSize width_only = scan_item_size(cursor_over("w5"), numbers, {7, 16});
  EXPECT_FALSE(width_only.has_height);
  EXPECT_EQ(width_only.width, 35);
}

TEST(Message, LettersBuildTheRequest) {
  struct Case {
    std::string value;
    std::uint32_t message;
    WParamSource wparam_source;
    std::int32_t wparam;
    ParamSource lparam_source;
    std::int32_t lparam;
    std::int32_t window;
    ResultKind result;
  };
  using P = ParamSource;
  using W = WParamSource;
  using R = ResultKind;
  // The message number after "m" is hexadecimal: "m1f4" is 500. In the table, "r" after the colon
  // asks for a text result with a text-capacity wparam, and a later "w9" turns the wparam back
  // into a number. "h" sets the window, "l" sets the lparam, and "v", "a", "b", "d" and "s" pick
  // the other kinds. "x" is skipped.
  const Case cases[] = {
      {"m1f4:w3", 0x1F4, W::kNumber, 3, P::kNumber, 0, 0, R::kPlain},
      {"M1F4:W3", 0x1F4, W::kNumber, 3, P::kNumber, 0, 0, R::kPlain},
      {"m1f4", 0x1F4, W::kNumber, 0, P::kNumber, 0, 0, R::kPlain},
      {"m0c:r", 0x0C, W::kTextCapacity, 0, P::kTextResult, 0, 0, R::kTextLength},
      {"m0e:rw9", 0x0E, W::kNumber, 9, P::kTextResult, 0, 0, R::kTextLength},
      {"m400:h7l-2v", 0x400, W::kNumber, 0, P::kNumber, -2, 7, R::kAlternative},
      {"m401:da", 0x401, W::kNumber, 0, P::kFurtherArgument, 0, 0, R::kTextPointer},
      {"m402:b", 0x402, W::kNumber, 0, P::kCallRecord, 0, 0, R::kPlain},
      {"m403:s", 0x403, W::kNumber, 0, P::kTextCharacters, 0, 0, R::kPlain},
      {"x5w2", 0, W::kNumber, 2, P::kNumber, 0, 0, R::kPlain},
      // Digits other than 0-9 and a-f count by their code: "g" is 16.
      {"mg:", 16, W::kNumber, 0, P::kNumber, 0, 0, R::kPlain},
      {"", 0, W::kNumber, 0, P::kNumber, 0, 0, R::kPlain},
  };
  PlainNumbers numbers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const MessageRequest r = scan_message(cursor_over(c.value), numbers);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.wparam_source, c.wparam_source);
    EXPECT_EQ(r.wparam, c.wparam);
    EXPECT_EQ(r.lparam_source, c.lparam_source);
    EXPECT_EQ(r.lparam, c.lparam);
    EXPECT_EQ(r.window, c.window);
    EXPECT_EQ(r.result, c.result);
  }
}

}  // namespace
}  // namespace winbars
