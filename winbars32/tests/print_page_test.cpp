/*
 * Tests the printed-page code by drawing into RecordingCanvas, which turns each canvas call into
 * one string. A whole element or footer can then be compared as an ordered list. Helper builders
 * lay out element bytes the way draw_element reads them: a ten-byte head, the payload, and two
 * trailing bytes for the length rule. Expected positions are worked out on 600 and 300 dpi grids.
 */
#include "winbars32/core/print_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "winbars32/testing/plain_numbers.h"

namespace winbars {
namespace {

// Writes each canvas call as a line, so a page reads as a list.
class RecordingCanvas final : public PrintCanvas {
 public:
  // The flag sets what can_transform answers, so the same turned element can be drawn both ways.
  explicit RecordingCanvas(bool transforms = true) : transforms_(transforms) {}
  std::vector<std::string> calls;

  void select_font(std::int32_t n) override { add("font " + std::to_string(n)); }
  void set_text_align(std::uint32_t a) override { add("align " + std::to_string(a)); }
  void text_out(std::int32_t x, std::int32_t y, std::string_view t) override {
    add("text " + xy(x, y) + " " + std::string(t));
  }
  void fill(std::int32_t colour, Rect r) override {
    add("fill " + std::to_string(colour) + " " + rect(r));
  }
  void solid_box(Rect r) override { add("solid " + rect(r)); }
  void outline_box(Rect r) override { add("outline " + rect(r)); }
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    add("line " + xy(x1, y1) + " " + xy(x2, y2));
  }
  bool can_transform() override { return transforms_; }
  void turned_text_out(const Transform& t, std::int32_t x, std::int32_t y,
                       std::string_view text) override {
    // Only m12 is recorded: 1 for one quarter turn, 0 for two, -1 for three. QuarterTurns checks
    // the full transform.
    add("turned " + std::to_string(static_cast<int>(t.m12)) + " " + xy(x, y) + " " +
        std::string(text));
  }
  void bit_strip(std::span<const std::uint8_t> bits, Rect r) override {
    // Only the byte count and the rectangle are recorded, not the bits.
    add("bits " + std::to_string(bits.size()) + " " + rect(r));
  }

