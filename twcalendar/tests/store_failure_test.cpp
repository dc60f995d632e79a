// What the store does when its files fail it, on real files: a year file it
// cannot read is left as it is and reported, a save that fails is reported
// and tried again without losing the change, a writer that never lets go of
// the drop file does not stop the calendar, and filters by date never take
// one year's records for another's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>

#include "dialogs/drop_file.h"
#include "platform/atomic_file.h"
#include "store_fixture.h"

namespace {

using namespace storetest;
using twcal::CEventStore;
using twcal::StoreProblem;

constexpr uid_t kNobody = 65534;

const std::string kE = event("200612250900", "Dentist", 30);
const std::string kX = event("200612251030", "X", 0);
const std::string kNew = event("200612251200", "New", 0);
const std::string kDropped = event("200612251300", "Dropped", 60);

// Makes a year file one the store may not read, as the file of another user
// is. Root reads everything, so as root the file stays root's with mode 0600
// and this thread's file-system user becomes "nobody" while the object lives;
// the folders are opened to nobody, so nothing but the store's own care keeps
// it from replacing the file. Any other user just takes its read permission
// away.
class ReadDenied {
 public:
  ReadDenied(const fs::path& file, const fs::path& product_dir) : file_(file) {
    if (::geteuid() != 0) {
      fs::permissions(file, fs::perms::none);
      active_ = true;
      return;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& dir : {product_dir, product_dir / "utils"})
      fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const auto& dir : {product_dir / "utils/twcalendar", product_dir / "tmp"})
      fs::permissions(dir, fs::perms::all);
    ::setfsuid(kNobody);
    // An id that cannot be set changes nothing and reports the one in force.
    active_ = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
  }
  ~ReadDenied() {
    if (::geteuid() == 0)
      ::setfsuid(0);
    else
      fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  }
  ReadDenied(const ReadDenied&) = delete;
  ReadDenied& operator=(const ReadDenied&) = delete;

  bool active() const { return active_; }

 private:
  fs::path file_;
  bool active_ = false;
};

struct UnreadableCase {
  const char* name;
  int shown_year;  // the year the store shows when it starts
  // Runs the operation on the 2006 year that cannot be read; true when the
  // operation's own result says it failed.
  std::function<bool(CEventStore&, const fs::path& product_dir)> fails;
  std::vector<std::string> arrives;  // what reaches 2006 once it can be read again
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

std::vector<UnreadableCase> unreadable_cases() {
  return {
      {"insert_into_shown_year",
       2006,
       [](CEventStore& store, const fs::path&) { return !store.insert("~" + kNew); },
       {}},
      {"insert_from_another_year",
       2007,
       [](CEventStore& store, const fs::path&) { return !store.insert("~" + kNew); },
       {}},
      {"new_event_from_dialog",
       2006,
       [](CEventStore& store, const fs::path&) {
         const auto template_record = event("200612251200", "Enter Subject", 0);
         return !store.apply_edit(save_edit(template_record, kNew, false, false, false)).status;
       },
       {}},
      {"import",
       2006,
       [](CEventStore& store, const fs::path& dir) {
         testsupport::write_file(dir / "tmp/twreminder", "~" + kDropped);
         const bool took = store.import_drop_file();
         // The record waits in the claimed file for the next import.
         EXPECT_EQ(testsupport::read_text(dir / "tmp/twreminder.importing"), "~" + kDropped);
         return !took;
       },
       {twcal::twin_of(kDropped), kDropped}},
      {"save", 2006, [](CEventStore& store, const fs::path&) { return !store.save(); }, {}},
      {"switch_to_it",
       2007,
       [](CEventStore& store, const fs::path&) {
         const bool failed = !store.switch_year(2006);
         EXPECT_EQ(store.text(), "~");  // its records are not shown
         EXPECT_FALSE(store.readable());
         return failed;
       },
       {}},
  };
}

class UnreadableYear : public StoreTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableYear, StaysByteForByteAndIsReported) {
  write_year(2006, {twcal::twin_of(kE), kE, kX});
  const std::string before = testsupport::read_text(year_path(2006));
  now_ = {GetParam().shown_year, 12, 25, 12, 0};
  std::unique_ptr<CEventStore> store;
  {
    ReadDenied denied(year_path(2006), dir_.path());
    if (!denied.active()) GTEST_SKIP() << "cannot take the file system user's rights away";
    store = open_store();
    EXPECT_TRUE(GetParam().fails(*store, dir_.path()));
    EXPECT_EQ(store->status().problem, StoreProblem::kUnreadableYear);
    EXPECT_EQ(store->status().path, year_path(2006));
    EXPECT_EQ(store->status().error, EACCES);
    EXPECT_FALSE(store->has_unsaved_changes());
  }
  EXPECT_EQ(testsupport::read_text(year_path(2006)), before);
  EXPECT_FALSE(fs::exists(platform::temporary_beside(year_path(2006))));

