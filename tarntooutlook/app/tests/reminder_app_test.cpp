// The program's start-up in the test's own process: the ways it ends before
// any dialog runs.
#include "tarntooutlook/app/reminder_app.h"

#include <gtest/gtest.h>

#include "dialogs/testing/scripted_prompter.h"
#include "tarntooutlook/tests/reminder_fixture.h"

namespace {

// Builds an AppSetup from test doubles, so run() never opens a real message box or X display.
struct StartUp {
  t2o::AppSetup setup(bool automation_ready) {
    t2o::AppSetup s;
    s.init_automation = [automation_ready] { return automation_ready; };
    s.prompter = &prompter;
    s.lister = &lister;
    // The clock also counts how many dialogs were made, since the dialog reads it once when it is
    // constructed.
    s.clock = [this] {
      ++dialogs_made;  // the dialog asks for the time when it is made
      return t2o::Moment{2006, 4, 15, 9, 30, 0};
    };
    return s;
  }
  dialogs::ScriptedPrompter prompter;
  reminder_test::FixedLister lister{std::vector<std::string>{"Tarnwell 2006"}};
  int dialogs_made = 0;
};

// When the automation cannot start, run() must report it and return 1 before it makes any dialog.
TEST(ReminderApp, AutomationThatCannotStartIsReportedAndNoDialogFollows) {
  StartUp start;
  EXPECT_EQ(t2o::CTarnToOutlookApp(start.setup(false)).run(), 1);
  ASSERT_EQ(start.prompter.shown.size(), 1u);
  EXPECT_EQ(start.prompter.shown[0].text,
            "OLE initialization failed.  Make sure that the OLE libraries are the correct "
            "version.");
  EXPECT_EQ(start.prompter.shown[0].caption, "Tarnwell Reminder v1.1");
  EXPECT_EQ(start.prompter.shown[0].buttons, dialogs::PromptButtons::kOk);
  EXPECT_EQ(start.dialogs_made, 0);
}

// The dialog is made and ends during set-up because tmp/reminder is missing. The program must then
// write one line to stderr and return 1, with no message box.
TEST(ReminderApp, AMissingRequestFileEndsWithOneLineAndStatusOne) {
  testsupport::ScratchDir product;  // no tmp/reminder here
  testsupport::ScopedCurrentDir in_product(product.path());
  StartUp start;
  testing::internal::CaptureStderr();
  const int status = t2o::CTarnToOutlookApp(start.setup(true)).run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarnToOutlook: cannot read tmp/reminder\n");
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(start.prompter.shown.empty());
  EXPECT_EQ(start.dialogs_made, 1);
}

}  // namespace
