/*
 * Tests the text helpers: 12-hour time texts and the number read back from them, the today label,
 * the events caption, the new-event template record and the help file path. It also tests
 * StoreProblemNotice, which reports a store problem once and then stays silent until the store
 * reports success.
 */
#include "twcalendar/model/texts.h"

#include <gtest/gtest.h>

#include "twcalendar/model/store_notice.h"

namespace twcal {
namespace {

// time_text takes an hour from 0 to 23 and two minute digits. time_text_value reads the text back
// as hours times 100 plus minutes, so "1:00 p.m." gives 1300 and "12:05 a.m." gives 5.
TEST(Texts, TimeTextsAndTheValueReadBack) {
  struct Case {
    int hour;
    const char* minutes;
    const char* text;
    int value;
  } cases[] = {
      {0, "00", "12:00 a.m.", 0},     {0, "05", "12:05 a.m.", 5},
      {11, "59", "11:59 a.m.", 1159}, {12, "00", "12:00 p.m.", 1200},
      {12, "30", "12:30 p.m.", 1230}, {13, "00", "1:00 p.m.", 1300},
      {23, "59", "11:59 p.m.", 2359}, {9, "07", "9:07 a.m.", 907},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(time_text(c.hour, c.minutes), c.text);
    EXPECT_EQ(time_text_value(c.text), c.value) << c.text;
  }
}

TEST(Texts, TodayLabelAndEventsCaption) {
  // The label uses AM and PM without dots, an unpadded hour and two-digit minutes, with 00:00
  // shown as 12:00 AM.
  EXPECT_EQ(today_label({2006, 12, 25, 0, 0}), "Today:  December 25, 2006 - 12:00 AM");
  EXPECT_EQ(today_label({2006, 12, 25, 12, 0}), "Today:  December 25, 2006 - 12:00 PM");
  EXPECT_EQ(today_label({2007, 1, 2, 13, 5}), "Today:  January 2, 2007 - 1:05 PM");
  EXPECT_EQ(today_label({2007, 7, 4, 9, 30}), "Today:  July 4, 2007 - 9:30 AM");
  EXPECT_EQ(events_caption(2006, 12, 25), " Events for December 25, 2006");
}

TEST(Texts, NewEventTemplate) {
  // The template starts on the given date at now's hour, so 09:41 becomes 0900. It ends one hour
  // later with a lead of 0 and holds placeholder subject and notes.
  EXPECT_EQ(new_event_template(2006, 12, 25, {2007, 3, 1, 9, 41}),
            "200612250900 EVENT\nEnter Subject\n200612251000 0\nEnter Notes\n");
  // At 23:xx the end is midnight of the next day, across month and year.
  EXPECT_EQ(new_event_template(2006, 3, 31, {2006, 1, 1, 23, 40}),
            "200603312300 EVENT\nEnter Subject\n200604010000 0\nEnter Notes\n");
  EXPECT_EQ(new_event_template(2006, 12, 31, {2006, 1, 1, 23, 59}),
            "200612312300 EVENT\nEnter Subject\n200701010000 0\nEnter Notes\n");
}

TEST(Texts, HelpFileUnderTheWorkingDirectory) {
  // The directory gives the same paths whether or not it ends in a slash.
  for (const char* dir : {"/prod", "/prod/"}) {
    const HelpFile help = help_file(dir);
    EXPECT_EQ(help.file, "/prod/1040/help/Handbook_13.chm");
    EXPECT_EQ(help.directory, "/prod/1040/help");
  }
}

TEST(StoreProblemNotice, OnceUntilTheStoreReportsSuccess) {
  const StoreStatus ok;
  const StoreStatus failed_2006{StoreProblem::kFailedSave, "/p/2006.appt", 13};
  const StoreStatus failed_2007{StoreProblem::kFailedSave, "/p/2007.appt", 13};
  const StoreStatus unreadable{StoreProblem::kUnreadableYear, "/p/2005.appt", 5};
  StoreProblemNotice notice;
  EXPECT_FALSE(notice.check(ok));
  // Only the first failure is reported. Another failed save stays silent even for another file,
  // while an unreadable year is a different problem and gets its own message.
  EXPECT_EQ(notice.check(failed_2006), "Calendar entries could not be saved to /p/2006.appt.");
  EXPECT_FALSE(notice.check(failed_2006));
  EXPECT_FALSE(notice.check(failed_2007));
  EXPECT_EQ(notice.check(unreadable), "Calendar entries could not be read from /p/2005.appt.");
  // An ok status gives no message but re-arms the notice, so the next failed save is reported
  // again.
  EXPECT_FALSE(notice.check(ok));
  EXPECT_TRUE(notice.check(failed_2007));
}

}  // namespace
}  // namespace twcal
