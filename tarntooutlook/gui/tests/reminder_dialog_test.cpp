// The reminder dialog as the user meets it: its forms, its fields, Create
// Reminder, Cancel and the product watch.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include "dialog_fixture.h"
#include "tarntooutlook/core/texts.h"

namespace guitest {
namespace {

using reminder_test::request_file;
using Strings = std::vector<std::string>;
namespace id = t2o::gui::id;

// These are exactly the controls the short form disables and the long form enables.
constexpr int kContactIds[] = {id::kAddContact, id::kName,          id::kStreet,
                               id::kCity,       id::kState,         id::kZip,
                               id::kHomePhone,  id::kBusinessPhone, id::kEmail};

// The cast assumes the control really is a QLineEdit; the tests call it only for line-edit ids.
QString line_text(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }

TEST_F(ReminderDialogTest, EveryControlSitsAtItsRectangle) {
  open(request_file("0"));
  const dialogs::DialogUnits u(dialog_->font());
  struct Place {
    int id, x, y, w, h;
  };
  // Each rectangle here repeats the one given in build_controls, in dialog units.
  const Place places[] = {
      {id::kReminderGroup, 7, 7, 282, 95},
      {id::kSubject, 72, 17, 214, 12},
      {id::kDate, 72, 34, 59, 12},
      {id::kTime, 134, 34, 57, 12},
      {id::kIntervals, 227, 34, 59, 12},
      {id::kNotes, 72, 53, 214, 43},
      {id::kDueText, 16, 102, 73, 12},
      {id::kCreate, 157, 105, 59, 14},
      {id::kMore, 93, 105, 59, 14},
      {id::kCancel, 219, 105, 59, 14},
      {id::kBoundary, 1, 1, 297, 124},
      {id::kAddContact, 71, 135, 9, 8},
      {id::kName, 71, 148, 214, 14},
      {id::kStreet, 71, 167, 214, 14},
      {id::kCity, 71, 186, 128, 14},
      {id::kState, 206, 186, 24, 14},
      {id::kZip, 237, 186, 48, 14},
      {id::kHomePhone, 71, 205, 100, 14},
      {id::kBusinessPhone, 185, 205, 100, 14},
      {id::kEmail, 71, 224, 214, 14},
  };
  for (const Place& p : places) {
    ASSERT_TRUE(control(p.id)) << p.id;
    EXPECT_EQ(control(p.id)->geometry(), u.rect(p.x, p.y, p.w, p.h)) << p.id;
  }
  EXPECT_EQ(dialog_->full_size(), u.size(298, 247));
  EXPECT_EQ(dialog_->windowTitle(), "Tarnwell Reminder v1.1");
  // The due text exists at its rectangle but is never visible.
  EXPECT_FALSE(control(id::kDueText)->isVisible());
  EXPECT_FALSE(dialog_->windowIcon().isNull());
}

TEST_F(ReminderDialogTest, TheRequestFillsTheContactFieldsAndMoreSwitchesTheForms) {
  outlook_.install(registry_);
  open(request_file("1"));
  const std::pair<int, const char*> filled[] = {
      {id::kName, "Jo Doe"},        {id::kStreet, "1 Main St"},
      {id::kCity, "Springfield"},   {id::kState, "IL"},
      {id::kZip, "62701"},          {id::kEmail, "jo@example.com"},
      {id::kHomePhone, "555-0100"}, {id::kBusinessPhone, "555-0199"},
  };
  for (const auto& [field, text] : filled) EXPECT_EQ(line_text(control(field)), text) << field;
  // Selector 1 creates Outlook objects to probe it at start, and every object it creates has been
  // released again by the time the dialog shows.
  EXPECT_EQ(outlook_.live_objects(), 0);
  EXPECT_FALSE(outlook_.log().empty()) << "selector 1 probes Outlook";

  auto* more = control<QPushButton>(id::kMore);
  const QSize short_size = dialog_->size();
  auto expect_short = [&] {
    EXPECT_FALSE(dialog_->expanded());
    // The button starts as "MORE" in build_controls, yet the short form shows "More >>", so its
    // text is set again when the form switches.
    EXPECT_EQ(more->text(), "More >>");
    EXPECT_EQ(dialog_->size(), short_size);
    for (int field : kContactIds) EXPECT_FALSE(control(field)->isEnabled()) << field;
  };
  EXPECT_TRUE(more->isVisible());
  expect_short();

  click(id::kMore);
  EXPECT_TRUE(dialog_->expanded());
  EXPECT_EQ(more->text(), "Less <<");
  EXPECT_EQ(dialog_->size(), *dialog_->full_size());
  for (int field : kContactIds) EXPECT_TRUE(control(field)->isEnabled()) << field;
  EXPECT_FALSE(control(id::kBoundary)->isVisible());

  click(id::kMore);
  expect_short();
  EXPECT_FALSE(control(id::kBoundary)->isVisible());
}

TEST_F(ReminderDialogTest, SelectorZeroHidesMoreAndKeepsTheShortForm) {
  open(request_file("0"));
  EXPECT_FALSE(control(id::kMore)->isVisible());
  EXPECT_FALSE(dialog_->expanded());
  EXPECT_FALSE(control(id::kName)->isEnabled());
  EXPECT_FALSE(control(id::kBoundary)->isVisible());
  EXPECT_TRUE(outlook_.log().empty());
}

// Only a subject with no characters at all is refused, and refusing it keeps every field as typed.
// A subject of three blanks passes and is written as is.
TEST_F(ReminderDialogTest, ASubjectIsNeededAndBlanksAreOne) {
  open(request_file("0"));
  type(id::kNotes, "Bring forms");
  // Position 4 in the list is "1 Day", the 1440-minute lead seen in the example record.
  control<QComboBox>(id::kIntervals)->setCurrentIndex(4);
  click(id::kCreate);
  EXPECT_EQ(messages(), Strings{"Please enter a subject"});
  EXPECT_EQ(prompter_.shown[0].caption, "Tarnwell Reminder v1.1");
  EXPECT_FALSE(dialog_->ended());
  EXPECT_EQ(control<QPlainTextEdit>(id::kNotes)->toPlainText(), "Bring forms");
  EXPECT_EQ(control<QComboBox>(id::kIntervals)->currentText(), "1 Day");
  EXPECT_EQ(line_text(control(id::kName)), "Jo Doe");
  EXPECT_EQ(dropped(), "");

  type(id::kSubject, "   ");
  click(id::kCreate);
  EXPECT_EQ(messages(), (Strings{"Please enter a subject",
                                 "New Calendar entries have been created in your Tarn Calendar."}));
  EXPECT_TRUE(prompter_.shown[1].to_foreground);
  EXPECT_EQ(dropped(), example_record("   "));
  EXPECT_TRUE(dialog_->ended());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog_->isVisible());
}

// Ctrl+Return inserts a line break in the notes, and a plain Return creates the reminder. The
// dropped record therefore has "Bring\nforms" where the example has "Bring forms".
TEST_F(ReminderDialogTest, ReturnInTheNotesCreatesAndCtrlReturnBreaksTheLine) {
  open(request_file("0"));
  type(id::kSubject, "Call client");
  type(id::kNotes, "Bring");
  QTest::keyClick(control(id::kNotes), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClicks(control(id::kNotes), "forms");
  control<QComboBox>(id::kIntervals)->setCurrentIndex(4);
  EXPECT_FALSE(dialog_->ended());
  QTest::keyClick(control(id::kNotes), Qt::Key_Return);
  EXPECT_TRUE(dialog_->ended());
  const std::string record = example_record();
  EXPECT_EQ(dropped(), record.substr(0, record.find("Bring forms")) + "Bring\nforms" +
                           record.substr(record.find("Bring forms") + 11));
}

// Typed text that matches no entry ("5 Days"), or no text at all, leaves the earlier choice of
// 1440 minutes. "  2 weeks " with blanks around it selects the 20160-minute entry, 14 x 1440.
TEST_F(ReminderDialogTest, TypedIntervalTextSelectsOnlyAnEntry) {
  struct Case {
    const char* typed;
    const char* lead;
  };
  // "1 Day" is chosen from the list first.
  const Case cases[] = {{"5 Days", " 1440\n"}, {"  2 weeks ", " 20160\n"}, {"", " 1440\n"}};
  for (const Case& c : cases) {
    // Each case starts clean: the drop file and the prompts from the previous round are removed
    // before a new dialog opens.
    std::filesystem::remove(drop_file());
    prompter_.shown.clear();
    open(request_file("0"));
    auto* list = control<QComboBox>(id::kIntervals);
    list->setCurrentIndex(4);
    list->lineEdit()->clear();
    type(id::kIntervals, c.typed);
    type(id::kSubject, "s");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_NE(dropped().find(c.lead), std::string::npos) << c.typed << ": " << dropped();
    EXPECT_EQ(list->count(), 12) << c.typed;
  }
}

// A due moment of 23:10:05 on 2006-12-31 is written as 200612312300, the hour on the first line.
// The next line is the following hour, 200701010000, which crosses into the new year, followed by
// the untouched list's lead of 4320.
TEST_F(ReminderDialogTest, TheDueMomentFollowsBothPickers) {
  open(request_file("0"));
  auto* due = static_cast<QLineEdit*>(control(id::kDueText));
  EXPECT_EQ(due->text(), "2006-04-15 09:30:15");
  EXPECT_EQ(control<QDateEdit>(id::kDate)->date(), QDate(2006, 4, 15));
  EXPECT_EQ(control<QTimeEdit>(id::kTime)->time(), QTime(9, 30, 15));

  control<QDateEdit>(id::kDate)->setDate(QDate(2006, 12, 31));
  EXPECT_EQ(due->text(), "2006-12-31 09:30:15");
  control<QTimeEdit>(id::kTime)->setTime(QTime(23, 10, 5));
  EXPECT_EQ(due->text(), "2006-12-31 23:10:05");

  type(id::kSubject, "Year end");
  click(id::kCreate);
  const std::string header = "~200612312300 EVENT\nYear end\n200701010000 4320\n";
  EXPECT_EQ(dropped().substr(0, header.size()), header);
}

// Because tmp/ is missing under the product directory, the write fails. The failure is reported,
// and the dialog stays open with its fields intact, so Cancel still rejects afterwards.
TEST_F(ReminderDialogTest, AFailedDropWriteKeepsTheDialogOpen) {
  // A product directory without tmp/: no one can write there, root neither.
  auto s = services();
  s.request_file = dir_ / "request";
  s.drop_file = dir_ / "product/tmp/twreminder";
  open(request_file("0"), s);
  type(id::kSubject, "Call client");
  type(id::kNotes, "Bring forms");
  click(id::kCreate);
  EXPECT_EQ(messages(), Strings{"The Calendar entry could not be written to tmp/twreminder."});
  EXPECT_FALSE(dialog_->ended());
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(line_text(control(id::kSubject)), "Call client");
  EXPECT_EQ(control<QPlainTextEdit>(id::kNotes)->toPlainText(), "Bring forms");

  click(id::kCancel);
  EXPECT_TRUE(dialog_->ended());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
}

// Selector 2 saves through Outlook: there is no probe at start and no drop file. The dialog
// reports the calendar entry and, because Add Contact was checked, the contact as well.
TEST_F(ReminderDialogTest, TheOutlookPathReportsWhatOutlookSaved) {
  outlook_.install(registry_);
  open(request_file("2"));
  EXPECT_TRUE(outlook_.log().empty()) << "only selector 1 probes";
  click(id::kMore);
  control<QCheckBox>(id::kAddContact)->setChecked(true);
  type(id::kSubject, "Call client");
  click(id::kCreate);
  EXPECT_EQ(messages(), (Strings{"New Calendar entries have been created in your Outlook Calendar.",
                                 "New contacts have been created in your Outlook Contacts."}));
  EXPECT_EQ(dropped(), "");
  EXPECT_EQ(outlook_.live_objects(), 0);
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

// Without a request file, the start ends with kNoRequest, a rejected result and no prompt at all.
TEST_F(ReminderDialogTest, StartsThatEndAtOnceNeverShowTheDialog) {
  open(std::nullopt);
  EXPECT_EQ(dialog_->start_outcome(), t2o::StartOutcome::kNoRequest);
  EXPECT_TRUE(dialog_->ended());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_TRUE(prompter_.shown.empty());

  // Selector 1 with no Outlook registered, as on every Linux machine.
  open(request_file("1"));
  EXPECT_EQ(dialog_->start_outcome(), t2o::StartOutcome::kOutlookAbsent);
  EXPECT_EQ(messages(), Strings{std::string(t2o::kInstallOutlook)});
  EXPECT_TRUE(dialog_->ended());
  EXPECT_FALSE(dialog_->isVisible());
  // A start that ended during its first show leaves the product watch stopped.
  EXPECT_FALSE(dialog_->watch_timer()->isActive());
}

// The watch only closes the dialog when it gets a list that lacks the product. A failed query
// keeps it open, and "Tarnwell 2006 - Client" alone does not count as the product.
TEST_F(ReminderDialogTest, TheProductWatchClosesOnlyWhenTheProductIsGone) {
  open(request_file("0"));
  EXPECT_TRUE(dialog_->watch_timer()->isActive());
  EXPECT_EQ(dialog_->watch_timer()->interval(), 2500);

  dialog_->on_watch_tick();
  lister_.titles.reset();  // the desktop cannot be asked
  dialog_->on_watch_tick();
  EXPECT_FALSE(dialog_->ended());

  lister_.titles = Strings{"Tarnwell 2006 - Client"};
  dialog_->on_watch_tick();
  EXPECT_TRUE(dialog_->ended());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog_->watch_timer()->isActive());
}

// Escape in an edit and close() both reach reject(), ending with Rejected and dropping nothing.
TEST_F(ReminderDialogTest, EscapeAndTheCloseBoxCancel) {
  for (bool escape : {true, false}) {
    open(request_file("0"));
    if (escape)
      QTest::keyClick(control(id::kSubject), Qt::Key_Escape);
    else
      dialog_->close();
    EXPECT_TRUE(dialog_->ended()) << escape;
    EXPECT_EQ(dialog_->result(), QDialog::Rejected) << escape;
  }
  EXPECT_EQ(dropped(), "");
}

// The tax product writes single-byte text into the request: the dialog shows
// its characters, and the record it drops holds the request's own bytes.
TEST_F(ReminderDialogTest, SingleByteTextOfTheRequestKeepsItsBytes) {
  // The request is in single bytes: 0xE9 shows as é and 0x80 as the euro sign. The record keeps
  // the original bytes, and there is no UTF-8 replacement sequence EF BF BD in it.
  open(
      "0\nJos\xe9 M\xfcller\n1 Rue de l'\xc9glise\nQu\xe9"
      "bec\nQC\n\n\x80@example.com\n555-0100\n\n");
  EXPECT_EQ(line_text(control(id::kName)), QString::fromUtf8("Jos\u00e9 M\u00fcller"));
  EXPECT_EQ(line_text(control(id::kEmail)), QString::fromUtf8("\u20ac@example.com"));
  type(id::kSubject, "Call client");
  click(id::kCreate);
  ASSERT_TRUE(dialog_->ended());
  const std::string record = dropped();
  EXPECT_NE(record.find("\nJos\xe9 M\xfcller\n"), std::string::npos) << record;
  EXPECT_NE(record.find("E-Mail: \x80@example.com"), std::string::npos) << record;
  EXPECT_EQ(record.find("\xef\xbf\xbd"), std::string::npos) << "no replacement character";
}

}  // namespace
}  // namespace guitest
