// The real reminder dialog, offscreen, on a scratch product directory: a
// scripted prompter, a fixed clock, a settable list of desktop windows and
// the recording Outlook.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "dialogs/widgets/dialog_units.h"
#include "tarntooutlook/gui/reminder_dialog.h"
#include "tarntooutlook/tests/reminder_fixture.h"

namespace guitest {

// A nullopt list stands for a desktop that cannot be asked. The default list holds "Tarnwell
// 2006", so the product watch finds the product until a test changes it.
struct SettableLister : platform::WindowTitleLister {
  std::optional<std::vector<std::string>> top_level_titles() override { return titles; }
  std::optional<std::vector<std::string>> titles = std::vector<std::string>{"Tarnwell 2006"};
};

// The example reminder's record for the request of reminder_test::request_file.
inline std::string example_record(std::string_view subject = "Call client") {
  // Example: "Call client" gives a record beginning "~200604150900 EVENT\nCall
  // client\n200604151000 1440\n", followed by the notes and the contact block.
  return "~200604150900 EVENT\n" + std::string(subject) +
         "\n200604151000 1440\nBring forms\n\nContact Information:\nJo Doe\n"
         "Phone #: 555-0100 E-Mail: jo@example.com";
}

class ReminderDialogTest : public testing::Test {
 protected:
  // The tmp directory must exist before any dialog opens; otherwise every drop write would fail.
  ReminderDialogTest() { std::filesystem::create_directories(dir_ / "tmp"); }

  t2o::gui::ReminderDialogServices services() {
    t2o::gui::ReminderDialogServices s;
    // The clock captures this, so changing now_ before open() changes the moment the dialog starts
    // from.
    s.clock = [this] { return now_; };
    s.prompter = &prompter_;
    s.lister = &lister_;
    s.registry = &registry_;
    s.request_file = dir_ / "tmp/reminder";
    s.drop_file = drop_file();
    return s;
  }
  std::filesystem::path drop_file() const { return dir_ / "tmp/twreminder"; }

  // Writes the request (none: no file) and shows the dialog over it.
  void open(std::optional<std::string> request) { open(std::move(request), services()); }
  // With no request, nothing is written, so the dialog starts without a request file. A dialog
  // that ended during its first show is never exposed, so waiting for exposure is skipped.
  void open(std::optional<std::string> request, t2o::gui::ReminderDialogServices s) {
    if (request) testsupport::write_file(s.request_file, *request);
    dialog_ = std::make_unique<t2o::gui::CTarnToOutlookDlg>(std::move(s));
    dialog_->show();
    if (!dialog_->ended()) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    }
  }

  template <class W = QWidget>
  W* control(int id) const {
    // Only direct children are searched, matching place(), which names each control as a direct
    // child of the dialog.
    return dialog_->findChild<W*>(QString::number(id), Qt::FindDirectChildrenOnly);
  }
  void click(int id) const { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }
  void type(int id, const QString& text) const {
    QWidget* target = control(id);
    // Keys go to the focused widget, so focus is set before typing.
    target->setFocus();
    QTest::keyClicks(target, text);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : prompter_.shown) texts.push_back(shown.text);
    return texts;
  }
  std::string dropped() const {
    // When no drop file exists the result is "", which the tests use to mean nothing was dropped.
    return std::filesystem::exists(drop_file()) ? testsupport::read_text(drop_file()) : "";
  }

  testsupport::ScratchDir dir_;
  // This fixed clock is why the due text starts at "2006-04-15 09:30:15".
  t2o::Moment now_{2006, 4, 15, 9, 30, 15};
  dialogs::ScriptedPrompter prompter_;
  SettableLister lister_;
  t2o::automation::Registry registry_;
  // The recording Outlook can only be created by the dialog after install(registry_) has been
  // called.
  t2o::automation::RecordingOutlook outlook_;
  std::unique_ptr<t2o::gui::CTarnToOutlookDlg> dialog_;
};

}  // namespace guitest
