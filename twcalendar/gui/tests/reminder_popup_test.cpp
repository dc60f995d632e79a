// The main window with real event dialogs: Add and Edit, and due reminders
// popping up from the due check, ticks fired by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "twcalendar/gui/event_detail_dialog.h"
#include "twcalendar/gui/event_detail_editor.h"
#include "twcalendar/gui/qt_text.h"
#include "twcalendar/gui/tests/dialog_fixture.h"
#include "twcalendar/store/event_record.h"

namespace twcal {
namespace {

using storetest::event;

class PopUpTest : public guitest::DialogTest {
 protected:
  CalendarServices popup_services() {
    CalendarServices s = services();
    real_editor_ = std::make_unique<CEventDetailEditor>(
        prompter_, [this] { return now_; }, *store_);
    s.editor = real_editor_.get();
    s.due_check = [this] {
      ++due_checks_;
      real_editor_->due_check();
    };
    return s;
  }
  void wire(CTWCalendarDlg& main) override {
    if (!real_editor_) return;
    QObject::connect(real_editor_.get(), &CEventDetailEditor::applied, &main, [&main] {
      main.refresh();
      main.check_saved();
    });
    QObject::connect(&main, &QDialog::finished, real_editor_.get(), &CEventDetailEditor::end);
  }
  void start() { open_dialog(popup_services()); }

  static std::vector<CEventDetailDlg*> open_popups() {
    std::vector<CEventDetailDlg*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CEventDetailDlg*>(w); d && d->isVisible()) out.push_back(d);
    return out;
  }
  // Runs `act` on the topmost modal dialog once the next modal loop spins.
  static void when_open(std::function<void(CEventDetailDlg&)> act) {
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<CEventDetailDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      QPointer<CEventDetailDlg> guard(dialog);
      act(*dialog);
      // A dialog the test failed to close would hang it.
      if (guard && guard->isVisible()) {
        ADD_FAILURE() << "the dialog is still open";
        guard->reject();
      }
    });
  }
  // when_open() for the pop-up of the first due check, which the program
  // posts when it starts the window: it runs from the event loop.
  static void when_open_at_start(std::function<void(CEventDetailDlg&)> act) {
    QTimer::singleShot(0, [act] { when_open(act); });
  }
  static void press(CEventDetailDlg& dialog, int id) {
    dialog.findChild<QPushButton*>(QString::number(id))->click();
  }

  std::unique_ptr<CEventDetailEditor> real_editor_;
  int due_checks_ = 0;
};

const std::string kDentist = event("200612251210", "Dentist", 15);  // twin due 11:55

TEST_F(PopUpTest, DueAtStartUpPopsOverTheShownWindowAndSnoozeChangesNothing) {
  write_year(2006, {twin_of(kDentist), kDentist});
  const std::string file_before = testsupport::read_text(year_path(2006));
  std::vector<std::string> seen;
  when_open_at_start([&](CEventDetailDlg& popup) {
    seen.push_back(popup.windowTitle().toStdString());
    // Not from inside the window's construction: the window is up.
    EXPECT_TRUE(dialog_ && dialog_->isVisible());
    EXPECT_EQ(popup.findChild<QPushButton*>(id_name(detail_id::kSave))->text(), "Update");
    press(popup, detail_id::kCancel);  // Snooze
  });
  start();
  EXPECT_EQ(seen, (std::vector<std::string>{"   12/25/2006 12:10 PM - Dentist"}));
  EXPECT_EQ(testsupport::read_text(year_path(2006)), file_before);

  // Snoozed: the next tick opens it again, with the window hidden too.
  dialog_->hide();
  bool shown = false;
  when_open([&](CEventDetailDlg& popup) {
    shown = popup.isVisible() && popup.record() == kDentist;
    press(popup, detail_id::kCancel);
  });
  real_editor_->due_check();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(open_popups().empty());
}

