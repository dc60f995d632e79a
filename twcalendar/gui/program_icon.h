// The calendar's own icon, in the sizes the window manager asks for.
#pragma once

#include <QIcon>

namespace twcal {

inline constexpr int kProgramIconId = 128;

QIcon program_icon();

}  // namespace twcal
