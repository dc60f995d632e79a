/*
 * Reads and writes the ten calendar colours, each as three 32-bit components named after the
 * colour's stem, and writes the chosen scheme's name after them.
 */
#include "twcalendar/model/color_settings.h"

#include <optional>

namespace twcal {

std::array<std::string, 3> component_names(std::string_view stem) {
  const std::string s(stem);
  // "colorTitleBG" gives "colorTitleBGRed", "colorTitleBGGreen" and "colorTitleBGBlue".
  return {s + "Red", s + "Green", s + "Blue"};
}

CalendarColors read_colors(SettingsStore& store) {
  CalendarColors colors;  // the defaults
  for (const auto& setting : kColorSettings) {
    const auto names = component_names(setting.stem);
    std::optional<std::uint32_t> parts[3];
    bool complete = true;
    // All three components are read even after one fails, so `complete` stays false once any is
    // missing.
    for (int i = 0; i < 3; ++i) {
      parts[i] = store.read_u32(names[i]);
      complete = complete && parts[i].has_value();
    }
    if (!complete) continue;
    // Only the low byte counts: a stored 0x1FF reads as 255.
    colors.*setting.field = Rgb{static_cast<std::uint8_t>(*parts[0] & 0xFF),
                                static_cast<std::uint8_t>(*parts[1] & 0xFF),
                                static_cast<std::uint8_t>(*parts[2] & 0xFF)};
  }
  return colors;
}

void write_colors(SettingsStore& store, const CalendarColors& colors, std::string_view scheme) {
  for (const auto& setting : kColorSettings) {
    const auto names = component_names(setting.stem);
    const Rgb& c = colors.*setting.field;
    // Failures are silent by design: nothing to tell the user that helps.
    store.write_u32(names[0], c.red);
    store.write_u32(names[1], c.green);
    store.write_u32(names[2], c.blue);
  }
  // The scheme name is written last, after all thirty components.
  store.write_string(kSchemeValue, scheme);
}

}  // namespace twcal
