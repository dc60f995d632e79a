// The small dialog shown while the line is dialed directly (resource 105),
// kept as template data for the window layer. Until there is one, showing
// it writes its title and text as one line to standard error.
#pragma once

#include <cstdint>
#include <string_view>

namespace comwire {

struct DialogControl {
  enum class Kind { kIcon, kStatic } kind;
  std::uint16_t resource;  // the icon's resource, 0 for text
  std::string_view text;
  std::int16_t x, y, width, height;  // dialog units
};

struct DialogTemplate {
  std::uint16_t resource;
  std::string_view title;
  std::int16_t width, height;  // dialog units
  std::uint16_t font_points;
  std::string_view font;
  std::uint32_t style;
  DialogControl controls[2];
};

namespace window_style {
inline constexpr std::uint32_t kPopup = 0x80000000u;
inline constexpr std::uint32_t kCaption = 0x00C00000u;
inline constexpr std::uint32_t kSystemMenu = 0x00080000u;
inline constexpr std::uint32_t kModalFrame = 0x00000080u;
}  // namespace window_style

inline constexpr DialogTemplate kConnectingDialog = {
    105,
    "VindrelEnterprises Connecting...",
    190,
    38,
    8,
    "MS Sans Serif",
    window_style::kPopup | window_style::kCaption | window_style::kSystemMenu |
        window_style::kModalFrame,
    {{DialogControl::Kind::kIcon, 108, "", 9, 9, 21, 20},
     {DialogControl::Kind::kStatic, 0, "Dialing...", 46, 12, 130, 15}},
};

// Where the dialog appears; the window layer replaces the default.
class ConnectingDialogView {
 public:
  virtual ~ConnectingDialogView() = default;
  virtual void show(const DialogTemplate& dialog, void* owner) = 0;
  virtual void take_down() = 0;
};

// Writes "TITLE TEXT" to standard error when shown.
ConnectingDialogView& console_connecting_dialog();

}  // namespace comwire
