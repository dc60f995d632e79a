/*
 * Turns a printed form page into canvas calls and page-wide numbers. grid_for turns a device
 * resolution into the pixel size of one form column (a tenth of an inch) and one row (a sixth).
 * The scale, clip, footer and element functions all multiply column and row counts by that grid.
 * draw_element decodes one element's bytes, places it by column, row and their fractions, and
 * picks a text, field, box, fill or bit-strip call. printer_status_text and scan_font_description
 * do not use the grid: the first maps status bits to a word, the second reads a font description
 * through a NumberReader.
 */
#include "winbars32/core/print_page.h"

#include <array>

namespace winbars {

PageGrid grid_for(std::int32_t dots_per_inch_x, std::int32_t dots_per_inch_y) {
  // Integer division truncates, so 300 dpi gives a 30 by 50 grid and 96 dpi gives 9 by 16.
  return {dots_per_inch_x / 10, dots_per_inch_y / 6};
}

std::optional<PageScale> page_scale(PageGrid grid, std::int32_t n) {
  if (n == 0) return std::nullopt;
  const std::int32_t width = kPageColumns * grid.column_width;
  const std::int32_t height = kPageRows * grid.row_height;
  // The division is unsigned, so a negative n such as -1 divides by 0xFFFFFFFF and gives 0 for any
  // page width; the window then equals the viewport. With a 30 by 50 grid and n = 4, the viewport
  // is 2550 by 3300 and the window is 2550 + 637 = 3187 wide.
  const auto squeeze = static_cast<std::uint32_t>(width) / static_cast<std::uint32_t>(n);
  return PageScale{{width, height}, {static_cast<std::int32_t>(width + squeeze), height}};
}

Transform quarter_turn(std::int32_t q, std::int32_t x, std::int32_t y) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // The mask folds any q into 0 to 3, so -1 acts as 3. Each case leaves (x, y) in place. For q = 1
  // at (10, 20), dx = 30 and dy = 10, and (10, 20) maps to (-20 + 30, 10 + 10) = (10, 20).
  switch (q & 3) {
    case 1:
      return {0, 1, -1, 0, fx + fy, fy - fx};
    case 2:
      return {-1, 0, 0, -1, 2 * fx, 2 * fy};
    case 3:
      return {0, -1, 1, 0, fx - fy, fx + fy};
    default:
      return {1, 0, 0, 1, 0, 0};
  }
}

void draw_footer(PrintCanvas& canvas, PageGrid grid, std::int32_t rows_per_page,
                 std::string_view title, std::int32_t title_font) {
  // The footer sits one row below the last row: 60 rows of 50 give y = 61 * 50 = 3050.
  const std::int32_t y = (rows_per_page + 1) * grid.row_height;
  canvas.select_font(title_font);
  canvas.set_text_align(kAlignCentre);
  // The title is centred on column 43. Multiplying before halving keeps it exact: 86 * 30 / 2 =
  // 1290.
  canvas.text_out(86 * grid.column_width / 2, y, title);
  canvas.set_text_align(kAlignRight);
  canvas.text_out(83 * grid.column_width, y, kNotOfficial);
  canvas.set_text_align(kAlignLeft);
  canvas.text_out(0, y, kPreparerOnly);
}

Rect page_clip(PageGrid grid, std::int32_t form_width, std::int32_t rows_per_page) {
  // The bottom reaches one pixel below the rows: 60 rows of 50 give 3001, and 80 columns of 30
  // give 2400.
  return {0, 0, form_width * grid.column_width, rows_per_page * grid.row_height + 1};
}