 private:
  void add(std::string s) { calls.push_back(std::move(s)); }
  static std::string xy(std::int32_t x, std::int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
  }
  static std::string rect(Rect r) { return xy(r.left, r.top) + "-" + xy(r.right, r.bottom); }
  bool transforms_;
};

// An element's bytes from the row key on; the length byte before them counts
// two bytes past the payload.
std::vector<std::uint8_t> element(std::uint8_t type, std::uint8_t style, std::uint8_t column,
                                  std::uint8_t column_fraction, std::uint8_t row_fraction,
                                  std::vector<std::uint8_t> payload, std::uint8_t colour = 0) {
  // draw_element never reads bytes 0 to 3, so the row key's values do not affect any case.
  const std::uint8_t head[] = {0,           0, 0, 2, type, colour, column, style, column_fraction,
                               row_fraction};
  // The two trailing zero bytes make size minus the overhead equal the payload's text length: "Hi"
  // gives 14 bytes and a text of 2.
  std::vector<std::uint8_t> e(std::size(head) + payload.size() + 2, 0);
  std::copy(std::begin(head), std::end(head), e.begin());
  std::copy(payload.begin(), payload.end(), e.begin() + std::size(head));
  return e;
}
std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }
// The four size bytes come first, then any text, as the box types expect.
std::vector<std::uint8_t> boxed(std::uint8_t columns, std::uint8_t rows, std::uint8_t cf,
                                std::uint8_t rf, const std::string& s = "") {
  std::vector<std::uint8_t> b = {columns, rows, cf, rf};
  for (const char c : s) b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

using Calls = std::vector<std::string>;

TEST(PrintElement, EachTypeAtItsPlace) {
  // 600 dpi: columns of 60, rows of 100. Row 2 on a page that starts at row 1.
  const PageGrid grid = grid_for(600, 600);
  ASSERT_EQ(grid.column_width, 60);
  ASSERT_EQ(grid.row_height, 100);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // The filled box's width is 60 * 15 / 30 + 120 = 150 and its height is 100 * 25 / 50 + 100 =
    // 150. So it ends at 360,300. Fractions 29 and 49 floor to 58 and 98.
    Calls calls;
    bool transforms = true;
  };
  // x = 60 * 15 / 30 + 60 * 3 = 210, y = 100 * 2 + 100 * 25 / 50 - 100 = 150.
  const Case cases[] = {
      {"text, left",
       element(0x30, 5, 3, 15, 25, text("Hi")),
       {"font 5", "align 0", "text 210,150 Hi"}},
      {"text, right",
       element(0x30, 64 + 2, 3, 15, 25, text("Hi")),
       {"font 2", "align 2", "text 210,150 Hi"}},
      {"text, centred below -64",
       element(0x30, 0xBF, 3, 15, 25, text("Hi")),
       {"font 63", "align 6", "text 210,150 Hi"}},
      {"text, -64 is left",
       element(0x30, 0xC0, 3, 15, 25, text("Hi")),
       {"font 0", "align 0", "text 210,150 Hi"}},
      {"fractions 29 and 49",
       element(0x30, 0, 0, 29, 49, text("x")),
       {"font 0", "align 0", "text 58,198 x"}},
      {"filled box",
       element(0x10, 0, 3, 15, 25, boxed(2, 1, 15, 25), 9),
       {"fill 9 210,150-360,300"}},
      {"solid box", element(0x31, 0, 3, 15, 25, boxed(2, 1, 0, 0)), {"solid 210,150-330,250"}},
      {"empty box is one pixel",
       element(0x31, 0, 3, 15, 25, boxed(0, 0, 0, 0)),
       {"solid 210,150-211,151"}},
      {"boxed text, right",
       element(0x32, 64, 3, 15, 25, boxed(2, 1, 0, 0, "ab")),
       {"outline 210,150-330,250", "font 0", "align 2", "text 300,150 ab"}},
      {"boxed text, centred",
       element(0x32, 0x81, 3, 15, 25, boxed(2, 1, 0, 0, "ab")),
       {"outline 210,150-330,250", "font 1", "align 6", "text 270,150 ab"}},
      {"boxed text, left",
       element(0x32, 0, 3, 15, 25, boxed(2, 1, 0, 0, "ab")),
       {"outline 210,150-330,250", "font 0", "align 0", "text 240,150 ab"}},
      {"text after box sizes",
       element(0x33, 1, 3, 15, 25, boxed(2, 1, 0, 0, "cd")),
       {"font 1", "align 0", "text 210,150 cd"}},
      {"turned text",
       element(0x34, 0x40, 3, 15, 25, text("up")),
       {"font 0", "align 2", "turned 1 210,150 up"}},
      {"turned text, host cannot turn",
       element(0x34, 0x40, 3, 15, 25, text("up")),
       {"font 0", "align 2", "text 210,150 up"},
       false},
      {"bit strip",
       element(0x35, 0, 3, 15, 25, boxed(2, 1, 0, 0, "\xF0\x0F\xAA")),
       {"bits 3 210,150-330,250"}},
      {"field, underlined",
       element(0x40, 0xC0, 3, 15, 25, text("12345")),
       {"font 0", "align 0", "text 210,150 12345", "line 210,250 510,250"}},
      {"field, box",
       element(0x41, 0x47, 3, 15, 25, text("12345")),
       {"font 0", "align 0", "text 210,150 12345", "outline 180,150-541,251"}},
      {"field, wide box",
       element(0xFF, 0x80, 3, 15, 25, text("12345")),
       {"font 0", "align 0", "text 210,150 12345", "outline 150,150-571,251"}},
      {"field, no frame",
       element(0x40, 0x3F, 3, 15, 25, text("1")),
       {"font 0", "align 0", "text 210,150 1"}},
      {"other type", element(0x20, 0, 3, 15, 25, text("zz")), {}},
  };
  for (const Case& c : cases) {
    RecordingCanvas canvas(c.transforms);
    // Row 2 on rows of 100 with an offset of -100 puts the element at y = 100 before its row
    // fraction is added.
    draw_element(canvas, grid, 2, -100, c.bytes);
    EXPECT_EQ(canvas.calls, c.calls) << c.name;
  }
}

