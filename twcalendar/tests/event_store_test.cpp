/*
 * Drives CEventStore through the StoreTest fixture over year files, the drop file and its taken
 * file. Each test writes year files or a drop file into the fixture's directory and opens a store
 * at the fixture's clock now_. It then compares the store text and the saved files with store_of
 * lists of records. Twins made by twin_of travel with their events, into the previous year's file
 * when the lead crosses 1 January. The tests cover loading, saving, inserting, importing, the
 * month and due queries, taking the lock again on the same thread, and apply_edit.
 */
#include "twcalendar/store/event_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "store_fixture.h"
#include "twcalendar/store/year_store.h"

namespace {

using namespace storetest;
using twcal::EditResult;

// An empty year is "~" in memory but saves as an empty file. Reloading afterwards gives "~" again.
TEST_F(StoreTest, EmptyYearLoadsSavesAndLoadsAgain) {
  auto store = open_store();
  EXPECT_EQ(store->year(), 2006);
  EXPECT_EQ(store->text(), "~");
  EXPECT_EQ(store->path(), year_path(2006));
  ASSERT_TRUE(store->save());
  EXPECT_EQ(testsupport::read_text(year_path(2006)), "");
  store->load_year(0);
  EXPECT_EQ(store->text(), "~");
}

// B is inserted second but is stamped 08:00, so it comes first. Each insert saves at once, so
// nothing is left unsaved. A record without a readable stamp is refused.
TEST_F(StoreTest, InsertSavesTheYearAtOnce) {
  auto store = open_store();
  const std::string a = event("200612250900", "A", 0);
  const std::string b = event("200612250800", "B", 0);
  ASSERT_TRUE(store->insert("~" + a));
  ASSERT_TRUE(store->insert("~" + b));
  EXPECT_EQ(store->text(), store_of({b, a}));
  EXPECT_EQ(saved_year(2006), store->text());
  EXPECT_FALSE(store->has_unsaved_changes());
  EXPECT_FALSE(store->insert("~garbage"));
}

// The file is already in year-file form, so loading and saving it twice must reproduce it byte for
// byte.
TEST_F(StoreTest, UnchangedStoreSavesTheSameBytes) {
  const std::string file =
      "dt0001\t" + event("200612250900", "A", 0) + "dt0002\t200612251000 EVENT\nB\n";
  auto store = open_store();
  testsupport::write_file(year_path(2006), file);
  store->load_year(2006);
  ASSERT_TRUE(store->save());
  ASSERT_TRUE(store->save());
  EXPECT_EQ(testsupport::read_text(year_path(2006)), file);
}

// At 00:10 with a 15-minute lead the twin is stamped 23:55 on 31 December 2006. It is saved into
// the 2006 file, while the shown year stays 2007 and holds only the event.
TEST_F(StoreTest, TwinInThePreviousYearGoesToThatFileAtOnce) {
  now_ = {2007, 1, 1, 0, 0};
  const std::string e = event("200701010010", "New year", 15);
  testsupport::write_file(drop_path(), "~" + e);
  auto store = open_store();
  ASSERT_TRUE(store->import_drop_file());
  EXPECT_EQ(store->year(), 2007);
  EXPECT_EQ(store->text(), store_of({e}));
  EXPECT_EQ(saved_year(2007), store_of({e}));
  EXPECT_EQ(saved_year(2006),
            store_of({"200612312355 REMINDER\nNew year\n200701010010 15\nnotes\n"}));
}

// Text before the first "~" is not a record, and "~~" yields an empty record that is dropped. The
// twin at 12:30 sorts before both events. One import means one refresh.
TEST_F(StoreTest, ImportTakesEveryRecordOnceAndEmptiesTheDropFile) {
  const std::string with_reminder = event("200612251300", "Call", 30);
  const std::string without = event("200612251400", "File", 0);
  // As the reminder program writes them: no LF after the last line.
  testsupport::write_file(drop_path(), "ignored~" +
                                           with_reminder.substr(0, with_reminder.size() - 1) +
                                           "~~" + without.substr(0, without.size() - 1));
  auto store = open_store();
  ASSERT_TRUE(store->import_drop_file());
  EXPECT_EQ(store->text(), store_of({twcal::twin_of(with_reminder), with_reminder, without}));
  EXPECT_EQ(saved_year(2006), store->text());
  EXPECT_EQ(testsupport::read_text(drop_path()), "");
  EXPECT_FALSE(fs::exists(taken_path()));
  EXPECT_EQ(refreshes_, 1);

  // An import that finds nothing, or only empty records, returns false and refreshes nothing.
  EXPECT_FALSE(store->import_drop_file());
  EXPECT_EQ(refreshes_, 1);
  testsupport::write_file(drop_path(), "~~");
  EXPECT_FALSE(store->import_drop_file());
  EXPECT_EQ(store->text(), store_of({twcal::twin_of(with_reminder), with_reminder, without}));
}

// A large drop costs about N log N steps, not N times the year: the dropped
// records are sorted once and merged into their year in one pass.
TEST_F(StoreTest, LargeImportIsMergedInOnce) {
  constexpr int kExisting = 1000;
  constexpr int kDropped = 4000;
  auto stamp_at = [](int minute_of_year) {
    return twcal::format_stamp(*twcal::add_minutes({2006, 1, 1, 0, 0}, minute_of_year));
  };
  std::vector<std::string> existing;
  for (int i = 0; i < kExisting; ++i) existing.push_back(event(stamp_at(i * 500), "Old", 0));
  write_year(2006, existing);
  std::string drop;
  // Dropped records are written latest first, one every 127 minutes, so they arrive out of order
  // and interleave with the old ones, which fall every 500 minutes.
  for (int i = kDropped; i > 0; --i) drop += "~" + event(stamp_at(i * 127), "New", 0);
  testsupport::write_file(drop_path(), drop);

  twcal::StoreWork work;
  auto store = std::make_unique<twcal::CEventStore>(
      twcal::StoreSetup{dir_.path(), [this] { return now_; }, {}, drop_lock_wait_, &work});
  ASSERT_TRUE(store->import_drop_file());

  // With n = 5000 records the bound 3·n·log2 n is about 184,000 steps. Inserting each record alone
  // would walk the year thousands of times.
  const double n = kExisting + kDropped;
  EXPECT_LT(static_cast<double>(work.steps), 3 * n * std::log2(n));
  const std::string saved = saved_year(2006);
  EXPECT_EQ(count_of(saved, "\nNew\n"), static_cast<std::size_t>(kDropped));
  std::string last;
  twcal::for_each_record(saved, [&](std::string_view record) {
    EXPECT_LE(last, record.substr(0, 12));
    last = std::string(record.substr(0, 12));
  });
}

// With the tmp directory gone, the import reports nothing taken and does not create that
// directory.
TEST_F(StoreTest, ImportWithoutTmpDirectoryCreatesNothing) {
  fs::remove_all(dir_ / "tmp");
  auto store = open_store();
  EXPECT_FALSE(store->import_drop_file());
  EXPECT_FALSE(fs::exists(dir_ / "tmp"));
}

TEST_F(StoreTest, LeftoverTakenFileIsFinishedWithoutDoubles) {
  // An import took the drop file and saved the first record, then died.
  const std::string saved = event("200612251300", "Saved", 30);
  const std::string lost = event("200612251400", "Lost", 60);
  const std::string later = event("200612251500", "Later", 0);
  write_year(2006, {twcal::twin_of(saved), saved});
  testsupport::write_file(taken_path(), "~" + saved + "~" + lost);
  testsupport::write_file(drop_path(), "~" + later);
  auto store = open_store();
  // saved and its twin are already in the year, so finishing the taken file adds only lost and its
  // twin. later then comes from the new drop file, and the taken file is removed.
  ASSERT_TRUE(store->import_drop_file());
  EXPECT_EQ(saved_year(2006),
            store_of({twcal::twin_of(saved), twcal::twin_of(lost), saved, lost, later}));
  EXPECT_FALSE(fs::exists(taken_path()));
}

// With the year directory gone every save fails. The import still reports records taken, but the
// taken file stays and the changes stay unsaved.
TEST_F(StoreTest, TakenFileStaysUntilItsRecordsAreSaved) {
  const std::string here = event("200612251300", "Here", 30);
  const std::string next_year = event("200703011300", "Next year", 0);
  testsupport::write_file(drop_path(), "~" + here + "~" + next_year);
  auto store = open_store();
  fs::remove_all(dir_ / "utils/twcalendar");  // every save fails now
  EXPECT_TRUE(store->import_drop_file());
  EXPECT_TRUE(fs::exists(taken_path()));
  EXPECT_TRUE(store->has_unsaved_changes());

  const std::string meanwhile = event("200612251600", "Meanwhile", 0);
  testsupport::write_file(drop_path(), "~" + meanwhile);
  fs::create_directories(dir_ / "utils/twcalendar");
  // Once the directory is back, the next import saves 2006 and 2007, adds meanwhile, and only then
  // removes the taken file.
  store->import_drop_file();
  EXPECT_FALSE(fs::exists(taken_path()));
  EXPECT_EQ(saved_year(2006), store_of({twcal::twin_of(here), here, meanwhile}));
  EXPECT_EQ(saved_year(2007), store_of({next_year}));
}

// insert returns false because its save failed, yet the record stays in memory. Switching years
// saves it before 2007 is shown.
TEST_F(StoreTest, SwitchYearSavesWhatAFailedSaveLeftBehind) {
  auto store = open_store();
  fs::remove_all(dir_ / "utils/twcalendar");
  const std::string e = event("200612251300", "E", 0);
  EXPECT_FALSE(store->insert("~" + e));
  EXPECT_EQ(store->text(), store_of({e}));
  fs::create_directories(dir_ / "utils/twcalendar");
  store->switch_year(2007);
  EXPECT_EQ(store->year(), 2007);
  EXPECT_EQ(saved_year(2006), store_of({e}));
}

// The twins fall at 12:00 and 12:01, and only the first is due at the fixture's clock. A past
// event and a reminder with a damaged stamp are never returned.
TEST_F(StoreTest, DueTwinsUpToNowOnly) {
  const std::string at_now = event("200612251230", "At now", 30);
  const std::string minute_later = event("200612251231", "Later", 30);
  write_year(2006, {twcal::twin_of(at_now), twcal::twin_of(minute_later),
                    event("200612250900", "Past event", 0), "2006122x1000 REMINDER\nDamaged\n"});
  auto store = open_store();
  EXPECT_EQ(store->due_twins(), std::vector<std::string>{twcal::twin_of(at_now)});
}

// Entry d-1 holds day d's events, each followed by "~". Twins, November's event and the damaged
// record are left out. Month 13 gives an empty vector.
TEST_F(StoreTest, MonthEventsByDay) {
  const std::string fifth = event("200612050900", "Fifth", 30);
  const std::string fifth_later = event("200612051000", "Fifth later", 0);
  write_year(2006, {event("200611050900", "November", 0), twcal::twin_of(fifth), fifth, fifth_later,
                    event("200612311000", "Last", 0), "200612xx1000 EVENT\nDamaged\n"});
  auto store = open_store();
  const auto days = store->month_events(2006, 12);
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days[4], fifth + "~" + fifth_later + "~");
  EXPECT_EQ(days[30], event("200612311000", "Last", 0) + "~");
  EXPECT_EQ(days[0], "");
  EXPECT_TRUE(store->month_events(2006, 13).empty());
}

