// A reminder from the request file into the calendar's year file: the dialog's
// flow writes the drop record, the calendar's store takes it in.
#include <gtest/gtest.h>

#include "reminder_fixture.h"
#include "twcalendar/store/event_store.h"
#include "twcalendar/store/year_file.h"

namespace {

using reminder_test::ReminderRun;
using reminder_test::request_file;

// The picked 09:30 is written as the hour 0900, and "1 Day" is a lead of 1440 minutes, so the
// calendar adds a REMINDER twin one day earlier, at 200604140900, numbered dt0001 ahead of the
// event's dt0002.
TEST(ReminderHandover, TheCalendarImportsTheEventAndItsTwin) {
  ReminderRun run(request_file("0"));
  ASSERT_EQ(run.flow->start(), t2o::StartOutcome::kRunning);
  run.flow->pickers_changed({2006, 4, 15, 0, 0, 0}, {2006, 4, 15, 9, 30, 0});
  run.flow->form().subject = "Call client";
  run.flow->form().notes = "Bring forms";
  run.flow->form().interval.typed("1 Day");
  ASSERT_EQ(run.flow->create_reminder(), t2o::CreateOutcome::kDone);

  std::filesystem::create_directories(run.dir / "utils");
  // The store runs on the same directory the flow wrote into; its fixed clock reads 2006-04-01
  // 12:00.
  twcal::CEventStore store(twcal::StoreSetup{run.dir.path(),
                                             [] {
                                               return twcal::DateTime{2006, 4, 1, 12, 0};
                                             },
                                             {}});
  ASSERT_TRUE(store.import_drop_file());

  const std::string rest =
      "Call client\n200604151000 1440\nBring forms\n\nContact Information:\nJo Doe\n"
      "Phone #: 555-0100 E-Mail: jo@example.com";
  // Both records carry the same subject, lead line and description; only the stamp and the kind
  // differ.
  EXPECT_EQ(
      testsupport::read_text(twcal::year_file_path(run.dir.path(), 2006)),
      "dt0001\t200604140900 REMINDER\n" + rest + "\ndt0002\t200604150900 EVENT\n" + rest + "\n");
  // After the import the drop file still exists, but it is empty.
  EXPECT_EQ(testsupport::read_text(run.drop_file()), "");
}

}  // namespace
