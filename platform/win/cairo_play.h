// Playing display lists with cairo (render_cairo.cpp), for the screen
// renderer and the printer's PDF pages. 64-bit builds only.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/win/gdi.h"

namespace twwin::detail {

// Which faces text is drawn in. The screen draws the faces the layer's advance
// tables were measured from; a printed page asks for each face by the name the
// font was created with, and fontconfig picks the installed face that stands
// in for it. Either way each glyph starts at the advance the layer recorded.
enum class FaceNames : std::uint8_t { kMeasured, kAsNamed };

// Plays the items in device pixels onto `cr` (its current transform applies).
void play_items(cairo_t* cr, const std::vector<DrawItem>& items, FaceNames faces);

}  // namespace twwin::detail
