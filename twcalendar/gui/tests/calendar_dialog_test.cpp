/*
 * Drives the calendar's main dialog through the shared dialog fixture. The fixture supplies a
 * temporary folder, a settable clock, and recording fakes for the tray, prompter, editor, colours
 * and help opener. Each test writes year files, opens the dialog and acts on its controls by id.
 * It then checks the list, captions, prompts, recorded steps and the bytes saved to disk. Timer
 * tests shorten the periods and poll with qWaitFor, because imports, label refreshes and due
 * checks happen only on ticks. The last test checks the about box on its own, outside the fixture.
 */
#include "twcalendar/gui/calendar_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "dialogs/drop_file.h"
#include "twcalendar/gui/about_box.h"
#include "twcalendar/gui/tests/dialog_fixture.h"
#include "twcalendar/store/event_record.h"

namespace twcal {
namespace {

using dialogs::PromptAnswer;
using guitest::DialogTest;
using storetest::event;

// Buttons and labels keep their caption in different classes; any other widget gives an empty
// string, so a wrong control type fails the caption check instead of crashing.
QString text_of(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// With the clock at noon on 25 December 2006, the dialog comes up on that day. That is index 11 of
// the months and index 6 of the years, which start at 2000.
TEST_F(DialogTest, ControlsCaptionsAndStartUpOrder) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  open_dialog();
  EXPECT_EQ(dialog_->windowTitle(), "Tarnwell Calendar");
  EXPECT_FALSE(dialog_->windowIcon().isNull());

  const std::pair<int, const char*> captions[] = {{main_id::kFirstHeader, "SUN"},
                                                  {main_id::kFirstHeader + 1, "MON"},
                                                  {main_id::kFirstHeader + 2, "TUES"},
                                                  {main_id::kFirstHeader + 3, "WED"},
                                                  {main_id::kFirstHeader + 4, "THUR"},
                                                  {main_id::kFirstHeader + 5, "FRI"},
                                                  {main_id::kFirstHeader + 6, "SAT"},
                                                  {main_id::kEdit, "&Edit"},
                                                  {main_id::kAdd, "&Add"},
                                                  {main_id::kDelete, "&Delete"},
                                                  {main_id::kGoToToday, "Go to Today"},
                                                  {main_id::kConfigure, "&Configure"},
                                                  {main_id::kExit, "E&xit"}};
  for (const auto& [id, caption] : captions) {
    auto* w = control<QWidget>(id);
    ASSERT_NE(w, nullptr) << id;
    EXPECT_EQ(text_of(w), caption) << id;
  }
  EXPECT_TRUE(control<QPushButton>(main_id::kExit)->isDefault());
  // Six rows of seven day cells give room for the leading grey days plus 31 days.
  for (int i = 0; i < 42; ++i) ASSERT_NE(cell(i), nullptr) << i;

  auto* months = control<QComboBox>(main_id::kMonthList);
  auto* years = control<QComboBox>(main_id::kYearList);
  ASSERT_EQ(months->count(), 12);
  EXPECT_EQ(months->itemText(0), "January");
  EXPECT_EQ(months->itemText(11), "December");
  ASSERT_EQ(years->count(), 100);
  EXPECT_EQ(years->itemText(0), "2000");
  EXPECT_EQ(years->itemText(99), "2099");
  EXPECT_EQ(months->currentIndex(), 11);
  EXPECT_EQ(years->currentIndex(), 6);

  auto* list = day_list();
  EXPECT_EQ(list->headerItem()->text(0), "Time");
  EXPECT_EQ(list->headerItem()->text(1), "Subject");
  EXPECT_EQ(list->columnWidth(0), 62);
  EXPECT_EQ(list->columnWidth(1), 171);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Dentist"}));
  // The first record of the shown day starts selected, with keyboard focus in the list.
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());
  EXPECT_EQ(list->topLevelItem(0)->text(0), "9:00 a.m.");
  EXPECT_TRUE(list->hasFocus());

