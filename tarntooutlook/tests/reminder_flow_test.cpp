/*
 * Drives the reminder flow through the fixture. start reads the request file and fills the form.
 * create_reminder checks the subject, then either appends a record to the drop file or calls the
 * recording Outlook. watch_tick closes the dialog when the product's window is gone. Each test
 * calls start first, then checks the form, the recorder's log, the prompter's messages and the
 * window's closes.
 */
#include "tarntooutlook/core/reminder_flow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reminder_fixture.h"
#include "tarntooutlook/core/texts.h"

namespace {

using reminder_test::FixedLister;
using reminder_test::ReminderRun;
using reminder_test::request_file;
using t2o::CreateOutcome;
using t2o::StartOutcome;
using Strings = std::vector<std::string>;

// Matches whole log lines exactly, not substrings.
bool logged(const ReminderRun& run, std::string_view line) {
  const auto& log = run.recorder.log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(ReminderStart, FillsTheFormFromTheRequest) {
  ReminderRun run(request_file("0"));
  ASSERT_EQ(run.flow->start(), StartOutcome::kRunning);
  const t2o::ReminderForm& form = run.flow->form();
  const t2o::ClientContact& c = form.client;
  EXPECT_EQ(
      (Strings{c.name, c.street, c.city, c.state, c.zip, c.email, c.home_phone, c.business_phone}),
      (Strings{"Jo Doe", "1 Main St", "Springfield", "IL", "62701", "jo@example.com", "555-0100",
               "555-0199"}));
  EXPECT_EQ(form.subject, "");
  EXPECT_EQ(form.notes, "");
  EXPECT_FALSE(form.add_contact);
  EXPECT_EQ(form.interval.position(), t2o::kStartInterval);
  EXPECT_EQ(form.due, run.now);
  EXPECT_EQ(form.due_text, "2006-04-15 10:30:15");
  EXPECT_TRUE(run.window.events.empty());
}

// The selector is read as atoi reads it. Any non-zero value shows the More button and takes the
// Outlook path; only the value 1 also probes Outlook at start; "", "abc" and "-0" read as 0 and
// take the calendar path.
TEST(ReminderStart, SelectorChoosesButtonProbeAndPath) {
  struct Case {
    const char* selector;
    bool more;
    bool probe;
    bool outlook_path;
  };
  const Case cases[] = {
      {"1", true, true, true},      {"0", false, false, false},  {"", false, false, false},
      {"abc", false, false, false}, {"-0", false, false, false}, {"2", true, false, true},
      {" 1", true, true, true},     {"+1", true, true, true},    {"-1", true, false, true},
  };
  for (const Case& c : cases) {
    ReminderRun run(request_file(c.selector));
    ASSERT_EQ(run.flow->start(), StartOutcome::kRunning) << c.selector;
    EXPECT_EQ(run.flow->more_visible(), c.more) << c.selector;
    EXPECT_EQ(logged(run,
                     "NameSpace.Logon [0x2105 method] (VT_ERROR 0x80020004, "
                     "VT_ERROR 0x80020004, VT_ERROR 0x80020004, VT_ERROR 0x80020004)"),
              c.probe)
        << c.selector;
    run.flow->form().subject = "s";
    ASSERT_EQ(run.flow->create_reminder(), CreateOutcome::kDone) << c.selector;
    EXPECT_EQ(logged(run, "AppointmentItem.Save [0xF048 method] ()"), c.outlook_path) << c.selector;
    // The drop file exists only after a create on the calendar path.
    EXPECT_EQ(std::filesystem::exists(run.drop_file()), !c.outlook_path) << c.selector;
    EXPECT_EQ(run.window.events, Strings{"end ok"}) << c.selector;
  }
}

// A missing request file and a directory at its path both end the dialog with cancel and show no
// message.
TEST(ReminderStart, UnreadableRequestEndsAtOnceWithoutAMessage) {
  ReminderRun missing(std::nullopt);
  EXPECT_EQ(missing.flow->start(), StartOutcome::kNoRequest);
  EXPECT_EQ(missing.window.events, Strings{"end cancel"});
  EXPECT_TRUE(missing.prompter.shown.empty());

  ReminderRun directory(std::nullopt);
  std::filesystem::create_directories(directory.request_path());
  EXPECT_EQ(directory.flow->start(), StartOutcome::kNoRequest);
  EXPECT_EQ(directory.window.events, Strings{"end cancel"});
}

// With no subject nothing is written and nothing is closed; the message comes to the foreground
// with the program's name as caption, and the form keeps every value.
TEST(CreateReminder, AnEmptySubjectKeepsEverything) {
  ReminderRun run(request_file("0"));
  run.flow->start();
  run.flow->form().notes = "keep me";
  run.flow->form().interval.select(0);
  EXPECT_EQ(run.flow->create_reminder(), CreateOutcome::kNeedsSubject);
  EXPECT_EQ(run.messages(), Strings{std::string(t2o::kEnterSubject)});
  EXPECT_TRUE(run.prompter.shown[0].to_foreground);
  EXPECT_EQ(run.prompter.shown[0].caption, t2o::kAppName);
  EXPECT_EQ(run.flow->form().notes, "keep me");
  EXPECT_EQ(run.flow->form().client.name, "Jo Doe");
  EXPECT_EQ(run.flow->form().interval.position(), 0u);
  EXPECT_FALSE(std::filesystem::exists(run.drop_file()));
  EXPECT_TRUE(run.window.events.empty());

  run.flow->form().subject = "   ";  // blanks are a subject
  EXPECT_EQ(run.flow->create_reminder(), CreateOutcome::kDone);
  EXPECT_EQ(run.window.events, Strings{"end ok"});
}

TEST(CreateReminder, CalendarPathAppendsOneRecordToTheDropFile) {
  ReminderRun run(request_file("0"));
  run.flow->start();
  // A record the calendar has not taken yet stays in front of the new one.
  const std::string earlier = "~200601010900 EVENT\nearlier\n200601011000 0\n";
  testsupport::write_file(run.drop_file(), earlier);
  // The date comes from the first picker and the time from the second: 2006-12-31 with 23:10:05.
  run.flow->pickers_changed({2006, 12, 31, 0, 0, 0}, {2000, 1, 1, 23, 10, 5});
  EXPECT_EQ(run.flow->form().due, (t2o::Moment{2006, 12, 31, 23, 10, 5}));
  EXPECT_EQ(run.flow->form().due_text, "2006-12-31 23:10:05");
  run.flow->form().subject = "Call client";
  run.flow->form().notes = "Bring forms";
  run.flow->form().interval.typed("1 day");
  ASSERT_EQ(run.flow->create_reminder(), CreateOutcome::kDone);
  // 23:10:05 is cut to the hour 2300; the next line is one hour later, rolling to 2007-01-01 0000,
  // then the 1440-minute lead.
  const std::string record =
      "~200612312300 EVENT\nCall client\n200701010000 1440\nBring forms\n\n"
      "Contact Information:\nJo Doe\nPhone #: 555-0100 E-Mail: jo@example.com";
  // The new record follows the earlier bytes directly and starts with its own "~".
  EXPECT_EQ(testsupport::read_text(run.drop_file()), earlier + record);
  // pending() holds just the record this create wrote.
  EXPECT_EQ(run.flow->pending(), record);
  EXPECT_EQ(run.messages(), Strings{std::string(t2o::kTarnCalendarDone)});
  EXPECT_EQ(run.window.events, Strings{"end ok"});
  // The calendar path makes no Outlook call.
  EXPECT_TRUE(run.recorder.log().empty());
}

TEST(CreateReminder, AFailedDropWriteIsReportedAndTheDialogStays) {
  // A drop file that cannot be opened for writing, and no tmp/ at all: both
  // fail for root too.
  for (bool remove_tmp : {false, true}) {
    ReminderRun run(request_file("0"));
    run.flow->start();
    if (remove_tmp)
      std::filesystem::remove_all(run.dir / "tmp");
    else
      std::filesystem::create_directories(run.drop_file());
    run.flow->form().subject = "Call client";
    run.flow->form().notes = "Bring forms";
    // A failed write returns kNotWritten and reports it, keeps the form and the open dialog, and
    // leaves pending empty; cancel still closes.
    EXPECT_EQ(run.flow->create_reminder(), CreateOutcome::kNotWritten);
    EXPECT_EQ(run.messages(), Strings{std::string(t2o::kDropWriteFailed)});
    EXPECT_TRUE(run.window.events.empty());
    EXPECT_EQ(run.flow->form().subject, "Call client");
    EXPECT_EQ(run.flow->form().notes, "Bring forms");
    EXPECT_EQ(run.flow->pending(), "");
    run.flow->cancel();
    EXPECT_EQ(run.window.events, Strings{"end cancel"});
  }
}

// Only a list with no entry exactly equal to the product's title, case included, closes the
// dialog; a longer title does not count. A list that cannot be obtained leaves the dialog open.
TEST(ProductWatch, ClosesOnlyWhenTheProductIsKnownToBeGone) {
  struct Case {
    const char* what;
    std::optional<Strings> titles;
    Strings events;
  };
  const Case cases[] = {
      {"present", Strings{"Desktop", "Tarnwell 2006"}, {}},
      {"gone", Strings{"Desktop"}, {"end cancel"}},
      {"no windows", Strings{}, {"end cancel"}},
      {"longer title", Strings{"Tarnwell 2006 - Client"}, {"end cancel"}},
      {"other case", Strings{"tarnwell 2006"}, {"end cancel"}},
      {"cannot ask", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    ReminderRun run(request_file("0"));
    run.flow->start();
    FixedLister lister(c.titles);
    run.flow->watch_tick(lister);
    EXPECT_EQ(run.window.events, c.events) << c.what;
  }
}

}  // namespace