TEST_F(PopUpTest, LaterTicksRaiseTheOpenPopUpOrOpenTheNextOnTop) {
  const std::string other = event("200612251210", "Other", 15);
  write_year(2006, {twin_of(kDentist), twin_of(other), kDentist, other});
  std::vector<std::size_t> counts;
  std::vector<std::string> order;
  auto snooze_next = [&] {
    when_open([&](CEventDetailDlg& popup) {
      order.push_back(popup.record());
      press(popup, detail_id::kCancel);
    });
  };
  // First pop-up (Dentist): a later tick raises it and opens Other on top.
  when_open_at_start([&](CEventDetailDlg& first) {
    order.push_back(first.record());
    when_open([&](CEventDetailDlg& second) {
      order.push_back(second.record());
      counts.push_back(open_popups().size());
      // A further tick while both are open opens nothing new.
      real_editor_->due_check();
      counts.push_back(open_popups().size());
      press(second, detail_id::kCancel);
    });
    real_editor_->due_check();
    // The start-up walk goes on with Other, snoozed but still due.
    snooze_next();
    press(first, detail_id::kCancel);
  });
  start();
  EXPECT_EQ(order, (std::vector<std::string>{kDentist, other, other}));
  EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2}));
  EXPECT_TRUE(open_popups().empty());

  // Edit on the record of an open pop-up raises that pop-up.
  order.clear();
  when_open([&](CEventDetailDlg& popup) {
    order.push_back(popup.record());
    const auto subjects = listed_subjects();
    const auto row = std::find(subjects.begin(), subjects.end(), "Dentist") - subjects.begin();
    select_rows({static_cast<int>(row)});
    dialog_->on_edit();
    counts.push_back(open_popups().size());
    snooze_next();
    press(popup, detail_id::kCancel);
  });
  real_editor_->due_check();
  EXPECT_EQ(order, (std::vector<std::string>{kDentist, other}));
  EXPECT_EQ(counts.back(), 1u);
}

TEST_F(PopUpTest, UpdateMovesTheTwinAndStaleCopiesAreSkipped) {
  const std::string later = event("200612251215", "Later", 15);  // due 12:00
  write_year(2006, {twin_of(kDentist), twin_of(later), kDentist, later});
  now_ = {2006, 12, 25, 11, 0};
  start();
  now_ = {2006, 12, 25, 12, 0};
  std::vector<std::string> opened;
  when_open([&](CEventDetailDlg& popup) {
    opened.push_back(popup.record());
    // From inside the first pop-up, a nested tick opens Later; the user
    // deletes it there.
    when_open([&](CEventDetailDlg& nested) {
      opened.push_back(nested.record());
      prompter_.answers = {dialogs::PromptAnswer::kYes};
      press(nested, detail_id::kDelete);
    });
    real_editor_->due_check();
    popup.findChild<QComboBox*>(id_name(detail_id::kReminder))->setCurrentIndex(0);  // None
    popup.findChild<QComboBox*>(id_name(detail_id::kReminder))->activated(0);
    press(popup, detail_id::kSave);  // Update
  });
  real_editor_->due_check();
  // The outer walk did not reopen Later from its stale copy.
  EXPECT_EQ(opened, (std::vector<std::string>{kDentist, later}));
  EXPECT_EQ(saved_year(2006), storetest::store_of({event("200612251210", "Dentist", 0)}));
  ASSERT_FALSE(prompter_.shown.empty());
  EXPECT_EQ(prompter_.shown.back().text, "The Calendar Entry and Reminder have been Deleted");
}

TEST_F(PopUpTest, UpdateThatCannotBeSavedIsReported) {
  write_year(2006, {twin_of(kDentist), kDentist});
  now_ = {2006, 12, 25, 11, 0};
  start();
  std::filesystem::remove_all(dir_ / "utils");  // fails for root too
  now_ = {2006, 12, 25, 12, 0};
  when_open([&](CEventDetailDlg& popup) {
    popup.findChild<QLineEdit*>(id_name(detail_id::kSubject))->setText("Moved");
    popup.findChild<QComboBox*>(id_name(detail_id::kReminder))
        ->setCurrentIndex(0);  // None: 11:55 has passed
    press(popup, detail_id::kSave);
  });
  real_editor_->due_check();
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            "Calendar entries could not be saved to " + year_path(2006).string() + ".");
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Moved"}));  // kept in memory
}

TEST_F(PopUpTest, AddOpensTheDialogAndSavesIntoTheYearFile) {
  start();
  when_open([&](CEventDetailDlg& added) {
    added.findChild<QLineEdit*>(id_name(detail_id::kSubject))->setText("Lunch");
    press(added, detail_id::kSave);
  });
  click(main_id::kAdd);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Lunch"}));
  EXPECT_EQ(saved_year(2006),
            storetest::store_of({"200612251200 EVENT\nLunch\n200612251300 0\nEnter Notes\n"}));
}