TEST(PrintElement, ShortElementsDrawNothing) {
  const PageGrid grid = grid_for(300, 300);
  // The empty and 9-byte inputs fail the ten-byte head check. The 11-byte text and 15-byte box
  // fail their type's overhead.
  const std::vector<std::vector<std::uint8_t>> shorts = {
      {},
      {0, 0, 0, 0, 0x30, 0, 0, 0, 0},
      {0, 0, 0, 0, 0x30, 0, 0, 0, 0, 0, 0},              // 11 bytes: text needs 12
      {0, 0, 0, 0, 0x31, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 15 bytes: a box needs 16
  };
  for (const auto& bytes : shorts) {
    RecordingCanvas canvas;
    draw_element(canvas, grid, 0, 0, bytes);
    EXPECT_TRUE(canvas.calls.empty()) << bytes.size();
  }
}

TEST(PrintPage, FooterClipAndScale) {
  const PageGrid grid = grid_for(300, 300);  // 30 x 50
  RecordingCanvas canvas;
  // The footer's y is 61 * 50 = 3050. The title's x is 86 * 30 / 2 = 1290 and the notice ends at
  // 83 * 30 = 2490. Each text follows its own alignment call.
  draw_footer(canvas, grid, 60, "Form 1040", 4);
  EXPECT_EQ(canvas.calls, (Calls{"font 4", "align 6", "text 1290,3050 Form 1040", "align 2",
                                 "text 2490,3050 Not an official document", "align 0",
                                 "text 0,3050 For preparer use only"}));
  EXPECT_EQ(page_clip(grid, 80, 60), (Rect{0, 0, 2400, 3001}));

  EXPECT_FALSE(page_scale(grid, 0));
  const auto four = page_scale(grid, 4);
  ASSERT_TRUE(four);
  // The viewport is 85 * 30 = 2550 by 66 * 50 = 3300, and the squeeze is 2550 / 4 = 637.
  EXPECT_EQ(four->viewport.cx, 2550);
  EXPECT_EQ(four->viewport.cy, 3300);
  EXPECT_EQ(four->window.cx, 2550 + 637);
  EXPECT_EQ(four->window.cy, 3300);
  EXPECT_EQ(page_scale(grid, -1)->window.cx, 2550);  // divided as unsigned
}

TEST(PrintPage, QuarterTurns) {
  // Every case keeps (10, 20) fixed. For q = 3, dx = 10 - 20 = -10 and dy = 10 + 20 = 30.
  EXPECT_EQ(quarter_turn(0, 10, 20), (Transform{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(quarter_turn(1, 10, 20), (Transform{0, 1, -1, 0, 30, 10}));
  EXPECT_EQ(quarter_turn(2, 10, 20), (Transform{-1, 0, 0, -1, 20, 40}));
  EXPECT_EQ(quarter_turn(3, 10, 20), (Transform{0, -1, 1, 0, -10, 30}));
}

TEST(PrinterStatus, LowestBitWithAWord) {
  // Bit 23 (0x800000) has no word, so it reads "Ready" alone, and 0x800080 reads "Offline" from
  // bit 7.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "Ready"},        {0x1, "Paused"},       {0x80, "Offline"},
      {0x88, "Paper Jam"}, {0x2000, "Waiting"},   {0x400000, "Door Open"},
      {0x800000, "Ready"}, {0x800080, "Offline"}, {0x100000, "User Intervention"},
  };
  for (const auto& [status, word] : cases) EXPECT_EQ(printer_status_text(status), word) << status;
}

TEST(FontDescription, FaceNeededAndBounded) {
  PlainNumbers numbers;
  // Blanks between parts are skipped, and the face is everything after "+".
  const std::string full = "p10 s0 h34 +Arial";
  const auto arial = scan_font_description(cursor_over(full), numbers);
  ASSERT_TRUE(arial);
  EXPECT_TRUE(arial->has_points);
  EXPECT_EQ(arial->points, 10);
  EXPECT_EQ(arial->pitch_and_family, 34);
  EXPECT_STREQ(arial->face, "Arial");

  const std::string face31 = "P8+" + std::string(31, 'F');
  const auto long_face = scan_font_description(cursor_over(face31), numbers);
  ASSERT_TRUE(long_face);
  EXPECT_EQ(std::string(long_face->face), std::string(31, 'F'));
  // 32 face characters leave no room for the ending zero, and a description without "+" has no
  // face. Both give nothing.
  EXPECT_FALSE(scan_font_description(cursor_over("p8+" + std::string(32, 'F')), numbers));
  EXPECT_FALSE(scan_font_description(cursor_over("p10s0"), numbers));
}

}  // namespace
}  // namespace winbars
