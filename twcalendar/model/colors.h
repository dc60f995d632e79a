// The ten colours of the month grid and what each cell is painted with.
#pragma once

#include <cstdint>

namespace twcal {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// "Active" is the pointer over the button, "inactive" elsewhere.
struct CalendarColors {
  Rgb title_background{255, 255, 255};
  Rgb title_foreground{0, 0, 0};
  Rgb event_day_active{244, 244, 0};
  Rgb event_day_inactive{255, 255, 121};
  Rgb selected_day_active{6, 125, 255};
  Rgb selected_day_inactive{6, 125, 193};
  Rgb default_day_active{192, 192, 192};
  Rgb default_day_inactive{255, 255, 255};
  Rgb day_text_active{0, 0, 0};
  Rgb day_text_inactive{0, 0, 0};
  bool operator==(const CalendarColors&) const = default;
};

// Days of the neighbouring months, in both states.
inline constexpr Rgb kOtherMonthText{150, 150, 150};
inline constexpr Rgb kOtherMonthBackground{230, 230, 230};

// The four colours of a flat colour button.
struct ButtonColors {
  Rgb background_inactive, text_inactive, background_active, text_active;
  bool operator==(const ButtonColors&) const = default;
};

// Where the colours come from: the settings store, once there is one.
class ColorSource {
 public:
  virtual ~ColorSource() = default;
  virtual CalendarColors read() = 0;
};

// The colours used when nothing is stored.
class DefaultColors : public ColorSource {
 public:
  CalendarColors read() override { return {}; }
};

ButtonColors header_colors(const CalendarColors& colors);

}  // namespace twcal
