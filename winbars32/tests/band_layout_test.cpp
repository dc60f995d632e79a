#include "winbars32/core/band_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace winbars {
namespace {

TEST(BandLayout, ItemsFollowTheCaptionLeftToRight) {
  struct Case {
    std::int32_t caption;
    std::vector<ItemWidth> items;
    std::vector<std::int32_t> xs, widths;
    std::int32_t band_width;
  };
  const Case cases[] = {
      {30, {{40, 0}, {60, 0}, {80, 0}}, {35, 85, 155}, {40, 60, 80}, 245},
      // An item of width 0 or less is as wide as its text and some room.
      {0, {{0, 20}, {-5, 33}}, {5, 43}, {28, 41}, 94},
      {12, {}, {}, {}, 17},
  };
  for (const Case& c : cases) {
    std::vector<ItemPlace> places(c.items.size());
    EXPECT_EQ(lay_out_items(c.caption, c.items, places), c.band_width);
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].x, c.xs[i]) << i;
      EXPECT_EQ(places[i].width, c.widths[i]) << i;
    }
  }
}

}  // namespace
}  // namespace winbars
