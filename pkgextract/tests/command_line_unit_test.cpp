// The command line in process: tokens, numbers and entry patterns.
#include <gtest/gtest.h>

#include "pkgextract/command_line.h"
#include "pkgextract/options.h"
#include "pkgextract/pattern.h"

namespace pkgx {
namespace {

using Tokens = std::vector<std::string>;

// Spaces, tabs, CR and LF all separate tokens; a token opening with either quote runs to its
// matching quote, or to the end of the line if none closes it.
TEST(PkgxTokenizer, SeparatorsAndBothQuotes) {
  EXPECT_EQ(tokenize("prog  -x\t-d\r\nout"), (Tokens{"prog", "-x", "-d", "out"}));
  EXPECT_EQ(tokenize("prog \"a b\" c"), (Tokens{"prog", "a b", "c"}));
  // Inside the other quote character, double quotes stay as plain text.
  EXPECT_EQ(tokenize("prog \x17q \"x\" y\x17 z"), (Tokens{"prog", "q \"x\" y", "z"}));
  EXPECT_EQ(tokenize("prog \"to the end"), (Tokens{"prog", "to the end"}));
  EXPECT_EQ(tokenize("prog \"\" x"), (Tokens{"prog", "", "x"}));
  EXPECT_EQ(tokenize("prog a\"b"), (Tokens{"prog", "a\"b"}));  // a quote inside a token is plain
}

// Of the 101 tokens only the first 64 survive: "prog" plus t0 through t62.
TEST(PkgxTokenizer, AtMostSixtyFourTokens) {
  std::string line = "prog";
  for (int i = 0; i < 100; ++i) line += " t" + std::to_string(i);
  const auto tokens = tokenize(line);
  ASSERT_EQ(tokens.size(), 64u);
  EXPECT_EQ(tokens.back(), "t62");
}

// join_arguments must quote each argument so that tokenize gives it back exactly, empty ones, tabs
// and double quotes included.
TEST(PkgxTokenizer, JoinedArgumentsComeBackWhole) {
  const char* argv[] = {"prog", "plain", "two words", "", "\"quoted\"", "tab\there", "say \"hi\""};
  EXPECT_EQ(tokenize(join_arguments(7, argv)),
            (Tokens{"prog", "plain", "two words", "", "\"quoted\"", "tab\there", "say \"hi\""}));
}

// Each character adds its low four bits to ten times the total so far: "a1" gives 1*10+1 = 11, and
// '?' (0x3F) gives 15.
TEST(PkgxOptions, NumbersByTheLowFourBitsOfEachCharacter) {
  EXPECT_EQ(parse_number("85"), 85u);
  EXPECT_EQ(parse_number(""), 0u);
  EXPECT_EQ(parse_number("a1"), 11u);  // 'a' is 0x61
  EXPECT_EQ(parse_number("?"), 15u);
}

// A bare name matches itself and anything below it under either slash. Case is ignored, and a
// leading dot needs a literal dot. Each star takes the shortest run before the next literal,
// without backtracking.
TEST(PkgxPattern, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"docs", "docs", true},
      {"docs", "docs/a.txt", true},
      {"docs", "docs\\b.txt", true},
      {"docs", "docs2/a.txt", false},
      {"*.txt", "a.txt", true},
      {"a*.txt", "abc.txt.txt", false},
      {"a*.txt", "abc.txt", true},
      {"*", "anything/at/all", true},
      {"*", ".hidden", false},
      {"?hidden", ".hidden", false},
      {"?", "a", true},
      {"?", "", false},
      {"??", "a", false},
      {"DOCS", "docs", true},
      {"a*", "abc", true},
      {"a*c", "abd", false},
      {"a*b*c", "a-b-c", true},
      {"*b", "abab", false},  // no backtracking
      {"docs/", "docs/x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pattern_matches(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

}  // namespace
}  // namespace pkgx
