/*
 * Builds the program icon from three embedded images, so the window manager can pick the 16, 32 or
 * 48 pixel one.
 */
#include "twcalendar/gui/program_icon.h"

namespace twcal {

QIcon program_icon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/twcalendar/icons/twcalendar16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/twcalendar/icons/twcalendar32.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/twcalendar/icons/twcalendar48.png"), QSize(48, 48));
  return icon;
}

}  // namespace twcal
