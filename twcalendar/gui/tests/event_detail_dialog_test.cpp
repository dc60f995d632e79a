/*
 * Exercises CEventDetailDlg, which is built from one event record string, a flag for whether the
 * event already exists, a flag for reminder mode, a clock fixed at 25 Dec 2006 12:00 and messages
 * routed through a scripted prompter. The prompter records every prompt shown and answers from a
 * queue, so the tests can check both the wording and the choices. Results are read from
 * edit_result(), whose records are compared as text. The last test also passes a result through
 * CEventStore::apply_edit and checks the bytes written to a year file.
 */
#include "twcalendar/gui/event_detail_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <functional>

#include "dialogs/testing/scripted_prompter.h"
#include "twcalendar/gui/qt_text.h"
#include "twcalendar/model/texts.h"
#include "twcalendar/store/event_store.h"
#include "twcalendar/store/year_file.h"
#include "twcalendar/tests/store_fixture.h"

namespace twcal {
namespace {

using storetest::event;

class DetailDialogTest : public testing::Test {
 protected:
  void open(const std::string& record, bool existing, bool reminder_mode) {
    // Replacing dialog_ destroys any previous dialog, so a test can open several records in turn.
    dialog_ = std::make_unique<CEventDetailDlg>(
        record, existing, reminder_mode, [this] { return now_; }, messages_);
  }
  template <class W>
  W* control(int id) const {
    return dialog_->findChild<W*>(QString::number(id));
  }
  QString button(int id) const { return control<QPushButton>(id)->text(); }

  DateTime now_{2006, 12, 25, 12, 0};
  dialogs::ScriptedPrompter prompter_;
  dialogs::Messages messages_{prompter_, "TWCalendar"};
  std::unique_ptr<CEventDetailDlg> dialog_;
};

TEST_F(DetailDialogTest, ControlsOfANewEventAndOfAReminder) {
  // A new event from the template takes the clock's time for its start and is expected to end one
  // hour later.
  open(new_event_template(2006, 12, 25, now_), false, false);
  EXPECT_EQ(dialog_->windowTitle(), "TWCalendar - Event Detail");
  EXPECT_EQ(control<QLineEdit>(detail_id::kSubject)->text(), "");
  EXPECT_EQ(control<QLineEdit>(detail_id::kKind)->text(), "EVENT");
  EXPECT_FALSE(control<QLineEdit>(detail_id::kKind)->isEnabled());
  EXPECT_EQ(control<QDateEdit>(detail_id::kStartDate)->date(), QDate(2006, 12, 25));
  EXPECT_EQ(control<QTimeEdit>(detail_id::kStartTime)->time(), QTime(12, 0));
  EXPECT_EQ(control<QTimeEdit>(detail_id::kEndTime)->time(), QTime(13, 0));
  auto* reminder = control<QComboBox>(detail_id::kReminder);
  ASSERT_EQ(reminder->count(), 14);
  EXPECT_EQ(reminder->itemText(0), "  None");
  EXPECT_EQ(reminder->itemText(13), "  4 Weeks");
  EXPECT_EQ(reminder->currentIndex(), 0);
  EXPECT_TRUE(reminder->isEditable());
  EXPECT_EQ(control<QPlainTextEdit>(detail_id::kNotes)->toPlainText(), "Enter Notes\n");
  EXPECT_EQ(button(detail_id::kSave), "Save");
  EXPECT_EQ(button(detail_id::kCancel), "Cancel");
  EXPECT_EQ(button(detail_id::kDelete), "Delete");
  EXPECT_FALSE(control<QPushButton>(detail_id::kDelete)->isEnabled());
  EXPECT_TRUE(control<QPushButton>(detail_id::kSave)->isDefault());
  for (const char* label : {"   SUBJECT", "Start Time:", "End Time:", "Reminder:", "Notes:"}) {
    bool found = false;
    for (auto* l : dialog_->findChildren<QLabel*>()) found |= l->text() == label;
    EXPECT_TRUE(found) << label;
  }

  // Saving the template as it stands asks for a subject and stays open.
  dialog_->show();
  QTest::mouseClick(control<QPushButton>(detail_id::kSave), Qt::LeftButton);
  // An empty subject brings up exactly one prompt, and no result is recorded.
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "Enter a Subject name");
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->edit_result());

