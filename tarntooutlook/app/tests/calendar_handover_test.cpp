// One reminder from the request file into the calendar's year file: the real
// dialog, filled in as a user would, writes the drop record, and the real
// TWCalendar started in the same product directory takes it in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <thread>

#include "tarntooutlook/gui/reminder_dialog.h"
#include "tarntooutlook/tests/reminder_fixture.h"
#include "tests/support/background_process.h"
#include "twcalendar/store/year_file.h"

namespace {

namespace fs = std::filesystem;
namespace id = t2o::gui::id;
using namespace std::chrono_literals;

// Empty text while the year file is not there yet, so the polling loop below can compare before
// the calendar has written anything.
std::string year_text(const fs::path& product, int year) {
  const fs::path file = twcal::year_file_path(product, year);
  return fs::exists(file) ? testsupport::read_text(file) : "";
}

TEST(ReminderToCalendar, TheDialogsRecordReachesTheYearFile) {
  // The product directory holds tmp/ for the request file and the drop record; the runtime
  // directory gives the calendar its own XDG runtime and config directories.
  testsupport::ScratchDir product, runtime;
  fs::create_directories(product / "tmp");
  fs::create_directories(product / "utils");
  fs::create_directories(runtime / "run");
  fs::create_directories(runtime / "config");
  ::chmod((runtime / "run").c_str(), 0700);
  testsupport::write_file(product / "tmp/reminder", reminder_test::request_file("0"));
  // The dialog reads tmp/reminder relative to the current directory, so the test runs inside the
  // product directory.
  testsupport::ScopedCurrentDir in_product(product.path());

  dialogs::ScriptedPrompter prompter;
  // A window titled "Tarnwell 2006" counts as the tax product being open, so the dialog's watch
  // keeps it open.
  reminder_test::FixedLister lister(std::vector<std::string>{"Tarnwell 2006"});
  const t2o::automation::Registry nothing_registered;
  t2o::gui::ReminderDialogServices services;
  // A fixed clock makes the dialog's default date and time, and so the expected record,
  // repeatable.
  services.clock = [] { return t2o::Moment{2006, 4, 15, 9, 30, 15}; };
  services.prompter = &prompter;
  services.lister = &lister;
  services.registry = &nothing_registered;
  t2o::gui::CTarnToOutlookDlg dialog(std::move(services));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  // Each control is found by its object name, which is its id written as a number.
  auto* subject = dialog.findChild<QLineEdit*>(QString::number(id::kSubject));
  QWidget* notes = dialog.findChild<QWidget*>(QString::number(id::kNotes));
  auto* lead = dialog.findChild<QComboBox*>(QString::number(id::kIntervals));
  QTest::keyClicks(subject, "Call client");
  QTest::keyClicks(notes, "Bring forms");
  // Selecting all first makes the typed "1 day" replace the lead time already in the box instead
  // of adding to it.
  lead->lineEdit()->selectAll();
  QTest::keyClicks(lead->lineEdit(), "1 day");
  // Return in the subject creates the reminder, which ends the dialog and shows one message box.
  QTest::keyClick(subject, Qt::Key_Return);
  ASSERT_TRUE(dialog.ended());
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text,
            "New Calendar entries have been created in your Tarn Calendar.");

  testsupport::BackgroundProcess calendar(
      {TW_BIN_DIR "/TWCalendar"},
      {"XDG_RUNTIME_DIR=" + (runtime / "run").string(),
       "XDG_CONFIG_HOME=" + (runtime / "config").string(), "QT_QPA_PLATFORM=offscreen", "DISPLAY"});
  // With the one-day lead of 1440 minutes, the REMINDER at 200604140900 falls one day before the
  // EVENT at 200604150900.
  const std::string rest =
      "Call client\n200604151000 1440\nBring forms\n\nContact Information:\nJo Doe\n"
      "Phone #: 555-0100 E-Mail: jo@example.com";
  const std::string expected =
      "dt0001\t200604140900 REMINDER\n" + rest + "\ndt0002\t200604150900 EVENT\n" + rest + "\n";
  // The calendar takes the record in on its own schedule, so the year file is polled every 50 ms
  // for up to 10 s.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (year_text(product.path(), 2006) != expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(year_text(product.path(), 2006), expected);
  ::kill(calendar.pid(), SIGTERM);
  EXPECT_EQ(calendar.wait(), 0);
}

}  // namespace
