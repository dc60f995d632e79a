#include "twcalendar/gui/system_tray.h"

#include <QCursor>
#include <QMenu>

#include "twcalendar/gui/qt_text.h"

namespace twcal {
namespace {

struct NoNotificationArea : TrayDesktop {
  bool available() override { return false; }
  bool add(const TrayIconData&) override { return false; }
  void remove(int) override {}
  void set_receiver(Receiver) override {}
};

// Fills `none` only when `desktop` is null; no_tray_ is declared before desktop_, so it is already
// constructed when the reference is bound here.
TrayDesktop& desktop_or_none(TrayDesktop* desktop, std::unique_ptr<TrayDesktop>& none) {
  if (desktop) return *desktop;
  none = std::make_unique<NoNotificationArea>();
  return *none;
}

}  // namespace

void add_tray_menu_items(QMenu& menu, int bold_position) {
  for (int position = 0; position < static_cast<int>(kTrayMenu.size()); ++position) {
    const TrayMenuItem& item = kTrayMenu[static_cast<std::size_t>(position)];
    if (item.separator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(qt_text(item.text));
    action->setData(item.command);
    if (position == bold_position) menu.setDefaultAction(action);
  }
}

CSystemTray::CSystemTray(TrayDesktop* desktop, QWidget* owner)
    : QObject(owner), desktop_(desktop_or_none(desktop, no_tray_)), model_(desktop_) {
  menu_ = new QMenu(owner);
  connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
    // An action whose data reads as zero, such as a separator with no data, emits nothing.
    if (const int id = action->data().toInt()) emit command(id);
  });
  desktop_.set_receiver([this](int id, TrayMouse mouse) { on_notification(id, mouse); });
}

// The desktop outlives the window, and may still have a notification to give.
CSystemTray::~CSystemTray() { desktop_.set_receiver({}); }

void CSystemTray::on_notification(int id, TrayMouse mouse) {
  const TrayReaction reaction = model_.notification(id, mouse);
  switch (reaction.kind) {
    case TrayReaction::Kind::kNone:
      return;
    case TrayReaction::Kind::kShowMenu:
      // The menu is rebuilt on every popup because the default (bold) position comes from each
      // reaction.
      menu_->clear();
      add_tray_menu_items(*menu_, reaction.bold_position);
      menu_->popup(QCursor::pos());
      return;
    case TrayReaction::Kind::kRunCommand:
      emit foreground_requested();
      if (reaction.command) emit command(reaction.command);
      return;
  }
}

}  // namespace twcal
