// The ten colours in the settings store: one 32-bit value per component,
// named after the colour's stem, and the chosen scheme's name.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "twcalendar/model/colors.h"
#include "twcalendar/model/settings_store.h"

namespace twcal {

struct ColorSetting {
  std::string_view stem;
  Rgb CalendarColors::*field;
};

// In the order the colours are written.
inline constexpr std::array<ColorSetting, 10> kColorSettings{{
    {"colorTitleBG", &CalendarColors::title_background},
    {"colorTitleFG", &CalendarColors::title_foreground},
    {"colorReminderActiveBG", &CalendarColors::event_day_active},
    {"colorReminderInactiveBG", &CalendarColors::event_day_inactive},
    {"colorCurDayActiveBG", &CalendarColors::selected_day_active},
    {"colorCurDayInactiveBG", &CalendarColors::selected_day_inactive},
    {"colorDefaultActiveBG", &CalendarColors::default_day_active},
    {"colorDefaultInactiveBG", &CalendarColors::default_day_inactive},
    {"colorDefaultActiveFG", &CalendarColors::day_text_active},
    {"colorDefaultInactiveFG", &CalendarColors::day_text_inactive},
}};

inline constexpr std::string_view kSchemeValue = "colorScheme";

// The component value names of one colour: stem + "Red", "Green", "Blue".
std::array<std::string, 3> component_names(std::string_view stem);

// A colour with any component missing takes its default as a whole; a
// component read counts with its low byte only.
CalendarColors read_colors(SettingsStore& store);

// Thirty components, then the scheme name. A value that does not take is
// skipped: the reader falls back to the default for that colour.
void write_colors(SettingsStore& store, const CalendarColors& colors, std::string_view scheme);

// The main window's colour source.
class SettingsColors : public ColorSource {
 public:
  explicit SettingsColors(SettingsStore& store) : store_(store) {}
  CalendarColors read() override { return read_colors(store_); }

 private:
  SettingsStore& store_;
};

}  // namespace twcal
