// The notification-area icon without the desktop: its menu, the default item
// that follows Minimize and Restore, whether the icon is in place, and what a
// mouse notification from the icon leads to.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace twcal {

inline constexpr int kTrayIconId = 138;  // also the id of its menu
inline constexpr int kTrayMenuId = 138;
// The message the icon's notifications arrive with on a desktop that sends
// them as window messages (the first user message + 10).
inline constexpr int kTrayCallbackMessage = 1034;
inline constexpr std::string_view kTrayTip = "Tarnwell Calendar";

inline constexpr int kAddEventCommand = 32774;
inline constexpr int kMinimizeCommand = 32772;
inline constexpr int kRestoreCommand = 32771;
inline constexpr int kExitCommand = 32773;

struct TrayMenuItem {
  std::string_view text;  // empty for the separator
  int command;            // 0 for the separator
  bool separator() const { return command == 0; }
};

// Menu 138, by position.
inline constexpr std::array<TrayMenuItem, 5> kTrayMenu{{
    {"Add Event", kAddEventCommand},
    {"", 0},
    {"Minimize", kMinimizeCommand},
    {"Restore", kRestoreCommand},
    {"Exit", kExitCommand},
}};
inline constexpr int kAddEventPosition = 0;
inline constexpr int kMinimizePosition = 2;
inline constexpr int kRestorePosition = 3;

// The mouse notifications an icon can send.
enum class TrayMouse {
  kMove,
  kLeftDown,
  kLeftUp,
  kLeftDoubleClick,
  kRightDown,
  kRightUp,
  kMiddleClick,
};

// What the icon stands for on the desktop.
struct TrayIconData {
  int id = kTrayIconId;
  int callback_message = kTrayCallbackMessage;
  std::string tip{kTrayTip};
};

// The desktop's notification area.
class TrayDesktop {
 public:
  using Receiver = std::function<void(int id, TrayMouse mouse)>;
  virtual ~TrayDesktop() = default;
  virtual bool available() = 0;
  // Puts the icon (the program's own) with its tip into the area; true when
  // it is there.
  virtual bool add(const TrayIconData& icon) = 0;
  virtual void remove(int id) = 0;
  // Where the icon's mouse notifications go.
  virtual void set_receiver(Receiver receiver) = 0;
};

// What a notification asks of the window that owns the icon.
struct TrayReaction {
  enum class Kind {
    kNone,
    kShowMenu,    // the menu at the pointer, `bold_position` its default item
    kRunCommand,  // the main window to the foreground, then `command` to it
  };
  Kind kind = Kind::kNone;
  int bold_position = -1;
  int command = 0;
  bool operator==(const TrayReaction&) const = default;
};

class SystemTrayModel {
 public:
  explicit SystemTrayModel(TrayDesktop& desktop) : desktop_(desktop) {}

  // False when the desktop has no notification area, or the icon could not
  // be added; the result is also the enabled state.
  bool create(const TrayIconData& icon);
  // Takes the icon out and puts it back.
  void re_add();
  // Takes the icon out once; later calls do nothing.
  void remove_icon();
  // Remembers the default item; nothing changes when it is already it.
  void set_default_item(int item, bool by_position);

  // The icon's start with the calendar: created, re-added once, "Add Event"
  // the default. False when there is no icon.
  bool start();
  // The window was hidden (or iconified) or shown again: the default item
  // becomes the one that undoes it.
  void window_minimized() { set_default_item(kRestorePosition, true); }
  void window_restored() { set_default_item(kMinimizePosition, true); }

  TrayReaction notification(int id, TrayMouse mouse) const;

  bool enabled() const { return enabled_; }
  bool hidden() const { return hidden_; }
  int default_item() const { return default_item_; }
  bool default_by_position() const { return default_by_position_; }
  // The command the default item runs, and its position in the menu; 0 and
  // -1 when the default names no item.
  int default_command() const;
  int default_position() const;

 private:
  TrayDesktop& desktop_;
  TrayIconData icon_;
  bool created_ = false;
  bool enabled_ = false;
  bool hidden_ = false;
  int default_item_ = 0;
  bool default_by_position_ = false;
};

}  // namespace twcal
