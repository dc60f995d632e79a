/*
 * Finds a preset scheme by a name prefix and picks the four colours of each sample button in the
 * colour dialog from a given set of calendar colours.
 */
#include "twcalendar/model/color_schemes.h"

#include <cctype>

namespace twcal {

namespace {

// Compares byte by byte after casting to unsigned char, because passing a negative char to
// std::tolower is undefined; an empty prefix matches any text.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// The arguments run active then inactive, but the result follows ButtonColors' field order,
// inactive background first.
ButtonColors day(const Rgb& active, const Rgb& inactive, const CalendarColors& c) {
  return {inactive, c.day_text_inactive, active, c.day_text_active};
}

}  // namespace

int match_scheme(std::string_view name) {
  // The user's text is the prefix: "color scheme 3" gives 2. An empty name matches scheme 0, and
  // so does no match.
  for (std::size_t i = 0; i < kColorSchemes.size(); ++i)
    if (starts_with_ignoring_case(kColorSchemes[i].name, name)) return static_cast<int>(i);
  return 0;
}

ButtonColors sample_colors(int id, const CalendarColors& c) {
  if (id >= kFirstSampleHeader) return header_colors(c);
  // Offset 0 (day "1") shows the selected day, offsets 2 and 7 (days "3" and "8") show event days,
  // and every other offset shows a plain day.
  switch (id - kFirstSampleDay) {
    case 0:
      return day(c.selected_day_active, c.selected_day_inactive, c);
    case 2:
    case 7:
      return day(c.event_day_active, c.event_day_inactive, c);
    default:
      return day(c.default_day_active, c.default_day_inactive, c);
  }
}

}  // namespace twcal
