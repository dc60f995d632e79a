/*
 * Tracks the tray icon through a TrayDesktop: create and re_add put it in place, the default menu
 * item follows the window's state, and notification maps the icon's mouse events to a menu or a
 * command.
 */
#include "twcalendar/model/system_tray.h"

namespace twcal {

bool SystemTrayModel::create(const TrayIconData& icon) {
  if (!desktop_.available()) return false;
  icon_ = icon;
  // created_ is set even when add fails, so re_add can still try again.
  created_ = true;
  enabled_ = desktop_.add(icon_);
  return enabled_;
}

void SystemTrayModel::re_add() {
  if (!created_) return;
  remove_icon();
  hidden_ = true;
  enabled_ = desktop_.add(icon_);
  // hidden_ stays true only when putting the icon back failed.
  hidden_ = !enabled_;
}

void SystemTrayModel::remove_icon() {
  if (!enabled_) return;
  desktop_.remove(icon_.id);
  enabled_ = false;
}

void SystemTrayModel::set_default_item(int item, bool by_position) {
  if (default_item_ == item && default_by_position_ == by_position) return;
  default_item_ = item;
  default_by_position_ = by_position;
}

bool SystemTrayModel::start() {
  if (create(TrayIconData{})) re_add();
  set_default_item(kAddEventPosition, true);
  return enabled_;
}

int SystemTrayModel::default_position() const {
  for (int position = 0; position < static_cast<int>(kTrayMenu.size()); ++position) {
    const TrayMenuItem& item = kTrayMenu[static_cast<std::size_t>(position)];
    if (item.separator()) continue;
    // Example: after window_minimized the default is position 3, so Restore is found and shown
    // bold in the menu.
    if (default_by_position_ ? position == default_item_ : item.command == default_item_)
      return position;
  }
  return -1;
}

int SystemTrayModel::default_command() const {
  const int position = default_position();
  return position < 0 ? 0 : kTrayMenu[static_cast<std::size_t>(position)].command;
}

TrayReaction SystemTrayModel::notification(int id, TrayMouse mouse) const {
  // Notifications for another icon id get no reaction.
  if (id != icon_.id) return {};
  switch (mouse) {
    case TrayMouse::kRightUp:
      return {TrayReaction::Kind::kShowMenu, default_position(), 0};
    case TrayMouse::kLeftDoubleClick:
      // With no usable default there is nothing to run, but the window still
      // comes to the front.
      return {TrayReaction::Kind::kRunCommand, -1, default_command()};
    default:
      return {};
  }
}

}  // namespace twcal
