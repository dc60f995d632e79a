#include "twcalendar/gui/qt_tray_desktop.h"

#include "twcalendar/gui/program_icon.h"
#include "twcalendar/gui/qt_text.h"

namespace twcal {
namespace {

// Qt reports a click as what it means; the icon model expects the mouse
// message that carries that meaning (the menu opens when the right button
// comes up).
TrayMouse mouse_of(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return TrayMouse::kRightUp;
    case QSystemTrayIcon::DoubleClick:
      return TrayMouse::kLeftDoubleClick;
    case QSystemTrayIcon::Trigger:
      return TrayMouse::kLeftDown;
    case QSystemTrayIcon::MiddleClick:
      return TrayMouse::kMiddleClick;
    case QSystemTrayIcon::Unknown:
      break;
  }
  return TrayMouse::kMove;
}

}  // namespace

QtTrayDesktop::QtTrayDesktop() {
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (receiver_) receiver_(id_, mouse_of(reason));
                   });
}

bool QtTrayDesktop::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTrayDesktop::add(const TrayIconData& icon) {
  id_ = icon.id;
  icon_.setIcon(program_icon());
  icon_.setToolTip(qt_text(icon.tip));
  icon_.show();
  // Qt calls an icon visible even when no area took it.
  return available() && icon_.isVisible();
}

void QtTrayDesktop::remove(int) { icon_.hide(); }

}  // namespace twcal
