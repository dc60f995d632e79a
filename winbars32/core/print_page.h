// What a printed form page is made of, without a printer: the character grid,
// the footer, the page scale, the form elements and the printers' status
// words. Drawing goes to a canvas the printing handlers put on a device
// context, so every position can be checked against a recorded page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "winbars32/core/letter_values.h"

namespace winbars {

// A form is laid out on 10 columns and 6 rows per inch.
struct PageGrid {
  std::int32_t column_width;  // device pixels
  std::int32_t row_height;
};
PageGrid grid_for(std::int32_t dots_per_inch_x, std::int32_t dots_per_inch_y);

// An 8.5 x 11 inch page is 85 columns and 66 rows.
inline constexpr std::int32_t kPageColumns = 85;
inline constexpr std::int32_t kPageRows = 66;

struct Extent {
  std::int32_t cx;
  std::int32_t cy;
};
struct PageScale {
  Extent viewport;
  Extent window;
};
// PrtScale n: the page squeezed across to n / (n + 1) of its width. n = 0
// changes nothing.
std::optional<PageScale> page_scale(PageGrid grid, std::int32_t n);

struct Rect {
  std::int32_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

// The text alignments a form uses.
inline constexpr std::uint32_t kAlignLeft = 0;
inline constexpr std::uint32_t kAlignRight = 2;
inline constexpr std::uint32_t kAlignCentre = 6;

// A world transform: eM11, eM12, eM21, eM22, eDx, eDy.
struct Transform {
  float m11, m12, m21, m22, dx, dy;
  bool operator==(const Transform&) const = default;
};
// Quarter turns q (0 to 3) about (x, y).
Transform quarter_turn(std::int32_t q, std::int32_t x, std::int32_t y);

// Where a page's drawing goes. Font numbers are the host's; a number with no
// printer font means the device's default font.
class PrintCanvas {
 public:
  virtual ~PrintCanvas() = default;
  virtual void select_font(std::int32_t font_number) = 0;
  virtual void set_text_align(std::uint32_t align) = 0;
  virtual void text_out(std::int32_t x, std::int32_t y, std::string_view text) = 0;
  // The host colour as background, the rectangle filled with it, the
  // background transparent again.
  virtual void fill(std::int32_t colour_number, Rect rect) = 0;
  virtual void solid_box(Rect rect) = 0;    // black pen and brush
  virtual void outline_box(Rect rect) = 0;  // black pen, no brush
  virtual void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // Whether the host can turn the page's coordinates (its transform function).
  virtual bool can_transform() = 0;
  // Draws `text` at (x, y) under `turn`, then puts the identity back.
  virtual void turned_text_out(const Transform& turn, std::int32_t x, std::int32_t y,
                               std::string_view text) = 0;
  // One row of monochrome pixels, eight to a byte, stretched over `rect`.
  virtual void bit_strip(std::span<const std::uint8_t> bits, Rect rect) = 0;
};

inline constexpr std::string_view kNotOfficial = "Not an official document";
inline constexpr std::string_view kPreparerOnly = "For preparer use only";

// The footer under the page's rows, which the page offset does not move.
void draw_footer(PrintCanvas& canvas, PageGrid grid, std::int32_t rows_per_page,
                 std::string_view title, std::int32_t title_font);

// What a page's drawing is clipped to.
Rect page_clip(PageGrid grid, std::int32_t form_width, std::int32_t rows_per_page);

// One form element of row `row`: its bytes from the row key on, as long as
// its length byte says. Elements too short for their type draw nothing.
void draw_element(PrintCanvas& canvas, PageGrid grid, std::int32_t row, std::int32_t page_offset,
                  std::span<const std::uint8_t> element);

// The word for a printer's status bits: the lowest bit that has a word, or
// "Ready" when none has.
std::string_view printer_status_text(std::uint32_t status);

// A font description of the host: "p" point size, "s" character set, "h"
// pitch and family, "+" face name (the rest). Without a face there is no font.
struct FontRequest {
  static constexpr std::size_t kFaceSize = 32;
  bool has_points = false;
  std::int32_t points = 0;
  std::uint8_t char_set = 0;
  std::uint8_t pitch_and_family = 0;
  char face[kFaceSize] = {};  // NUL-terminated
};
std::optional<FontRequest> scan_font_description(Cursor cursor, NumberReader& reader);

}  // namespace winbars
