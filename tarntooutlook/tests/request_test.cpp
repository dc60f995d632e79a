/*
 * Checks how the request file's bytes become a selector and eight client fields, and when reading
 * the file fails. It also checks how the selector text becomes a number, and how the interval list
 * takes a position or typed text.
 */
#include "tarntooutlook/core/request.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tarntooutlook/core/intervals.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::string_literals;
using t2o::Request;

// Flattens a request in file order, selector first, for whole-list comparison.
std::vector<std::string> fields_of(const Request& r) {
  const t2o::ClientContact& c = r.client;
  return {r.selector, c.name,  c.street,     c.city,          c.state,
          c.zip,      c.email, c.home_phone, c.business_phone};
}

struct SplitCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> fields;
};

// A field is a line ended by LF, so a last line without LF is dropped, missing lines give empty
// fields and lines after the ninth are ignored. CR and trailing blanks and tabs are removed;
// leading blanks and other bytes, NUL included, are kept.
TEST(RequestSplit, FieldsFollowTheLineFeeds) {
  const std::vector<SplitCase> cases = {
      {"nine lines in file order",
       "1\nJo Doe\n1 Main St\nSpringfield\nIL\n62701\njo@example.com\n555-0100\n555-0199\n",
       {"1", "Jo Doe", "1 Main St", "Springfield", "IL", "62701", "jo@example.com", "555-0100",
        "555-0199"}},
      {"empty file", "", {"", "", "", "", "", "", "", "", ""}},
      {"last line without LF",
       "0\na\nb\nc\nd\ne\nf\ng\nh",
       {"0", "a", "b", "c", "d", "e", "f", "g", ""}},
      // Later fields are not filled again from the top of the file.
      {"three lines", "0\nJo\nStreet\n", {"0", "Jo", "Street", "", "", "", "", "", ""}},
      {"one line without LF", "0", {"", "", "", "", "", "", "", "", ""}},
      {"CR LF line ends",
       "1\r\nJo\r\nSt\r\nC\r\nS\r\nZ\r\nE\r\nH\r\nB\r\n",
       {"1", "Jo", "St", "C", "S", "Z", "E", "H", "B"}},
      {"trailing blanks go, leading stay",
       "  0 \t\n Jo  \n\n\n\n\n\n\n\n",
       {"  0", " Jo", "", "", "", "", "", "", ""}},
      {"other bytes kept",
       "0\na\0b\xff\n~x\n\n\n\n\n\n\nextra\n"s,
       {"0", "a\0b\xff"s, "~x", "", "", "", "", "", ""}},
  };
  for (const SplitCase& c : cases)
    EXPECT_EQ(fields_of(t2o::split_request(c.bytes)), c.fields) << c.what;
}

// Only a missing or unreadable file fails; a two-line file still gives a request.
TEST(RequestSplit, ReadingFailsOnlyWhenTheFileCannotBeRead) {
  testsupport::ScratchDir dir;
  EXPECT_FALSE(t2o::read_request(dir / "missing"));
  EXPECT_FALSE(t2o::read_request(dir.path()));  // a directory: opens, but cannot be read
  testsupport::write_file(dir / "reminder", std::string_view("0\nJo\n"));
  const auto request = t2o::read_request(dir / "reminder");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->client.name, "Jo");
}

// Skips leading whitespace, takes one optional sign and the digits up to the first other
// character; "+-1" and "- 1" give 0, and values beyond int are clamped to INT_MAX or INT_MIN.
TEST(Selector, ReadsAsAtoiDoes) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1},
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"-0", 0},
      {" 1", 1},
      {"+1", 1},
      {"\t\v 1", 1},
      {"2", 2},
      {"1abc", 1},
      {"-1", -1},
      {"+-1", 0},
      {"- 1", 0},
      {"01", 1},
      {"2147483647", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(t2o::selector_value(text), value) << text;
}

// The list starts at position 6, 4320 minutes. Typed text is matched against the entry labels,
// ignoring case and outer blanks; text that matches no entry leaves the choice as it was.
TEST(Intervals, TypedTextSelectsOnlyAnEntry) {
  t2o::IntervalChoice choice;
  EXPECT_EQ(choice.position(), 6u);
  EXPECT_EQ(choice.minutes(), 4320);
  choice.typed("  4 WEEKS ");
  EXPECT_EQ(choice.minutes(), 40320);
  for (const char* other : {"5 Days", "4 Weeks please", "", "30"}) {
    choice.typed(other);
    EXPECT_EQ(choice.minutes(), 40320) << other;
  }
  // "30 minutes" is the first entry, position 0.
  choice.typed("30 minutes");
  EXPECT_EQ(choice.position(), 0u);
  choice.select(12);  // past the end: ignored
  EXPECT_EQ(choice.position(), 0u);
}

}  // namespace