// A record whose stamp cannot be read is kept exactly once through an insert and its save.
TEST_F(StoreTest, DamagedRecordsSurviveEverything) {
  const std::string damaged = "2006\x01\x02x EVENT\nhand edited\n";
  write_year(2006, {damaged, event("200612250900", "A", 0)});
  auto store = open_store();
  ASSERT_TRUE(store->insert("~" + event("200612010900", "B", 0)));
  EXPECT_EQ(count_of(saved_year(2006), "~" + damaged + "~"), 1u);
}

// The first refresh inserts another record from inside the import, while the test itself already
// holds the store's lock. This works only because the same thread may take the lock again.
class ReenteringStoreTest : public StoreTest {
 protected:
  void on_refresh() override {
    StoreTest::on_refresh();
    // A handler that changes the store again from inside a change, as a
    // dialog opened from a timer may.
    if (refreshes_ == 1) store_->insert("~" + event("200612251700", "From refresh", 0));
  }
  std::unique_ptr<twcal::CEventStore> store_;
};

TEST_F(ReenteringStoreTest, SameThreadTakesTheLockAgain) {
  store_ = open_store();
  testsupport::write_file(drop_path(), "~" + event("200612251300", "Dropped", 0));
  twcal::StoreGuard held(store_->lock());
  ASSERT_TRUE(store_->import_drop_file());
  EXPECT_EQ(store_->text(), store_of({event("200612251300", "Dropped", 0),
                                      event("200612251700", "From refresh", 0)}));
}

