// The calendar's icon in a real notification area: a virtual X server of the
// test's own with a stand-alone tray host (trayer) in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <memory>

#include "tests/support/background_process.h"
#include "tests/support/xvfb.h"
#include "twcalendar/gui/qt_tray_desktop.h"
#include "twcalendar/gui/system_tray.h"
#include "twcalendar/gui/tests/dialog_fixture.h"

namespace twcal {
namespace {

constexpr const char* kTrayHost = "/usr/bin/trayer";

class TrayX11Test : public guitest::DialogTest {
 protected:
  void SetUp() override {
    if (access(kTrayHost, X_OK) != 0)
      GTEST_SKIP() << kTrayHost << " is missing: scripts/setup test installs it";
    display_ = std::make_unique<testsupport::XvfbDisplay>();
    tray_host_ = std::make_unique<testsupport::BackgroundProcess>(
        std::vector<std::string>{kTrayHost, "--edge", "bottom"},
        std::vector<std::string>{"DISPLAY=" + display_->name()});
    // The application talks to our server only, whatever the developer's
    // session says.
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    dialog_.reset();
    qt_desktop_.reset();
    app_.reset();
  }

  // The window Qt docks into the tray host for the icon.
  static QWidget* embedded_icon() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->inherits("QSystemTrayIconSys")) return widget;
    return nullptr;
  }
  static bool tray_found() {
    return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000);
  }

  int argc_ = 1;
  char program_[16] = "tray_x11_test";
  char* argv_[2] = {program_, nullptr};
  std::unique_ptr<testsupport::XvfbDisplay> display_;
  std::unique_ptr<testsupport::BackgroundProcess> tray_host_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QtTrayDesktop> qt_desktop_;
};

TEST_F(TrayX11Test, IconWithItsTipAndMinimizeHidesTheWindow) {
  if (!tray_found()) GTEST_SKIP() << "trayer gave Qt no notification area on " << display_->name();
  qt_desktop_ = std::make_unique<QtTrayDesktop>();
  auto s = services();
  s.tray_desktop = qt_desktop_.get();
  open_dialog(std::move(s));

  ASSERT_TRUE(dialog_->tray().enabled());
  const QSystemTrayIcon& icon = qt_desktop_->icon();
  EXPECT_TRUE(icon.isVisible());
  EXPECT_EQ(icon.toolTip(), "Tarnwell Calendar");
  EXPECT_FALSE(icon.icon().isNull());
  // Embedded in the tray host, the icon has a place on the screen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !icon.geometry().isEmpty(); }, 10000));

  // Clicks on the embedded icon: a right click opens the menu, Minimize
  // hides the window, and a double click brings it back.
  QWidget* embedded = embedded_icon();
  ASSERT_NE(embedded, nullptr);
  QTest::mouseClick(embedded, Qt::RightButton);
  QMenu* menu = dialog_->tray().menu();
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
  ASSERT_NE(menu->defaultAction(), nullptr);
  EXPECT_EQ(menu->defaultAction()->text(), "Add Event");
  for (QAction* action : menu->actions())
    if (action->text() == "Minimize") action->trigger();
  menu->hide();
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog_->windowHandle()->isExposed(); }, 10000));

  QTest::mouseDClick(embedded, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get(), 10000));
  EXPECT_EQ(dialog_->tray().model().default_position(), 2);

  dialog_->on_tray_command(kExitCommand);
  EXPECT_FALSE(icon.isVisible());
}

}  // namespace
}  // namespace twcal
