// Geometry shared by the common-control models, and every layout number they
// use. CONTROLS.md ("Controls") explains each number; tests pin them.
#pragma once

#include <cstdint>

namespace twwin::models {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

// Status bar.
inline constexpr int kStatusHeight = 22;     // window height, whatever the parent
inline constexpr int kStatusPartTop = 2;     // top of every part rectangle
inline constexpr int kStatusPartGap = 2;     // between the right edge of a part and the next
inline constexpr int kStatusGripSize = 16;   // square size grip in the bottom-right corner
inline constexpr int kStatusTextIndent = 3;  // text start inside a part
inline constexpr int kStatusMaxParts = 256;
inline constexpr int kStatusSimplePart = 255;

// Rebar.
inline constexpr int kRebarGripperHeader = 12;  // band header with a gripper
inline constexpr int kRebarPlainHeader = 4;     // band header without one
inline constexpr int kRebarBandGap = 2;         // between two bands of a row
inline constexpr int kRebarRowGap = 2;          // between two rows
inline constexpr int kRebarChildEdge = 2;       // above and below a child with RBBS_CHILDEDGE
inline constexpr int kRebarMinRowHeight = 4;    // a row of empty bands

// Toolbar.
inline constexpr int kToolbarBitmapCx = 16;  // default image size
inline constexpr int kToolbarBitmapCy = 15;
inline constexpr int kToolbarPadX = 8;  // button size = image size + padding
inline constexpr int kToolbarPadY = 7;
inline constexpr int kToolbarSeparator = 8;  // separator width when iBitmap gives none
inline constexpr int kToolbarTextGap = 2;    // image to text (below, or beside with TBSTYLE_LIST)
inline constexpr int kToolbarListGap = 4;
inline constexpr int kToolbarDivider = 2;  // top line unless CCS_NODIVIDER

// Tooltip.
inline constexpr int kTipPadX = 4;  // text inside the tip window
inline constexpr int kTipPadY = 2;
inline constexpr int kTipBelowCursor = 20;  // tip's top below the hover point
inline constexpr int kTipMaxText = 80;      // TTM_GETTEXTA copies at most this, NUL included,
                                            // when the caller gives no buffer size

}  // namespace twwin::models