  open(event("200612251405", "Dentist", 45), true, true);
  EXPECT_EQ(button(detail_id::kSave), "Update");
  EXPECT_EQ(button(detail_id::kCancel), "Snooze");
  EXPECT_TRUE(control<QPushButton>(detail_id::kDelete)->isEnabled());
  EXPECT_EQ(control<QComboBox>(detail_id::kReminder)->currentIndex(), -1);  // 45 is not in the list
  dialog_->show();
  // The caption comes with the first show and stays.
  EXPECT_EQ(dialog_->windowTitle(), "   12/25/2006 2:05 PM - Dentist");
  control<QLineEdit>(detail_id::kSubject)->setText("Doctor");
  dialog_->hide();
  dialog_->show();
  EXPECT_EQ(dialog_->windowTitle(), "   12/25/2006 2:05 PM - Dentist");
}

TEST_F(DetailDialogTest, EditingThroughTheWidgets) {
  // The record holds a start line with date-time and kind, the subject, a second date-time line
  // followed by 45, and the notes.
  const std::string record = "200612281400 APPT\nDentist\n200612281500 45\nfirst\n";
  open(record, true, false);
  dialog_->show();
  control<QTimeEdit>(detail_id::kStartTime)->setTime(QTime(9, 40));
  EXPECT_EQ(control<QTimeEdit>(detail_id::kEndTime)->time(), QTime(9, 55));
  control<QDateEdit>(detail_id::kStartDate)->setDate(QDate(2006, 12, 29));
  EXPECT_EQ(control<QDateEdit>(detail_id::kEndDate)->date(), QDate(2006, 12, 29));
  control<QPlainTextEdit>(detail_id::kNotes)->setPlainText("one\ntwo\nthree");
  // Typed text naming an entry picks it.
  control<QComboBox>(detail_id::kReminder)->setEditText("1 Hour");
  QTest::mouseClick(control<QPushButton>(detail_id::kSave), Qt::LeftButton);
  ASSERT_TRUE(dialog_->edit_result());
  const EditResult& r = *dialog_->edit_result();
  // Both records come back with a leading "~". The new one carries the moved times, 60 in place of
  // 45 from the typed "1 Hour", and the three lines of notes.
  EXPECT_EQ(r.new_record, "~200612290940 APPT\nDentist\n200612290955 60\none\ntwo\nthree\n");
  EXPECT_EQ(r.old_record, "~" + record);
  EXPECT_TRUE(r.start_changed && r.reminder_changed);
  EXPECT_EQ(dialog_->QDialog::result(), QDialog::Accepted);

  // Text that names no entry keeps the stored lead time.
  open(record, true, false);
  dialog_->show();
  control<QComboBox>(detail_id::kReminder)->setEditText("soon");
  QTest::mouseClick(control<QPushButton>(detail_id::kSave), Qt::LeftButton);
  ASSERT_TRUE(dialog_->edit_result());
  // An unmatched reminder text leaves the record unchanged apart from the "~", and it is not added
  // as a list entry.
  EXPECT_EQ(dialog_->edit_result()->new_record, "~" + record);
  EXPECT_FALSE(dialog_->edit_result()->reminder_changed);
  EXPECT_EQ(control<QComboBox>(detail_id::kReminder)->count(), 14);
}

TEST_F(DetailDialogTest, DeleteAsksAndRefusedSaveLeavesNothingBehind) {
  const std::string record = event("200612251210", "Dentist", 0);
  open(record, true, true);
  dialog_->show();
  // The event is at 12:10, so a 15-minute reminder falls at 11:55, which is before the clock's
  // 12:00.
  control<QComboBox>(detail_id::kReminder)->setCurrentIndex(1);  // 15 minutes: already passed
  QTest::mouseClick(control<QPushButton>(detail_id::kSave), Qt::LeftButton);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            "Reminder date has already passed. Select a different Reminder time");
  EXPECT_EQ(control<QComboBox>(detail_id::kReminder)->currentIndex(), 1);

  // The answers are used in order: the first Delete is refused and leaves no result, the second is
  // confirmed. That makes three prompts in all, counting the reminder warning.
  prompter_.answers = {dialogs::PromptAnswer::kNo, dialogs::PromptAnswer::kYes};
  QTest::mouseClick(control<QPushButton>(detail_id::kDelete), Qt::LeftButton);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->edit_result());
  QTest::mouseClick(control<QPushButton>(detail_id::kDelete), Qt::LeftButton);
  ASSERT_EQ(prompter_.shown.size(), 3u);
  EXPECT_EQ(prompter_.shown[2].buttons, dialogs::PromptButtons::kYesNo);
  EXPECT_EQ(prompter_.shown[2].icon, dialogs::PromptIcon::kStop);
  ASSERT_TRUE(dialog_->edit_result());
  EXPECT_TRUE(dialog_->edit_result()->delete_requested);
  EXPECT_FALSE(dialog_->edit_result()->save_requested);
  EXPECT_EQ(dialog_->edit_result()->old_record, "~" + record);

  // Snooze and Escape close without a result.
  open(record, true, true);
  dialog_->show();
  QTest::mouseClick(control<QPushButton>(detail_id::kCancel), Qt::LeftButton);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->edit_result());
  open(record, true, true);
  dialog_->show();
  QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->edit_result());
}