namespace {

// Element bytes: row key 0-3, type 4, colour 5, column 6, style 7, column
// fraction 8 (thirtieths), row fraction 9 (fiftieths), then the payload. Box
// types start the payload with width, height and their fractions.
enum : std::size_t {
  kType = 4,
  kColour = 5,
  kColumn = 6,
  kStyle = 7,
  kColumnFraction = 8,
  kRowFraction = 9,
  kPayload = 10,
  // Box elements read the first four payload bytes as their size, so box text begins at byte 14.
  kBoxColumns = 10,
  kBoxRows = 11,
  kBoxColumnFraction = 12,
  kBoxRowFraction = 13,
  kBoxPayload = 14,
};
// The length byte counts two bytes past the text.
constexpr std::size_t kTextOverhead = 12;
// A box's overhead is the 12 bytes of a text element plus its 4 size bytes.
constexpr std::size_t kBoxOverhead = 16;

// Read as signed, style bytes 0x40 to 0x7F align right and 0x80 to 0xBF align centre. Bytes 0xC0
// to 0xFF (-64 to -1) and 0 to 0x3F align left. Right and centre therefore match the turn values 1
// and 2.
std::uint32_t alignment_of(std::uint8_t style) {
  const auto signed_style = static_cast<std::int8_t>(style);
  if (signed_style >= 64) return kAlignRight;
  if (signed_style < -64) return kAlignCentre;
  return kAlignLeft;
}

// Returns a view into the element without copying. The overhead checks in draw_element keep from +
// length within the span.
std::string_view text_at(std::span<const std::uint8_t> e, std::size_t from, std::size_t length) {
  return {reinterpret_cast<const char*>(e.data() + from), length};
}

std::int32_t at_least_one(std::int64_t v) { return v < 1 ? 1 : static_cast<std::int32_t>(v); }

}  // namespace

void draw_element(PrintCanvas& canvas, PageGrid grid, std::int32_t row, std::int32_t page_offset,
                  std::span<const std::uint8_t> e) {
  // Bytes up to the row fraction, at index 9, must exist before the type and position can be read.
  if (e.size() <= kRowFraction) return;
  const std::uint8_t type = e[kType];
  const bool box_type = type == 0x10 || (type >= 0x31 && type <= 0x33) || type == 0x35;
  const bool text_type = type == 0x30 || type == 0x34 || type >= 0x40;
  // Type 0x20, for one, is neither a box nor text and draws nothing.
  if (!box_type && !text_type) return;
  const std::size_t length = e.size();
  // This check comes after the type is known, so that length - overhead below can never wrap
  // around as an unsigned value.
  if (length < (box_type ? kBoxOverhead : kTextOverhead)) return;

  // Widening to 64 bits keeps the products below from overflowing before the cast.
  const std::int64_t cw = grid.column_width;
  const std::int64_t rh = grid.row_height;
  // Column fractions are thirtieths, floored: with columns of 60, fraction 15 and column 3, x = 30
  // + 180 = 210.
  const auto x = static_cast<std::int32_t>(cw * e[kColumnFraction] / 30 + cw * e[kColumn]);
  // With rows of 100, row 2, fraction 25 and an offset of -100, y = 200 + 50 - 100 = 150.
  const auto y = static_cast<std::int32_t>(rh * row + rh * e[kRowFraction] / 50 + page_offset);
  const std::uint8_t style = e[kStyle];
  const std::int32_t font = style & 0x3F;
  // The top two style bits serve three uses: the turn count, the alignment through alignment_of,
  // and a field's frame.
  const std::int32_t turns = style >> 6;

  if (text_type) {
    const std::string_view text = text_at(e, kPayload, length - kTextOverhead);
    if (type >= 0x40) {
      // A text field: always from x, in the first font; the style's top
      // bits choose its frame.
      canvas.select_font(0);
      canvas.set_text_align(kAlignLeft);
      canvas.text_out(x, y, text);
      const auto chars = static_cast<std::int64_t>(length - kTextOverhead);
      // Frames extend one pixel past the row's height.
      const auto bottom = static_cast<std::int32_t>(y + rh + 1);
      if (turns == 1) {
        // With 5 characters, x = 210 and columns of 60, this frame runs from 180 to 210 + 300 + 30
        // + 1 = 541. Its width comes from the character count, not from the drawn text.
        canvas.outline_box({static_cast<std::int32_t>(x - cw / 2), y,
                            static_cast<std::int32_t>(x + chars * cw + cw / 2 + 1), bottom});
      } else if (turns == 2) {
        // With the same numbers, this frame runs from 150 to 210 + 360 + 1 = 571.
        canvas.outline_box({static_cast<std::int32_t>(x - cw), y,
                            static_cast<std::int32_t>(x + (chars + 1) * cw + 1), bottom});
      } else if (turns == 3) {
        const auto under = static_cast<std::int32_t>(y + rh);
        canvas.line(x, under, static_cast<std::int32_t>(x + chars * cw), under);
      }
      return;
    }
    canvas.select_font(font);
    canvas.set_text_align(alignment_of(style));
    // Text of type 0x30, text with no turns, and a host that cannot transform all fall back to
    // plain text. The alignment from the style still applies, so 0x40 is drawn right-aligned.
    if (type == 0x34 && turns != 0 && canvas.can_transform())
      canvas.turned_text_out(quarter_turn(turns, x, y), x, y, text);
    else
      canvas.text_out(x, y, text);
    return;
  }

  // Width and height are each at least 1.
  const std::int32_t w = at_least_one(cw * e[kBoxColumnFraction] / 30 + cw * e[kBoxColumns]);
  const std::int32_t h = at_least_one(rh * e[kBoxRowFraction] / 50 + rh * e[kBoxRows]);
  const Rect box{x, y, x + w, y + h};
  const std::string_view text = text_at(e, kBoxPayload, length - kBoxOverhead);
  switch (type) {
    case 0x10:
      canvas.fill(e[kColour], box);
      break;
    case 0x31:
      canvas.solid_box(box);
      break;
    case 0x32: {
      canvas.outline_box(box);
      canvas.select_font(font);
      const std::uint32_t align = alignment_of(style);
      canvas.set_text_align(align);
      // The text sits half a column inside the right or left edge, or at the middle. With x = 210,
      // w = 120 and columns of 60, the three choices give 300, 270 and 240.
      const std::int32_t at = align == kAlignRight    ? x + w - grid.column_width / 2
                              : align == kAlignCentre ? x + w / 2
                                                      : x + grid.column_width / 2;
      canvas.text_out(at, y, text);
      break;
    }
    // The box size is read but not drawn; only the text at the box's corner is output.
    case 0x33:
      canvas.select_font(font);
      canvas.set_text_align(alignment_of(style));
      canvas.text_out(x, y, text);
      break;
    case 0x35:
      // The bits are the payload after the four size bytes; the strip is stretched over the box.
      canvas.bit_strip({e.data() + kBoxPayload, length - kBoxOverhead}, box);
      break;
    default:
      break;
  }
}

