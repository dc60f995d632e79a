/*
 * Checks the editing functions over a year store, a text where each record begins with "~" and a
 * final "~" closes it. The functions insert a record in time order, remove or replace whole copies
 * of a record, visit records, and insert many at once. Fixed records of one day and of earlier
 * dates feed a table of insert cases. The last test compares the batch insert with repeated single
 * inserts on random stores.
 */
#include "twcalendar/store/year_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Records of one day: stamp and subject, no notes.
const std::string kA = "~200612250900 EVENT\nA\n200612251000 0\n";
const std::string kB = "~200612251400 EVENT\nB\n200612251500 0\n";
// Same stamp as kA but another subject, so the order after an insert can be told.
const std::string kSameTimeAsA = "~200612250900 EVENT\nC\n200612251000 0\n";
const std::string kOtherDay = "~200612010800 EVENT\nD\n200612010900 0\n";
const std::string kOtherMonth = "~200611300800 EVENT\nE\n200611300900 0\n";
// A non-digit inside the stamp makes this record unreadable for ordering.
const std::string kDamaged = "~2006122x0900 EVENT\nX\n";

// `store` is the starting text, `record` the one inserted, and `expected` the whole store after
// it; each insert must succeed.
struct InsertCase {
  const char* name;
  std::string store;
  std::string record;
  std::string expected;
};
// Test names show the case by its name.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertRecord : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertRecord, KeepsTimeOrder) {
  std::string store = GetParam().store;
  EXPECT_TRUE(twcal::insert_record(store, GetParam().record));
  EXPECT_EQ(store, GetParam().expected);
}

// A new record goes before the first readable record whose stamp is not earlier than its own, so
// it lands ahead of an equal stamp. A damaged record is passed over in that search, and an empty
// string is taken as an empty year.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertRecord,
    testing::Values(
        InsertCase{"into_empty_year", "~", kA, kA + "~"},
        InsertCase{"before_an_equal_stamp", kA + "~", kSameTimeAsA, kSameTimeAsA + kA + "~"},
        InsertCase{"after_earlier_same_day", kA + "~", kB, kA + kB + "~"},
        InsertCase{"between", kOtherMonth + kOtherDay + kB + "~", kA,
                   kOtherMonth + kOtherDay + kA + kB + "~"},
        InsertCase{"before_later_months", kA + "~", kOtherMonth, kOtherMonth + kA + "~"},
        InsertCase{"damaged_record_passed_over", kDamaged + kB + "~", kA, kDamaged + kA + kB + "~"},
        InsertCase{"store_without_final_separator", "", kA, kA + "~"}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused texts lack the leading "~", hold a non-digit or a second "~" in the stamp, or name
// 30 February.
TEST(InsertRecord, RefusesWhatItCannotRead) {
  std::string store = kA + "~";
  for (const std::string& bad :
       {kDamaged, std::string("200612250900 EVENT\n"), std::string("~2006~12250900"),
        std::string("~200602300900 EVENT\n")})
    EXPECT_FALSE(twcal::insert_record(store, bad)) << bad;
  EXPECT_EQ(store, kA + "~");
}

TEST(RemoveRecords, RemovesEveryCopy) {
  std::string store = kA + kB + kA + "~";
  EXPECT_EQ(twcal::remove_records(store, kA), 2u);
  EXPECT_EQ(store, kB + "~");
  EXPECT_EQ(twcal::remove_records(store, kA), 0u);
  EXPECT_EQ(store, kB + "~");
}

// Only a copy followed by the next "~" is whole, so kA at the start of the longer record stays.
TEST(RemoveRecords, KeepsARecordThatOnlyBeginsWithTheText) {
  const std::string longer = kA + "more notes\n";
  std::string store = longer + kA + "~";
  EXPECT_EQ(twcal::remove_records(store, kA), 1u);
  EXPECT_EQ(store, longer + "~");
}

TEST(ReplaceRecords, ReplacesWholeCopiesInPlace) {
  const std::string a_edited = kA.substr(0, kA.size() - 1) + "\nnotes\n";
  std::string store = kOtherDay + kA + "more\n" + kA + kB + "~";
  EXPECT_EQ(twcal::replace_records(store, kA, a_edited), 1u);
  EXPECT_EQ(store, kOtherDay + kA + "more\n" + a_edited + kB + "~");
  // a_edited is present, yet a replacement holding further "~" separators replaces nothing.
  EXPECT_EQ(twcal::replace_records(store, a_edited, "~a~b"), 0u);
}

// Text before the first "~" is skipped and the empty text after the last is not visited, but an
// empty record between two separators is.
TEST(ForEachRecord, VisitsTheTextBetweenSeparators) {
  std::vector<std::string> seen;
  twcal::for_each_record("junk~one~~two~", [&](std::string_view r) { seen.emplace_back(r); });
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "", "two"}));
}

// Many records at once give the store that inserting them one by one gives,
// on random stores and records: equal stamps, damaged records, records of
// other years, and text that is no record.
TEST(InsertRecords, MatchesInsertingOneAtATime) {
  std::mt19937 random(2006);
  // Each call draws a day of 1-3 and an hour of 0, 5 or 10 before choosing, so stamps often
  // repeat. One draw in twelve each gives a damaged record, text with no stamp, or two records in
  // one text.
  auto record = [&](int i) {
    const int day = 1 + static_cast<int>(random() % 3);
    const int hour = static_cast<int>(random() % 3) * 5;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "200612%02d%02d00", day, hour);
    switch (random() % 12) {
      case 0:
        return kDamaged;
      case 1:
        return std::string("~not a record");
      case 2:
        return std::string("~one~two");
      default:
        return "~" + std::string(stamp) + " EVENT\nS" + std::to_string(i) + "\n" + stamp + " 0\n";
    }
  };
  for (int round = 0; round < 200; ++round) {
    std::string store = "~";
    for (int i = 0, n = static_cast<int>(random() % 6); i < n; ++i)
      twcal::insert_record(store, record(-i));
    std::vector<std::string> records;
    for (int i = 0, n = static_cast<int>(random() % 8); i < n; ++i) records.push_back(record(i));

    std::string one_by_one = store;
    std::vector<bool> expected;
    // The single inserts' results, refusals included, are what insert_records must return.
    for (const auto& r : records) expected.push_back(twcal::insert_record(one_by_one, r));
    std::string at_once = store;
    EXPECT_EQ(twcal::insert_records(at_once, records), expected);
    ASSERT_EQ(at_once, one_by_one) << "round " << round;
  }
}

}  // namespace