  // Readable again: the next import finishes what waited, loading shows it all.
  store->import_drop_file();
  EXPECT_TRUE(store->status().ok());
  ASSERT_TRUE(store->load_year(2006));
  std::vector<std::string> expected{twcal::twin_of(kE), kE, kX};
  for (const auto& record : GetParam().arrives) expected.push_back(record);
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.substr(0, 12) < b.substr(0, 12); });
  EXPECT_EQ(store->text(), store_of(expected));
  EXPECT_FALSE(fs::exists(taken_path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableYear, testing::ValuesIn(unreadable_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, YearFileWhoseReadFailsIsNotAnEmptyYear) {
  // It opens, but every read of it fails (EISDIR), as with an I/O error.
  fs::create_directories(year_path(2006));
  auto store = open_store();
  EXPECT_EQ(store->status(),
            (twcal::StoreStatus{StoreProblem::kUnreadableYear, year_path(2006), EISDIR}));
  EXPECT_FALSE(store->insert("~" + kNew));
  EXPECT_TRUE(fs::is_directory(year_path(2006)));
  EXPECT_TRUE(fs::is_empty(year_path(2006)));
}

struct FailedSaveCase {
  const char* name;
  // Runs the operation while no year file can be written and checks its own result.
  std::function<void(CEventStore&, const fs::path& product_dir)> run;
  int year;                        // the year it changes
  std::vector<std::string> saved;  // that year once the save has been retried
};
void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailedSaveCase> failed_save_cases() {
  const std::string twin = twcal::twin_of(kE);
  const std::string renamed = event("200612251030", "X, room 4", 0);
  const std::string next_year = event("200701051000", "Next year", 0);
  return {
      {"insert",
       [](CEventStore& store, const fs::path&) { EXPECT_FALSE(store.insert("~" + kNew)); },
       2006,
       {twin, kE, kX, kNew}},
      {"insert_into_another_year",
       [=](CEventStore& store, const fs::path&) { EXPECT_FALSE(store.insert("~" + next_year)); },
       2007,
       {next_year}},
      {"remove",
       [](CEventStore& store, const fs::path&) { EXPECT_EQ(store.remove("~" + kX), 1u); },
       2006,
       {twin, kE}},
      {"replace",
       [=](CEventStore& store, const fs::path&) {
         EXPECT_EQ(store.replace("~" + kX, "~" + renamed), 1u);
       },
       2006,
       {twin, kE, renamed}},
      {"apply_edit",
       [](CEventStore& store, const fs::path&) {
         const auto outcome = store.apply_edit(delete_edit(kE));
         EXPECT_EQ(outcome.message, twcal::kEntryAndReminderDeleted);
         EXPECT_EQ(outcome.status.problem, StoreProblem::kFailedSave);
       },
       2006,
       {kX}},
      {"import",
       [](CEventStore& store, const fs::path& dir) {
         testsupport::write_file(dir / "tmp/twreminder", "~" + kDropped);
         EXPECT_TRUE(store.import_drop_file());
         EXPECT_TRUE(fs::exists(dir / "tmp/twreminder.importing"));
       },
       2006,
       {twin, kE, kX, twcal::twin_of(kDropped), kDropped}},
      {"switch_year",
       [](CEventStore& store, const fs::path&) {
         store.remove("~" + kX);
         EXPECT_EQ(store.switch_year(2007).problem, StoreProblem::kFailedSave);
         EXPECT_EQ(store.year(), 2007);
       },
       2006,
       {twin, kE}},
      {"save",
       [](CEventStore& store, const fs::path&) {
         EXPECT_EQ(store.save().problem, StoreProblem::kFailedSave);
       },
       2006,
       {twin, kE, kX}},
  };
}

class FailedSave : public StoreTest, public testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, IsReportedKeptAndRetried) {
  write_year(2006, {twcal::twin_of(kE), kE, kX});
  auto store = open_store();
  // A file where the year files' folder should be: every save fails, even as root.
  const auto folder = dir_ / "utils/twcalendar";
  fs::remove_all(folder);
  testsupport::write_file(folder, std::string_view("not a folder"));

  GetParam().run(*store, dir_.path());
  EXPECT_EQ(store->status().problem, StoreProblem::kFailedSave);
  EXPECT_EQ(store->status().path, year_path(GetParam().year));
  EXPECT_EQ(store->status().error, ENOTDIR);
  EXPECT_TRUE(store->has_unsaved_changes());

  fs::remove(folder);
  fs::create_directory(folder);
  store->import_drop_file();  // the next operation that saves, here the timer's import
  EXPECT_TRUE(store->status().ok());
  EXPECT_FALSE(store->has_unsaved_changes());
  EXPECT_EQ(saved_year(GetParam().year), store_of(GetParam().saved));
  EXPECT_FALSE(fs::exists(taken_path()));
  // The year left by a failed switch shows its changes when it comes back.
  ASSERT_TRUE(store->load_year(GetParam().year));
  EXPECT_EQ(store->text(), store_of(GetParam().saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSave, testing::ValuesIn(failed_save_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A dropped pair where one record's year cannot be read: the other one is
// taken and saved, and what the user then does to it sticks while its twin
// in the drop waits for its year.
TEST_F(StoreTest, RemovedOrEditedDroppedRecordIsNotTakenAgain) {
  const std::string waiting = event("200701101000", "Waits", 0);
  const std::string moved = event("200612251400", "Dropped", 60);
  const std::vector<std::pair<const char*, std::function<void(CEventStore&)>>> user_acts = {
      {"delete", [](CEventStore& store) { store.apply_edit(delete_edit(kDropped)); }},
      {"move the start",
       [&](CEventStore& store) {
         store.apply_edit(save_edit(kDropped, moved, true, true, false));
       }},
  };
  for (const auto& [name, act] : user_acts) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "utils/twcalendar");
    write_year(2006, {});
    fs::create_directory(year_path(2007));  // a year file that cannot be read
    testsupport::write_file(drop_path(), "~" + kDropped + "~" + waiting);
    auto store = open_store();
    ASSERT_TRUE(store->import_drop_file());
    // Only the record still to be saved stays in the claimed file.
    EXPECT_EQ(testsupport::read_text(taken_path()), "~" + waiting);

    act(*store);
    const std::string after_act = saved_year(2006);
    for (int tick = 0; tick < 2; ++tick) store->import_drop_file();
    EXPECT_EQ(saved_year(2006), after_act);
    EXPECT_EQ(count_of(saved_year(2006), "\nDropped\n"), name == std::string("delete") ? 0u : 2u);

    // Once its year can be read, the waiting record arrives, once.
    fs::remove(year_path(2007));
    store->import_drop_file();
    EXPECT_FALSE(fs::exists(taken_path()));
    EXPECT_EQ(saved_year(2007), store_of({waiting}));
    EXPECT_EQ(saved_year(2006), after_act);
  }
}

// Another calendar saved the year after this one read it: this one's save
// reads the file again and carries its own change over, so both survive.
TEST_F(StoreTest, YearChangedOnDiskIsReadAgainBeforeItIsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> theirs;  // what the other calendar saved
    std::function<void(CEventStore&)> ours;
    std::vector<std::string> expected;
  };
  const std::string twin = twcal::twin_of(kE);
  const std::vector<Case> cases = {
      {"both add",
       {twin, kE, kX},
       [](CEventStore& s) { s.insert("~" + kNew); },
       {twin, kE, kX, kNew}},
      {"they add, we delete",
       {twin, kE, kX},
       [](CEventStore& s) { s.apply_edit(delete_edit(kE)); },
       {kX}},
      {"they delete, we add", {}, [](CEventStore& s) { s.insert("~" + kNew); }, {kNew}},
      {"nothing of ours: the exit save",
       {twin, kE, kX},
       [](CEventStore& s) { s.save(); },
       {twin, kE, kX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_year(2006, {twin, kE});
    auto store = open_store();
    write_year(2006, c.theirs);
    c.ours(*store);
    EXPECT_TRUE(store->status().ok());
    EXPECT_EQ(saved_year(2006), store_of(c.expected));
    EXPECT_EQ(store->text(), store_of(c.expected));
  }
}

TEST_F(StoreTest, WriterThatNeverLetsGoDoesNotStopTheImport) {
  drop_lock_wait_ = std::chrono::milliseconds(50);
  auto store = open_store();
  testsupport::write_file(drop_path(), "~" + kNew);
  const int stuck = ::open(drop_path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(stuck, 0);
  ASSERT_EQ(::flock(stuck, LOCK_EX), 0);

  EXPECT_FALSE(store->import_drop_file());  // returns, with nothing lost
  EXPECT_EQ(testsupport::read_text(taken_path()), "~" + kNew);
  ASSERT_TRUE(dialogs::append_drop_record(drop_path(), "~" + kX));
  EXPECT_FALSE(store->import_drop_file());
  EXPECT_EQ(store->text(), "~");

  ::close(stuck);
  EXPECT_TRUE(store->import_drop_file());
  EXPECT_EQ(saved_year(2006), store_of({kX, kNew}));
  EXPECT_FALSE(fs::exists(taken_path()));
}

TEST_F(StoreTest, FiltersByDateCompareParsedStamps) {
  // "%d%02d" of year 20 and June is "2006": every record of 2006 used to
  // match it, and 31 December landed past the end of June's 30 days.
  write_year(2006, {event("200606150900", "June", 0), event("200612311000", "Last", 0)});
  auto store = open_store();
  const auto june_of_20 = store->month_events(20, 6);
  EXPECT_EQ(june_of_20, twcal::MonthEvents(30));

  // A year below 1000 has stamps shorter than twelve digits; its file is
  // damaged by definition, and nothing in it belongs to any day.
  testsupport::write_file(year_path(999),
                          "dt0001\t99906151200 EVENT\nShort\n99906151300 0\n"
                          "dt0002\t" +
                              event("200606310900", "Not a day", 0) + "dt0003\t" +
                              event("200606300900", "2006", 0));
  ASSERT_TRUE(store->load_year(999));
  EXPECT_EQ(store->month_events(999, 6), twcal::MonthEvents(30));
  EXPECT_EQ(store->month_events(20, 6), twcal::MonthEvents(30));
  EXPECT_FALSE(store->insert("~99906151200 EVENT\nShort\n99906151300 0\n"));
  now_ = {999, 6, 15, 12, 0};
  EXPECT_TRUE(store->due_twins().empty());
  // The hand-edited file's record of 30 June 2006 counts for that June only.
  EXPECT_EQ(store->month_events(2006, 6)[29], event("200606300900", "2006", 0) + "~");
}

TEST_F(StoreTest, InsertIsNotMisledByADamagedRecordOfTheSameDay) {
  // "20061225zz..." starts like the 25th but is no stamp at all: the scan
  // must not start there and put the new record behind a later one.
  const std::string later = event("200612260900", "Later", 0);
  const std::string damaged = "20061225zz00 EVENT\nDamaged\n";
  write_year(2006, {later, damaged});
  auto store = open_store();
  ASSERT_TRUE(store->insert("~" + event("200612250800", "Early", 0)));
  EXPECT_EQ(store->text(), store_of({event("200612250800", "Early", 0), later, damaged}));
}

}  // namespace
