// The six preset colour schemes and the colour dialog's sample grid.
#pragma once

#include <array>
#include <string_view>

#include "twcalendar/model/colors.h"

namespace twcal {

struct ColorScheme {
  std::string_view name;
  CalendarColors colors;
};

namespace detail {
// Every scheme keeps the white title row and black text; only the six day
// backgrounds differ.
constexpr CalendarColors scheme(Rgb event_active, Rgb event_inactive, Rgb selected_active,
                                Rgb selected_inactive, Rgb default_active, Rgb default_inactive) {
  return {{255, 255, 255},   {0, 0, 0},      event_active,     event_inactive, selected_active,
          selected_inactive, default_active, default_inactive, {0, 0, 0},      {0, 0, 0}};
}
}  // namespace detail

// In the order of the dialog's list.
inline constexpr std::array<ColorScheme, 6> kColorSchemes{{
    {"Color Scheme 1", detail::scheme({244, 244, 0}, {255, 255, 121}, {6, 125, 255}, {6, 125, 193},
                                      {192, 192, 192}, {255, 255, 255})},
    {"Color Scheme 2", detail::scheme({4, 125, 255}, {4, 128, 198}, {7, 123, 0}, {61, 122, 125},
                                      {192, 192, 192}, {255, 255, 255})},
    {"Color Scheme 3", detail::scheme({244, 251, 47}, {255, 255, 129}, {0, 228, 0}, {6, 165, 83},
                                      {139, 139, 139}, {255, 255, 255})},
    {"Color Scheme 4", detail::scheme({250, 146, 33}, {240, 131, 66}, {6, 125, 255}, {6, 15, 193},
                                      {140, 140, 140}, {255, 255, 255})},
    {"Color Scheme 5", detail::scheme({247, 105, 253}, {230, 146, 205}, {2, 123, 255},
                                      {6, 125, 193}, {140, 140, 140}, {254, 254, 254})},
    {"Color Scheme 6", detail::scheme({247, 4, 254}, {250, 130, 254}, {193, 193, 193},
                                      {128, 128, 128}, {194, 194, 194}, {255, 255, 255})},
}};

// The first scheme whose name begins with `name`, ignoring case; else 0.
int match_scheme(std::string_view name);

// The colour dialog's samples: ids 1000-1007 are the days "1" to "8", ids
// 1078-1081 the weekday headers.
inline constexpr int kFirstSampleDay = 1000;
inline constexpr int kSampleDays = 8;
inline constexpr int kFirstSampleHeader = 1078;
inline constexpr std::array<std::string_view, 4> kSampleHeaders{"SUN", "MON", "TUES", "WED"};

// The four colours of sample `id`.
ButtonColors sample_colors(int id, const CalendarColors& colors);

}  // namespace twcal
