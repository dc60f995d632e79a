#include "winbars32/core/band_layout.h"

namespace winbars {

std::int32_t lay_out_items(std::int32_t caption_width, std::span<const ItemWidth> items,
                           std::span<ItemPlace> places) {
  // Window coordinates are 32-bit; sums wrap as the window system's do
  // rather than overflow.
  const auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  std::int32_t x = add(caption_width, kCaptionGap);
  for (std::size_t i = 0; i < items.size() && i < places.size(); ++i) {
    const std::int32_t width =
        items[i].width <= 0 ? add(items[i].text_width, kTextPadding) : items[i].width;
    places[i] = {x, width};
    x = add(x, add(width, kItemGap));
  }
  return x;
}

}  // namespace winbars
