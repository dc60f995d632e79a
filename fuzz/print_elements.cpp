// The input is a list of elements, each a length byte and that many bytes (as
// a form's element list holds them), drawn on rows 0 to 3; the whole input is
// also scanned as a font description.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "winbars32/core/print_page.h"
#include "winbars32/testing/plain_numbers.h"

namespace {

using namespace winbars;

// Every text and bit strip must lie within the element being drawn.
class BoundsCanvas final : public PrintCanvas {
 public:
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;

  void select_font(std::int32_t n) override {
    if (n < 0 || n > 63) std::abort();
  }
  void set_text_align(std::uint32_t) override {}
  void text_out(std::int32_t, std::int32_t, std::string_view t) override {
    inside(t.data(), t.size());
  }
  void fill(std::int32_t, Rect r) override { sized(r); }
  void solid_box(Rect r) override { sized(r); }
  void outline_box(Rect) override {}
  void line(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  bool can_transform() override { return true; }
  void turned_text_out(const Transform&, std::int32_t, std::int32_t, std::string_view t) override {
    inside(t.data(), t.size());
  }
  void bit_strip(std::span<const std::uint8_t> bits, Rect r) override {
    inside(bits.data(), bits.size());
    sized(r);
  }

 private:
  void inside(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    if (n > 0 && (b < begin || b + n > end)) std::abort();
  }
  static void sized(Rect r) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto copy = std::make_unique<std::uint8_t[]>(size == 0 ? 1 : size);
  std::memcpy(copy.get(), data, size);
  BoundsCanvas canvas;
  const PageGrid grids[] = {grid_for(600, 600), grid_for(300, 300), grid_for(96, 96)};
  std::size_t at = 0;
  for (int row = 0; at < size; row = (row + 1) % 4) {
    const std::size_t length = copy[at++];
    const std::size_t available = size - at < length ? size - at : length;
    canvas.begin = copy.get() + at;
    canvas.end = copy.get() + at + available;
    draw_element(canvas, grids[at % 3], row, -100 * row, {copy.get() + at, available});
    at += available;
  }
  PlainNumbers numbers;
  const Cursor whole{static_cast<std::uint32_t>(size), reinterpret_cast<const char*>(copy.get())};
  if (const auto font = scan_font_description(whole, numbers))
    if (std::strlen(font->face) >= FontRequest::kFaceSize) std::abort();
  return 0;
}
