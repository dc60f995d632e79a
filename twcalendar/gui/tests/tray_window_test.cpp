// The main window driven from its notification-area icon (a stand-in area
// that delivers the clicks the test asks for), and without any area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "dialogs/drop_file.h"
#include "twcalendar/gui/system_tray.h"
#include "twcalendar/gui/tests/dialog_fixture.h"

namespace twcal {
namespace {

using storetest::event;
using Strings = std::vector<std::string>;

Strings item_texts(const QMenu& menu) {
  Strings texts;
  for (QAction* action : menu.actions())
    texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return texts;
}

QAction* item(const QMenu& menu, const char* text) {
  for (QAction* action : menu.actions())
    if (action->text() == text) return action;
  ADD_FAILURE() << "no menu item " << text;
  return nullptr;
}

class TrayWindowTest : public guitest::DialogTest {
 protected:
  QMenu& tray_menu() const { return *dialog_->tray().menu(); }
  // A right click on the icon, then a click on `text` in the menu it opens.
  void choose(const char* text) {
    tray_.deliver(TrayMouse::kRightUp);
    ASSERT_TRUE(tray_menu().isVisible());
    if (QAction* action = item(tray_menu(), text)) action->trigger();
    tray_menu().hide();
  }
  int default_position() const { return dialog_->tray().model().default_position(); }
};

TEST_F(TrayWindowTest, RightClickShowsTheMenuWithItsDefaultInBold) {
  open_dialog();
  tray_.deliver(TrayMouse::kRightUp, kTrayIconId + 1);  // another icon's
  tray_.deliver(TrayMouse::kLeftUp);
  EXPECT_FALSE(tray_menu().isVisible());
  tray_.deliver(TrayMouse::kRightUp);
  ASSERT_TRUE(tray_menu().isVisible());
  EXPECT_EQ(item_texts(tray_menu()), (Strings{"Add Event", "-", "Minimize", "Restore", "Exit"}));
  ASSERT_NE(tray_menu().defaultAction(), nullptr);
  EXPECT_EQ(tray_menu().defaultAction()->text(), "Add Event");
  EXPECT_TRUE(tray_menu().defaultAction()->isEnabled());
  tray_menu().hide();

  // A double click runs the default item: Add Event opens the new-event dialog.
  tray_.deliver(TrayMouse::kLeftDoubleClick);
  EXPECT_EQ(editor_.opened_new.size(), 1u);
}

TEST_F(TrayWindowTest, MinimizeHidesTicksGoOnAndDoubleClicksToggle) {
  auto s = services();
  s.periods = {20, 20, 20};
  open_dialog(std::move(s));
  choose("Minimize");
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(default_position(), 3);

  // Hidden, the window still imports and checks for due reminders.
  const auto checks = std::count(steps_.begin(), steps_.end(), "due check");
  ASSERT_TRUE(dialogs::append_drop_record(drop_path(), "~" + event("200612251500", "Dropped", 0)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return listed_subjects().size() == 1; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::count(steps_.begin(), steps_.end(), "due check") > checks + 1; }, 5000));
  EXPECT_FALSE(dialog_->isVisible());

  // Double click: Restore, which refreshes, then Minimize again.
  tray_.deliver(TrayMouse::kLeftDoubleClick);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->isMinimized());
  EXPECT_EQ(default_position(), 2);
  tray_.deliver(TrayMouse::kLeftDoubleClick);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(default_position(), 3);
  choose("Restore");
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(TrayWindowTest, MinimiseBoxHidesTheWindow) {
  open_dialog();
  dialog_->showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog_->isVisible(); }, 5000));
  EXPECT_EQ(default_position(), 3);
  tray_.deliver(TrayMouse::kLeftDoubleClick);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->isMinimized());
}

TEST_F(TrayWindowTest, ExitFromTheMenuWhileHiddenSavesAndRemovesTheIcon) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  open_dialog();
  choose("Minimize");
  std::filesystem::remove(year_path(2006));
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  choose("Exit");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(saved_year(2006), storetest::store_of({event("200612250900", "Dentist", 0)}));
  EXPECT_FALSE(tray_.shown);
  // Removed once, however many ways out follow.
  dialog_.reset();
  EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "icon removed"), 2);  // one was the re-add
}

class NoTrayTest : public TrayWindowTest {
 protected:
  NoTrayTest() { tray_.present = false; }

  // Opens the window's context menu and returns its items; chooses `text`
  // when given, else closes it.
  Strings context_menu(const char* text = nullptr) {
    Strings items;
    std::string bold;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      items = item_texts(*menu);
      if (menu->defaultAction()) bold = menu->defaultAction()->text().toStdString();
      QAction* chosen = text ? item(*menu, text) : nullptr;
      if (chosen) {
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            dialog_->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dialog_.get(), &event);
    items.push_back("bold: " + bold);
    return items;
  }
};

TEST_F(NoTrayTest, StartUpCompletesAndMinimizeIconifies) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  ASSERT_TRUE(dialogs::append_drop_record(drop_path(), "~" + event("200612251500", "Dropped", 0)));
  open_dialog();
  EXPECT_EQ(steps_, (Strings{"due check"}));  // no icon, everything else
  ASSERT_NE(dialog_->store(), nullptr);
  EXPECT_EQ(listed_subjects(), (Strings{"Dentist", "Dropped"}));
  for (QTimer* timer : dialog_->findChildren<QTimer*>()) EXPECT_TRUE(timer->isActive());

  EXPECT_EQ(context_menu(), (Strings{"Add Event", "-", "Minimize", "Restore", "Exit", "-",
                                     "&About TWCalendar...", "bold: Add Event"}));
  context_menu("Minimize");
  EXPECT_TRUE(dialog_->isMinimized());
  EXPECT_TRUE(dialog_->isVisible());  // still on the task bar
  EXPECT_EQ(context_menu().back(), "bold: Restore");
  context_menu("Restore");
  EXPECT_FALSE(dialog_->isMinimized());
  EXPECT_TRUE(dialog_->isVisible());

  // The minimise box iconifies too, and the task bar brings the window back.
  // (The platform confirms each state later, so the test waits for the last.)
  dialog_->showMinimized();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return dialog_->isMinimized() && default_position() == 3; }, 5000));
  EXPECT_TRUE(dialog_->isVisible());
  dialog_->showNormal();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !dialog_->isMinimized() && default_position() == 2; }, 5000));

  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  std::filesystem::remove(year_path(2006));
  context_menu("Exit");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_NE(saved_year(2006).find("Dropped"), std::string::npos);
}

TEST_F(NoTrayTest, AddEventFromTheContextMenu) {
  open_dialog();
  context_menu("Add Event");
  EXPECT_EQ(editor_.opened_new.size(), 1u);
}

}  // namespace
}  // namespace twcal