  EXPECT_EQ(text_of(control<QWidget>(main_id::kEventsCaption)), " Events for December 25, 2006");
  EXPECT_EQ(text_of(control<QWidget>(main_id::kTodayLabel)),
            "Today:  December 25, 2006 - 12:00 PM");
  // A lead of 5 puts 1 December at cell 5, so 25 December sits at cell 5 + 24 = 29, which is
  // selected - 1.
  const int selected = 1 + 25 + 4;  // December 2006 starts on a Friday: lead 5
  EXPECT_EQ(cell(selected - 1)->text(), "25");
  EXPECT_EQ(cell(selected - 1)->background_inactive(), QColor(6, 125, 193));
  EXPECT_EQ(cell(0)->text(), "26");  // 26-30 November in grey
  EXPECT_EQ(cell(0)->text_inactive(), QColor(150, 150, 150));
  // The icon is added and added again before anything else.
  EXPECT_EQ(steps_, (std::vector<std::string>{"icon", "icon removed", "icon", "due check"}));
  EXPECT_EQ(tray_.tip, "Tarnwell Calendar");
  EXPECT_EQ(dialog_->tray().model().default_position(), 0);
}

// The editor callback changes the store while the edit loop is still running. The dialog must
// therefore keep the records it selected rather than list rows: both still open in list order, and
// both renames land.
TEST_F(DialogTest, EditOpensEachSelectedRecordEvenWhenTheListIsRefilled) {
  const std::string first = event("200612250900", "first", 0);
  const std::string second = event("200612250900", "second", 0);
  write_year(2006, {first, second});
  open_dialog();
  ASSERT_EQ(listed_subjects(), (std::vector<std::string>{"second", "first"}));
  editor_.on_open = [&](const std::string& record) {
    dialog_->store()->apply_edit(viewtest::rename(record, "edited " + record.substr(19, 6)));
  };
  select_rows({0, 1});
  click(main_id::kEdit);
  EXPECT_EQ(editor_.opened, (std::vector<std::string>{second, first}));
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"edited second", "edited first"}));
}

// Edit and Delete with nothing selected each show their own message. After that, a No keeps the
// record and a Yes removes it and rewrites the year file without it.
TEST_F(DialogTest, EmptySelectionsAndDeleteConfirmations) {
  write_year(2006, {event("200612250900", "keep", 0), event("200612251000", "drop", 0)});
  open_dialog();
  day_list()->clearSelection();
  click(main_id::kEdit);
  click(main_id::kDelete);
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[0].text, "No Events were selected.");
  EXPECT_EQ(prompter_.shown[0].caption, "TWCalendar");
  EXPECT_EQ(prompter_.shown[1].text, "You must select a reminder for removal from the list");

  // Answers are used in order: the first delete gets No, the second Yes.
  prompter_.answers = {PromptAnswer::kNo, PromptAnswer::kYes};
  select_rows({1});
  click(main_id::kDelete);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"keep", "drop"}));
  select_rows({1});
  click(main_id::kDelete);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(prompter_.shown.back().text, "Are you sure you want to delete?");
  EXPECT_EQ(prompter_.shown.back().icon, dialogs::PromptIcon::kStop);
  EXPECT_EQ(saved_year(2006), storetest::store_of({event("200612250900", "keep", 0)}));
}

TEST_F(DialogTest, YearListAndGoToTodayAcrossAYear) {
  write_year(2006, {event("200612250900", "Dentist", 0)});
  open_dialog();
  auto* years = control<QComboBox>(main_id::kYearList);
  years->setCurrentIndex(7);
  emit years->activated(7);  // as when the user picks 2007
  EXPECT_EQ(dialog_->store()->year(), 2007);
  EXPECT_TRUE(listed_subjects().empty());
  // Go to Today must load the year file again as well as move both combo boxes back.
  click(main_id::kGoToToday);
  EXPECT_EQ(dialog_->store()->year(), 2006);
  EXPECT_EQ(years->currentIndex(), 6);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Dentist"}));
}

// Clicking a grey day of the following month moves the whole view to that month and year and loads
// that year's file.
TEST_F(DialogTest, GreyDayOfTheNextMonthSwitchesTheShownYear) {
  write_year(2007, {event("200701030800", "Early", 0)});
  open_dialog();
  // December 2006 ends at cell 35; cell 38 shows 3 January.
  ASSERT_EQ(cell(38)->text(), "3");
  QTest::mouseClick(cell(38), Qt::LeftButton);
  EXPECT_EQ(dialog_->store()->year(), 2007);
  EXPECT_EQ(control<QComboBox>(main_id::kMonthList)->currentIndex(), 0);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Early"}));
  EXPECT_EQ(text_of(control<QWidget>(main_id::kEventsCaption)), " Events for January 3, 2007");
}

