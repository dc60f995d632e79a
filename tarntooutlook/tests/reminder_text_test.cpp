/*
 * Checks the exact bytes of the drop record built from a due moment, subject, lead and
 * description, and that the calendar's own parsers read them back. The record opens with "~", the
 * due time cut to the hour and EVENT; then come the subject, the following hour with the lead in
 * minutes, and the description. The description and home address helpers are also checked alone.
 */
#include "tarntooutlook/core/reminder_text.h"

#include <gtest/gtest.h>

#include "twcalendar/store/event_record.h"

namespace {

using t2o::Moment;

// Builds the description first and passes it as the record's last field; an invalid due moment
// shows as "(none)".
std::string record_for(Moment due, std::string_view subject, int lead, std::string_view notes,
                       std::string_view name, std::string_view phone, std::string_view email) {
  const std::string description = t2o::reminder_description(notes, name, phone, email);
  const auto record = t2o::event_record({due, subject, lead, description});
  return record.value_or("(none)");
}

TEST(EventRecord, ExactBytes) {
  struct Case {
    const char* what;
    std::string record;
    std::string expected;
  };
  // 09:30 gives 0900 and then 1000; 23:45 gives 2300, and the next hour rolls to 2006-04-16 0000;
  // in 2008 the day after 28 February is 29 February.
  const Case cases[] = {
      {"the worked example",
       record_for({2006, 4, 15, 9, 30, 0}, "Call client", 1440, "Bring forms", "Jo Doe", "555-0100",
                  ""),
       "~200604150900 EVENT\nCall client\n200604151000 1440\nBring forms\n\n"
       "Contact Information:\nJo Doe\nPhone #: 555-0100 E-Mail: "},
      {"late evening rolls into the next day",
       record_for({2006, 4, 15, 23, 45, 10}, "s", 30, "", "", "", ""),
       "~200604152300 EVENT\ns\n200604160000 30\n\n\nContact Information:\n\nPhone #:  E-Mail: "},
      {"new year's eve rolls into the next year",
       record_for({2006, 12, 31, 23, 10, 0}, "s", 60, "", "", "", "e@x"),
       "~200612312300 EVENT\ns\n200701010000 60\n\n\nContact Information:\n\nPhone #:  E-Mail: "
       "e@x"},
      {"leap day", record_for({2008, 2, 28, 23, 0, 0}, "s", 60, "n", "", "", ""),
       "~200802282300 EVENT\ns\n200802290000 60\nn\n\nContact Information:\n\nPhone #:  E-Mail: "},
      // A "~" would split the record when the calendar reads it; line breaks
      // in the subject would move the lead time off line 3.
      {"unsafe user text",
       record_for({2006, 4, 15, 9, 0, 0}, "a~b\nc", 30, "x~y\r\nz", "N~", "", ""),
       "~200604150900 EVENT\na-b c\n200604151000 30\nx-y\nz\n\nContact Information:\nN-\n"
       "Phone #:  E-Mail: "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record, c.expected) << c.what;
}

TEST(EventRecord, TheCalendarReadsWhatTheProgramWrites) {
  const std::string record =
      record_for({2006, 4, 15, 9, 30, 0}, "Call client", 1440, "Bring forms", "Jo", "1", "e");
  // The calendar's parsers take the record without its leading "~".
  const std::string_view body = std::string_view(record).substr(1);
  EXPECT_EQ(twcal::record_stamp(body), (twcal::DateTime{2006, 4, 15, 9, 0}));
  EXPECT_EQ(twcal::kind_letter(body), twcal::kEventLetter);
  EXPECT_EQ(twcal::lead_minutes(body), 1440);
  // The twin lies 1440 minutes before the event's hour: 2006-04-15 0900 less one day is
  // 200604140900.
  EXPECT_EQ(twcal::twin_of(body).substr(0, 21), "200604140900 REMINDER");
}

// February 30 and hour 24 are refused, so no record is made.
TEST(EventRecord, InvalidDueMomentGivesNoRecord) {
  EXPECT_FALSE(t2o::event_record({{2006, 2, 30, 9, 0, 0}, "s", 30, ""}));
  EXPECT_FALSE(t2o::event_record({{2006, 4, 15, 24, 0, 0}, "s", 30, ""}));
}

// CR LF and a lone CR each become LF; a blank line separates notes from the contact block, so the
// notes' trailing LF gives three LFs in a row.
TEST(ReminderText, DescriptionHasSingleLineFeeds) {
  EXPECT_EQ(t2o::reminder_description("a\r\nb\rc\n", "N", "P", "E"),
            "a\nb\nc\n\n\nContact Information:\nN\nPhone #: P E-Mail: E");
}

// The parts are joined as street, LF, city, space, state, comma, zip; the separators stay when
// parts are empty.
TEST(ReminderText, HomeAddress) {
  EXPECT_EQ(t2o::home_address("1 Main St", "Springfield", "IL", "62701"),
            "1 Main St\nSpringfield IL,62701");
  EXPECT_EQ(t2o::home_address("1 Main St", "", "", ""), "1 Main St\n ,");
}

}  // namespace