// Apply edit: each case starts from a stored year and checks the year after.
const std::string kE = event("200612250900", "Dentist", 30);
const std::string kX = event("200612251030", "X", 0);

// One row of the apply_edit table: the edit, the records the year must hold afterwards in stamp
// order, and the message expected.
struct EditCase {
  const char* name;
  EditResult edit;
  std::vector<std::string> after;
  std::string_view message;
};
// Test names show the case by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The year starts as kE's twin at 08:30, kE at 09:00 and kX at 10:30. Moving kE to 11:00 with a
// 60-minute lead puts its twin at 10:00, before kX. A new event at 12:00 with a 15-minute lead
// gets its twin at 11:45. Deleting a record the year does not hold changes nothing and gives no
// message.
std::vector<EditCase> edit_cases() {
  const std::string moved = event("200612251100", "Dentist", 60);
  const std::string no_reminder = event("200612250900", "Dentist", 0);
  const std::string hour_before = event("200612250900", "Dentist", 60);
  const std::string renamed = event("200612250900", "Dentist, room 4", 30);
  const std::string added = event("200612251200", "New", 15);
  const std::string twin = twcal::twin_of(kE);
  return {
      {"start_changed",
       save_edit(kE, moved, true, true, true),
       {twcal::twin_of(moved), kX, moved},
       ""},
      {"reminder_dropped", save_edit(kE, no_reminder, true, false, true), {no_reminder, kX}, ""},
      {"reminder_moved",
       save_edit(kE, hour_before, true, false, true),
       {twcal::twin_of(hour_before), hour_before, kX},
       ""},
      {"text_only",
       save_edit(kE, renamed, true, false, false),
       {twcal::twin_of(renamed), renamed, kX},
       ""},
      {"new_event",
       save_edit(event("200612251200", "Enter Subject", 0), added, false, false, true),
       {twin, kE, kX, twcal::twin_of(added), added},
       ""},
      {"delete_with_reminder", delete_edit(kE), {kX}, twcal::kEntryAndReminderDeleted},
      {"delete_without_reminder", delete_edit(kX), {twin, kE}, twcal::kEntryDeleted},
      {"delete_nothing_stored", delete_edit(event("200612251800", "Gone", 30)), {twin, kE, kX}, ""},
      {"neither_requested", EditResult{}, {twin, kE, kX}, ""},
  };
}