std::string_view printer_status_text(std::uint32_t status) {
  static constexpr std::array<std::string_view, 23> kWords = {
      "Paused",        "Error",     "Pending Deletion",
      "Paper Jam",     "Paper Out", "Manual Feed",
      "Paper Problem", "Offline",   "IO Active",
      "Busy",          "Printing",  "Output Bin Full",
      "Not Available", "Waiting",   "Processing",
      "Initializing",  "Warming",   "Toner Low",
      "No Toner",      "Page Punt", "User Intervention",
      "Out of Memory", "Door Open"};
  // Bit i maps to word i, and the lowest set bit wins. For example, 0x88 gives "Paper Jam" from
  // bit 3, not "Offline" from bit 7. Bits 23 and up have no word.
  for (std::size_t bit = 0; bit < kWords.size(); ++bit)
    if (status & (1u << bit)) return kWords[bit];
  return "Ready";
}

// The cursor is taken by value, so the caller's cursor does not move. Letters are matched after
// take_lowered, so "P8" reads as a point size. Blanks and any other characters are skipped.
// Without a "+", the loop runs out and nothing is returned.
std::optional<FontRequest> scan_font_description(Cursor cursor, NumberReader& reader) {
  FontRequest font;
  while (!cursor.empty()) {
    switch (cursor.take_lowered()) {
      case 'p':
        font.points = reader.count(cursor);
        font.has_points = true;
        break;
      case 's':
        // Only the low byte of the number is kept.
        font.char_set = static_cast<std::uint8_t>(reader.count(cursor));
        break;
      case 'h':
        font.pitch_and_family = static_cast<std::uint8_t>(reader.count(cursor));
        break;
      case '+': {
        // The face must leave room for the zero that the default initialisation put in face: 31
        // characters fit, while 32 are refused.
        if (cursor.remaining >= FontRequest::kFaceSize) return std::nullopt;
        for (std::uint32_t i = 0; i < cursor.remaining; ++i) font.face[i] = cursor.text[i];
        return font;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace winbars