// Each way out ends with the shown year written, the icon removed, and the
// dialog finished.
TEST_F(DialogTest, EveryExitPathSavesTheShownYear) {
  // One entry per way the dialog can end: the Exit button, Escape, Return in the list and the
  // window's close box.
  const std::vector<std::pair<const char*, std::function<void()>>> exits = {
      {"Exit", [this] { click(main_id::kExit); }},
      {"Escape", [this] { QTest::keyClick(dialog_.get(), Qt::Key_Escape); }},
      {"Enter", [this] { QTest::keyClick(day_list(), Qt::Key_Return); }},
      {"close box", [this] { dialog_->close(); }},
  };
  for (const auto& [name, leave] : exits) {
    SCOPED_TRACE(name);
    write_year(2006, {event("200612250900", "Dentist", 0)});
    steps_.clear();
    open_dialog();
    // Removing the file after it was loaded means saved_year can only find what the exit path
    // wrote.
    std::filesystem::remove(year_path(2006));
    QSignalSpy finished(dialog_.get(), &QDialog::finished);
    leave();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(saved_year(2006), storetest::store_of({event("200612250900", "Dentist", 0)}));
    EXPECT_EQ(steps_.back(), "icon removed");
    // Destroying the dialog before the next round lets the loop open a fresh one over the
    // rewritten file.
    dialog_.reset();
  }
}

TEST_F(DialogTest, ConfigureReadsTheColoursAgain) {
  write_year(2006, {event("200612260900", "Boxing day", 0)});
  open_dialog();
  EXPECT_EQ(colors_.reads, 1);
  // The changed fake colours show only if Configure reads them again. Cell 30 is 26 December (1
  // December at cell 5, plus 25), a day with an event that is not selected.
  colors_.colors.event_day_inactive = {250, 131, 66};
  colors_.colors.title_background = {1, 2, 3};
  click(main_id::kConfigure);
  EXPECT_EQ(colors_.reads, 2);
  EXPECT_EQ(steps_.back(), "colour dialog");
  EXPECT_EQ(cell(30)->text(), "26");
  EXPECT_EQ(cell(30)->background_inactive(), QColor(250, 131, 66));
  EXPECT_EQ(control<CFlatColorButton>(main_id::kFirstHeader)->background_inactive(),
            QColor(1, 2, 3));
  EXPECT_EQ(cell(29)->background_inactive(), QColor(6, 125, 193));  // still selected
}

// F1 passes the handbook and its folder, both under the fixture's folder, to the help opener fake.
TEST_F(DialogTest, HelpKeyOpensTheHandbookInItsDirectory) {
  open_dialog();
  QTest::keyClick(dialog_.get(), Qt::Key_F1);
  ASSERT_EQ(help_.files.size(), 1u);
  EXPECT_EQ(help_.files[0], dir_.path() / "1040/help/Handbook_13.chm");
  EXPECT_EQ(help_.dirs[0], dir_.path() / "1040/help");
}

TEST_F(DialogTest, TimersImportTheDropFileAndKeepTheLabelFresh) {
  auto s = services();
  // Periods of 20 ms make every timer fire well within the waits below.
  s.periods = {20, 20, 20};
  open_dialog(std::move(s));
  ASSERT_TRUE(listed_subjects().empty());
  // The record goes into the drop file only after the dialog is open, so only an import tick can
  // bring it into the list.
  ASSERT_TRUE(dialogs::append_drop_record(drop_path(), "~" + event("200612251500", "Dropped", 15)));
  // Moving the fake clock to minute 7 is what the label refresh must show as 12:07 PM.
  now_.minute = 7;
  EXPECT_TRUE(QTest::qWaitFor([&] { return listed_subjects().size() == 1; }, 5000));
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"Dropped"}));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return text_of(control<QWidget>(main_id::kTodayLabel)) ==
               "Today:  December 25, 2006 - 12:07 PM";
      },
      5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::count(steps_.begin(), steps_.end(), "due check") > 2; }, 5000));
  // The year file on disk now holds the text REMINDER, so the imported record was saved as well as
  // listed.
  EXPECT_NE(saved_year(2006).find("REMINDER"), std::string::npos);
}

// With the year folder gone, the save after the start-up import fails. That gives one OK-only
// message, keeps the record in memory, and does not repeat on later ticks.
TEST_F(DialogTest, UnwritableYearFileIsReportedOnceNotOnEveryTick) {
  std::filesystem::remove_all(dir_ / "utils");  // fails for root too
  ASSERT_TRUE(dialogs::append_drop_record(drop_path(), "~" + event("200612251500", "First", 0)));
  auto s = services();
  s.periods = {20, 20, 20};
  open_dialog(std::move(s));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            "Calendar entries could not be saved to " + year_path(2006).string() + ".");
  EXPECT_EQ(prompter_.shown[0].buttons, dialogs::PromptButtons::kOk);
  EXPECT_EQ(listed_subjects(), (std::vector<std::string>{"First"}));  // kept in memory
  // Many import ticks later, still the one message.
  QTest::qWait(200);
  EXPECT_EQ(prompter_.shown.size(), 1u);
}