class ApplyEdit : public StoreTest, public testing::WithParamInterface<EditCase> {};

// Every case refreshes once, even one that changes nothing, and leaves the saved file equal to the
// store.
TEST_P(ApplyEdit, ChangesAndSavesTheYear) {
  write_year(2006, {twcal::twin_of(kE), kE, kX});
  auto store = open_store();
  const auto outcome = store->apply_edit(GetParam().edit);
  EXPECT_EQ(outcome.message, GetParam().message);
  EXPECT_EQ(store->text(), store_of(GetParam().after));
  EXPECT_EQ(saved_year(2006), store->text());
  EXPECT_EQ(refreshes_, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyEdit, testing::ValuesIn(edit_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Moved to 09:00 on 2 January 2007 with a 1440-minute lead, the event and its twin at 09:00 on 1
// January both go to the 2007 file. 2006 keeps only kX.
TEST_F(StoreTest, EditMovingAnEventIntoNextYearSavesBothYears) {
  write_year(2006, {twcal::twin_of(kE), kE, kX});
  auto store = open_store();
  const std::string moved = event("200701020900", "Dentist", 1440);
  store->apply_edit(save_edit(kE, moved, true, true, false));
  EXPECT_EQ(saved_year(2006), store_of({kX}));
  EXPECT_EQ(saved_year(2007), store_of({twcal::twin_of(moved), moved}));
}

// An event early on 1 January has its twin in the year before. Removing,
// deleting or renaming it while its year is shown reaches that twin too.
TEST_F(StoreTest, TwinInTheYearBeforeGoesAndChangesWithItsEvent) {
  const std::string e = event("200701010010", "New year call", 15);
  const std::string twin = twcal::twin_of(e);
  const std::string other = event("200612310900", "Other", 0);
  now_ = {2007, 1, 1, 0, 0};
  std::unique_ptr<twcal::CEventStore> store;
  // Rewrites both year files and reopens the store, so each of the three parts below starts from
  // the same years.
  auto reset = [&] {
    write_year(2006, {other, twin});
    write_year(2007, {e});
    store = open_store();
  };

  reset();
  // Removing the event leaves its twin; the twin needs its own remove, which reaches the 2006
  // file.
  EXPECT_EQ(store->remove("~" + e), 1u);
  EXPECT_EQ(store->remove("~" + twin), 1u);
  EXPECT_EQ(saved_year(2006), store_of({other}));
  EXPECT_EQ(saved_year(2007), store_of({}));

  reset();
  const auto outcome = store->apply_edit(delete_edit(e));
  EXPECT_EQ(outcome.message, twcal::kEntryAndReminderDeleted);
  EXPECT_EQ(saved_year(2006), store_of({other}));

  reset();
  const std::string renamed = event("200701010010", "New year call, cell", 15);
  store->apply_edit(save_edit(e, renamed, true, false, false));
  // The renamed twin at 23:55 sorts after other at 09:00.
  EXPECT_EQ(saved_year(2006), store_of({other, twcal::twin_of(renamed)}));
  EXPECT_EQ(saved_year(2007), store_of({renamed}));
  EXPECT_EQ(store->year(), 2007);
}

// A year file may hold a record of another year (edited by hand, or damaged):
// removing or replacing it reaches the copy the shown year holds too.
TEST_F(StoreTest, RecordOfAnotherYearInTheShownFileGoesFromBoth) {
  const std::string stray = event("200606050900", "Stray", 0);
  const std::string kept = event("200701020900", "Kept", 0);
  now_ = {2007, 1, 1, 0, 0};
  write_year(2006, {stray});
  write_year(2007, {stray, kept});
  auto store = open_store();
  // The stray stands in both files, so two copies go.
  EXPECT_EQ(store->remove("~" + stray), 2u);
  EXPECT_EQ(saved_year(2006), store_of({}));
  EXPECT_EQ(saved_year(2007), store_of({kept}));

  write_year(2007, {stray, kept});
  store = open_store();
  const std::string renamed = event("200606050900", "Stray, renamed", 0);
  // 2006 is empty by now, so replace finds only the copy in 2007.
  EXPECT_EQ(store->replace("~" + stray, "~" + renamed), 1u);
  EXPECT_EQ(saved_year(2007), store_of({renamed, kept}));
}

}  // namespace
