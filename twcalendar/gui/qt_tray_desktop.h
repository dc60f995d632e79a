// The desktop's notification area through QSystemTrayIcon, which finds the
// area (a tray host or a status-notifier service) and delivers the icon's
// clicks.
#pragma once

#include <QSystemTrayIcon>

#include "twcalendar/model/system_tray.h"

namespace twcal {

class QtTrayDesktop : public TrayDesktop {
 public:
  QtTrayDesktop();
  bool available() override;
  bool add(const TrayIconData& icon) override;
  void remove(int id) override;
  void set_receiver(Receiver receiver) override { receiver_ = std::move(receiver); }

  const QSystemTrayIcon& icon() const { return icon_; }

 private:
  QSystemTrayIcon icon_;
  int id_ = kTrayIconId;
  Receiver receiver_;
};

}  // namespace twcal