// Timers keep running inside a modal pop-up: a dropped record arrives.
TEST_F(PopUpTest, TicksRunInsideAModalPopUp) {
  write_year(2006, {twin_of(kDentist), kDentist});
  CalendarServices s = popup_services();
  s.periods = {60000, 20, 20};
  now_ = {2006, 12, 25, 11, 0};
  open_dialog(std::move(s));
  now_ = {2006, 12, 25, 12, 0};
  bool imported = false;
  when_open([&](CEventDetailDlg& popup) {
    testsupport::write_file(drop_path(), "~" + event("200612251600", "Dropped", 0));
    imported = QTest::qWaitFor([&] { return listed_subjects().size() == 2; }, 5000);
    press(popup, detail_id::kCancel);
  });
  real_editor_->due_check();
  EXPECT_TRUE(imported);
}

// A signal, a logout or Exit from the icon's menu while a pop-up is open.
TEST_F(PopUpTest, ExitWhileAPopUpIsOpenAppliesNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> exits = {
      {"signal or logout", [this] { dialog_->reject(); }},
      {"icon menu",
       [this] {
         tray_.deliver(TrayMouse::kRightUp);
         QMenu* menu = dialog_->tray().menu();
         ASSERT_TRUE(menu->isVisible());
         for (QAction* action : menu->actions())
           if (action->text() == "Exit") action->trigger();
       }},
  };
  for (const auto& [name, leave] : exits) {
    SCOPED_TRACE(name);
    steps_.clear();
    std::filesystem::remove(year_path(2006));
    start();
    write_year(2006, {twin_of(kDentist), kDentist});
    dialog_->store()->load_year(2006);
    when_open([&](CEventDetailDlg& popup) {
      QPointer<CEventDetailDlg> guard(&popup);
      leave();
      ASSERT_TRUE(guard);
      EXPECT_FALSE(popup.isVisible());
      popup.findChild<QLineEdit*>(id_name(detail_id::kSubject))->setText("Changed");
      popup.findChild<QComboBox*>(id_name(detail_id::kReminder))
          ->setCurrentIndex(0);  // None: Update is accepted
      press(popup, detail_id::kSave);
    });
    real_editor_->due_check();
    EXPECT_EQ(steps_.back(), "icon removed");
    EXPECT_FALSE(tray_.shown);
    EXPECT_EQ(saved_year(2006), storetest::store_of({twin_of(kDentist), kDentist}));
    // Nothing opens once the window has finished.
    real_editor_->due_check();
    EXPECT_TRUE(open_popups().empty());
    dialog_.reset();
  }
}

// The 5 January 2007 event with a two-week reminder has its twin on
// 22 December 2006: the pop-up's edits reach both year files, and the twin
// falls due while 2007 is shown.
TEST_F(PopUpTest, TwinInTheYearBeforeItsEvent) {
  const std::string jan5 = event("200701051200", "Jan 5", 20160);
  const std::string moved = event("200701051200", "Moved", 20160);
  struct Case {
    const char* name;
    bool show_2007;
    bool update;
    std::string year_2006, year_2007;
  };
  const Case cases[] = {
      {"Update, 2006 shown", false, true, storetest::store_of({storetest::dialog_twin(moved)}),
       storetest::store_of({moved})},
      {"Update, 2007 shown", true, true, storetest::store_of({storetest::dialog_twin(moved)}),
       storetest::store_of({moved})},
      {"Delete, 2007 shown", true, false, storetest::store_of({}), storetest::store_of({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_year(2006, {twin_of(jan5)});
    write_year(2007, {jan5});
    now_ = {2006, 12, 22, 11, 0};
    start();
    if (c.show_2007) {
      auto* years = dialog_->findChild<QComboBox*>(id_name(main_id::kYearList));
      years->setCurrentIndex(7);
      emit years->activated(7);
      ASSERT_EQ(dialog_->store()->year(), 2007);
    }
    now_ = {2006, 12, 22, 12, 0};
    bool opened = false;
    when_open([&](CEventDetailDlg& popup) {
      opened = popup.record() == jan5;
      if (c.update) {
        popup.findChild<QLineEdit*>(id_name(detail_id::kSubject))->setText("Moved");
        press(popup, detail_id::kSave);
      } else {
        prompter_.answers = {dialogs::PromptAnswer::kYes};
        press(popup, detail_id::kDelete);
      }
    });
    real_editor_->due_check();
    EXPECT_TRUE(opened);
    EXPECT_EQ(saved_year(2006), c.year_2006);
    EXPECT_EQ(saved_year(2007), c.year_2007);
    dialog_.reset();
  }
}

}  // namespace
}  // namespace twcal
