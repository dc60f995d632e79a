// Where the custom tool band puts its controls: the caption at the left, then
// the items from left to right with a gap between them. Kept apart from the
// window code so the numbers can be checked without a window.
#pragma once

#include <cstdint>
#include <span>

namespace winbars {

inline constexpr std::int32_t kCaptionGap = 5;      // after the caption's text
inline constexpr std::int32_t kItemGap = 10;        // between two items
inline constexpr std::int32_t kTextPadding = 8;     // around a text that sizes its item
inline constexpr std::int32_t kItemTop = 4;         // items' y within the band
inline constexpr std::int32_t kBandTop = 2;         // the band's y within its row
inline constexpr std::int32_t kBandHeightLoss = 4;  // the band is this much lower than its row

struct ItemWidth {
  std::int32_t width;       // as the template holds it; 0 or less: from the text
  std::int32_t text_width;  // the item text's width in the band's font
};

struct ItemPlace {
  std::int32_t x;
  std::int32_t width;
};

// Fills `places` (one per item) and returns the band's width, which is the x
// after the last item.
std::int32_t lay_out_items(std::int32_t caption_width, std::span<const ItemWidth> items,
                           std::span<ItemPlace> places);

}  // namespace winbars
