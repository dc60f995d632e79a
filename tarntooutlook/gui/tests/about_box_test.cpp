// The About box and the window-menu command that opens it.
#include "tarntooutlook/gui/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "dialog_fixture.h"

namespace guitest {
namespace {

using reminder_test::request_file;

TEST(AboutBox, TextsAndPlaces) {
  t2o::gui::CAboutDlg about;
  const dialogs::DialogUnits u(about.font());
  EXPECT_EQ(about.windowTitle(), "About Tarnwell Reminder");
  // Controls are found by their names, which are numbers: the OK button is "1".
  EXPECT_EQ(about.findChild<QLabel*>("version")->text(), "TarnToOutlook Version 1.0");
  auto* ok = about.findChild<QPushButton*>("1");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->geometry(), u.rect(178, 7, 50, 14));
  EXPECT_EQ(about.size(), u.size(235, 55));
}

TEST_F(ReminderDialogTest, CommandSixteenOpensTheAboutBox) {
  open(request_file("0"));
  std::vector<QString> opened;
  auto close_the_box = [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      opened.push_back(box->windowTitle());
      static_cast<QDialog*>(box)->accept();
    }
  };
  // Commands are compared without their low four bits. So 16 and 31 (16 | 0xF) both open the About
  // box and 32 does not, which gives exactly two titles.
  for (int command : {16, 16 | 0xF, 32}) {
    // Queued before the modal call, this runs inside the box's own event loop and accepts it. For
    // command 32 there is no modal widget, so nothing is recorded.
    QTimer::singleShot(0, dialog_.get(), close_the_box);
    dialog_->on_system_command(command);
    QApplication::processEvents();
  }
  EXPECT_EQ(opened, (std::vector<QString>{"About Tarnwell Reminder", "About Tarnwell Reminder"}));
  EXPECT_FALSE(dialog_->ended());
}

}  // namespace
}  // namespace guitest
