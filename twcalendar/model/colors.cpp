/*
 * Header cells use the title pair whether the pointer is over them or not.
 */
#include "twcalendar/model/colors.h"

namespace twcal {

ButtonColors header_colors(const CalendarColors& c) {
  return {c.title_background, c.title_foreground, c.title_background, c.title_foreground};
}

}  // namespace twcal