TEST_F(DetailDialogTest, DamagedRecordShowsNowAndKeepsItsBytes) {
  // "xx" is not a valid month. The dialog is expected to fall back to the clock's date and time
  // for display, while record() returns the original bytes.
  const std::string record = "2006xx251400 EVENT\nBroken";
  open(record, true, false);
  EXPECT_EQ(control<QDateEdit>(detail_id::kStartDate)->date(), QDate(2006, 12, 25));
  EXPECT_EQ(control<QTimeEdit>(detail_id::kStartTime)->time(), QTime(12, 0));
  EXPECT_EQ(control<QLineEdit>(detail_id::kSubject)->text(), "Broken");
  EXPECT_EQ(dialog_->record(), record);
}

// A year file from the original product holds single-byte text: the dialog
// shows its characters, and saving writes back the bytes the user did not
// change, never a replacement character.
TEST_F(DetailDialogTest, SingleByteTextOfAYearFileKeepsItsBytes) {
  testsupport::ScratchDir product;
  // The year file path is derived from this product directory, which has to exist before the file
  // is written.
  std::filesystem::create_directories(product / "utils/twcalendar");
  const std::string record =
      "200612251300 EVENT\nCaf\xe9 M\xfcller\n200612251400 0\nRue de l'\xc9glise\n\x80 20\n";
  // A year file line is an entry tag, a tab, then the record.
  const std::string file = "dt0001\t" + record;
  const auto path = year_file_path(product.path(), 2006);
  struct Case {
    const char* edit;
    std::function<void()> type;
    std::string saved;
  };
  const Case cases[] = {
      {"none", [] {}, file},
      {"subject",
       [this] {
         // 1071 is the line edit the test expects to hold the subject; 1076 is the notes editor
         // and button 1 saves.
         auto* subject = control<QLineEdit>(1071);
         // Moves the cursor to the end without selecting anything, so the typed text is appended
         // instead of replacing the subject.
         subject->end(false);
         QTest::keyClicks(subject, " Jr");
       },
       "dt0001\t200612251300 EVENT\nCaf\xe9 M\xfcller Jr\n200612251400 0\nRue de l'\xc9glise\n\x80 "
       "20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    testsupport::write_file(path, file);
    CEventStore store(StoreSetup{product.path(), [this] { return now_; }, {}});
    const std::string day = store.month_events(2006, 12)[24];
    // The store returns the 25th at index 24, with a trailing "~" after the record.
    ASSERT_EQ(day, record + "~");
    open(record, true, false);
    // The single-byte subject and notes are expected to appear as the characters in these
    // literals.
    EXPECT_EQ(control<QLineEdit>(1071)->text(), QString::fromUtf8("Caf\u00e9 M\u00fcller"));
    EXPECT_EQ(control<QPlainTextEdit>(1076)->toPlainText(),
              QString::fromUtf8("Rue de l'\u00c9glise\n\u20ac 20\n"));
    c.type();
    QTest::mouseClick(control<QPushButton>(1), Qt::LeftButton);
    ASSERT_TRUE(dialog_->edit_result());
    store.apply_edit(*dialog_->edit_result());
    // The expected file bytes keep every unedited single byte, both for no edit and for an edit to
    // the subject alone.
    EXPECT_EQ(testsupport::read_text(path), c.saved);
  }
}

}  // namespace
}  // namespace twcal