// Exit after a failed save: the save is tried again, and what still cannot
// be saved is reported before the program ends, even when the same trouble
// was reported already.
TEST_F(DialogTest, ExitAfterAFailedSaveSaysSo) {
  open_dialog();
  std::filesystem::remove_all(dir_ / "utils");  // fails for root too
  dialog_->store()->insert("~" + event("200612251500", "Kept", 0));
  // check_saved reports the failed save at once, so the accept below must report it a second time
  // rather than stay quiet.
  dialog_->check_saved();
  ASSERT_EQ(prompter_.shown.size(), 1u);

  dialog_->accept();
  const std::string failed =
      "Calendar entries could not be saved to " + year_path(2006).string() + ".";
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[1].text, failed);

  // Once it can be written again, the exit save takes everything along.
  prompter_.shown.clear();
  // A second dialog over the recreated folder: the exit save now succeeds without a prompt and
  // writes the new record exactly once.
  open_dialog();
  std::filesystem::create_directories(dir_ / "utils/twcalendar");
  dialog_->store()->insert("~" + event("200612251600", "Saved", 0));
  dialog_->accept();
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(storetest::count_of(saved_year(2006), "\nSaved\n"), 1u);
}

// A folder standing at the year file's path makes the read fail; the dialog reports it and still
// opens, with an empty day.
TEST_F(DialogTest, UnreadableYearIsReportedAndShownEmpty) {
  std::filesystem::create_directories(year_path(2006));  // there, but no file to read
  open_dialog();
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            "Calendar entries could not be read from " + year_path(2006).string() + ".");
  EXPECT_TRUE(listed_subjects().empty());
}

// With the clock at 00:00 on 1 January 2007, one confirmed delete removes both the 2007 record and
// its twin in 2006, leaving both year files empty.
TEST_F(DialogTest, DeleteTakesTheTwinFromTheYearBefore) {
  const std::string e = event("200701010010", "New year call", 15);
  write_year(2006, {twin_of(e)});
  write_year(2007, {e});
  now_ = {2007, 1, 1, 0, 0};
  open_dialog();
  ASSERT_EQ(listed_subjects(), (std::vector<std::string>{"New year call"}));
  prompter_.answers = {PromptAnswer::kYes};
  click(main_id::kDelete);
  EXPECT_TRUE(listed_subjects().empty());
  EXPECT_EQ(saved_year(2007), storetest::store_of({}));
  EXPECT_EQ(saved_year(2006), storetest::store_of({}));
}

// Minimising hides the window; a request from a second start must show it again.
TEST_F(DialogTest, AnotherStartBringsTheHiddenWindowBack) {
  open_dialog();
  dialog_->minimize();
  ASSERT_FALSE(dialog_->isVisible());
  dialog_->activate_from_outside();
  EXPECT_TRUE(dialog_->isVisible());
  // The icon's menu still offers Restore first.
  EXPECT_EQ(dialog_->tray().model().default_position(), 3);
}

TEST_F(DialogTest, ContextMenuOffersTheAboutBox) {
  open_dialog();
  QString entry, about_text;
  // The menu and the box run their own event loops: a timer answers them
  // from inside, the menu by choosing its first entry, then the box with OK.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      about_text = box->findChild<QLabel*>("version")->text();
      box->accept();
    } else if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      // value(0) gives null on an empty menu, so the text is read only when a first entry exists.
      entry = menu->actions().value(0) ? menu->actions()[0]->text() : QString();
      menu->setActiveAction(menu->actions().value(0));
      QTest::keyClick(menu, Qt::Key_Return);
    }
  });
  answer.start(10);
  // sendEvent returns only after the menu and the about box have closed, which is why the timer,
  // started first, has to do the answering.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          dialog_->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(dialog_.get(), &event);
  // Stopped here so the timer does not act on anything opened later in the fixture.
  answer.stop();
  EXPECT_EQ(entry, "&About TWCalendar...");
  EXPECT_EQ(about_text, "TWCalendar Version 1.0");
}

// The about box alone: caption, icon, version label, and a single button that accepts it.
TEST(AboutBox, TitleIconTextAndOk) {
  CAboutDlg about;
  EXPECT_EQ(about.windowTitle(), "About TWCalendar");
  EXPECT_FALSE(about.windowIcon().isNull());
  auto* version = about.findChild<QLabel*>("version");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), "TWCalendar Version 1.0");
  const auto buttons = about.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  QSignalSpy accepted(&about, &QDialog::accepted);
  about.show();
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  EXPECT_EQ(accepted.count(), 1);
}

}  // namespace
}  // namespace twcal
