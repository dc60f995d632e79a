/*
 * Checks the record text helpers. record_safe_text makes user text fit inside a record: '~'
 * becomes '-', subject line breaks become blanks while notes keep them, and a tab right after "dt"
 * and four or five digits becomes a blank. is_single_record accepts one '~'-led record, and
 * build_record writes its lines. PrintTo and the name generator label each parameterised case by
 * its name field.
 */
#include "dialogs/record_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using dialogs::RecordField;

struct SafeCase {
  const char* name;
  RecordField field;
  std::string_view in;
  std::string_view out;
};
// Test names show the case by its name.
void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }

class RecordSafeText : public testing::TestWithParam<SafeCase> {};

TEST_P(RecordSafeText, Converts) {
  // The field decides whether line breaks are kept, so the same input can give different output
  // for kSubject and kNotes.
  EXPECT_EQ(dialogs::record_safe_text(GetParam().in, GetParam().field), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSafeText,
    testing::Values(
        SafeCase{"plain_text_unchanged", RecordField::kNotes, "Bring card\n", "Bring card\n"},
        SafeCase{"separators_replaced", RecordField::kNotes, "~a~~b~", "-a--b-"},
        SafeCase{"subject_line_breaks_become_blanks", RecordField::kSubject, "Call\r\nJo\n~",
                 "Call  Jo -"},
        SafeCase{"notes_keep_line_breaks", RecordField::kNotes, "a\r\nb\n", "a\r\nb\n"},
        SafeCase{"tag_lookalike_loses_its_tab", RecordField::kNotes, "see dt0003\tthere",
                 "see dt0003 there"},
        SafeCase{"five_digit_tag_lookalike", RecordField::kSubject, "dt10000\t", "dt10000 "},
        SafeCase{"short_digits_keep_tab", RecordField::kNotes, "dt123\tx", "dt123\tx"},
        SafeCase{"other_tabs_kept", RecordField::kNotes, "a\tb 0001\tc", "a\tb 0001\tc"},
        SafeCase{"empty", RecordField::kSubject, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsSingleRecord, AcceptsExactlyOneNonEmptyRecord) {
  // Exactly one record means a leading '~' and non-empty content; a bare '~', no separator or a
  // second '~' fails.
  EXPECT_TRUE(dialogs::is_single_record("~200604150900 EVENT\nx\n200604151000 30\nn"));
  EXPECT_FALSE(dialogs::is_single_record(""));
  EXPECT_FALSE(dialogs::is_single_record("~"));
  EXPECT_FALSE(dialogs::is_single_record("no separator"));
  EXPECT_FALSE(dialogs::is_single_record("~one~two"));
}

// The one layout both programs write: the reminder program's drop record and
// the calendar's saved record.
TEST(BuildRecord, WritesTheLinesAndKeepsSeparatorsOutOfUserText) {
  // The lines come out as start stamp and kind, subject, end stamp and lead minutes, then notes;
  // '~' in user text becomes '-' and the subject's newline a blank.
  const std::string record = dialogs::build_record({.start = {2006, 4, 15, 9, 0},
                                                    .kind = dialogs::kKindEvent,
                                                    .subject = "Call ~Jo\n",
                                                    .end = {2006, 4, 15, 10, 0},
                                                    .lead_minutes = 1440,
                                                    .notes = "a~b\n"});
  EXPECT_EQ(record, "200604150900 EVENT\nCall -Jo \n200604151000 1440\na-b\n");
  // A stamp is year, month, day, hour and minute, zero-padded with no separators: 12 digits.
  EXPECT_EQ(dialogs::format_stamp({2099, 12, 31, 23, 59}), "209912312359");
}

}  // namespace
