// The calendar's notification-area icon: the icon model over a desktop, with
// the icon's menu and what its notifications ask of the main window.
#pragma once

#include <QObject>
#include <memory>

#include "twcalendar/model/system_tray.h"

class QMenu;
class QWidget;

namespace twcal {

// Puts the icon menu's items into `menu`, each carrying its command id as
// data, the item at `bold_position` (if any) as the default.
void add_tray_menu_items(QMenu& menu, int bold_position);

class CSystemTray : public QObject {
  Q_OBJECT

 public:
  // `desktop` null: the desktop has no notification area. The menu belongs
  // to `owner`, the main window.
  CSystemTray(TrayDesktop* desktop, QWidget* owner);
  ~CSystemTray() override;

  SystemTrayModel& model() { return model_; }
  const SystemTrayModel& model() const { return model_; }
  bool enabled() const { return model_.enabled(); }
  // The menu a right click pops up (for whoever wants to look at it).
  QMenu* menu() const { return menu_; }

 signals:
  // A menu item was chosen, or the default item's command by a double click.
  void command(int id);
  // A double click: the main window comes to the front first.
  void foreground_requested();

 private:
  void on_notification(int id, TrayMouse mouse);

  std::unique_ptr<TrayDesktop> no_tray_;  // stands in when there is no desktop
  TrayDesktop& desktop_;
  SystemTrayModel model_;
  QMenu* menu_ = nullptr;
};

}  // namespace twcal
