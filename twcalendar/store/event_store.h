// The calendar's event store: the year store of the year shown, its year
// file, the records of other years it inserts into, and the drop file through
// which the reminder program hands over new events.
//
// Every change is written to its year file at once (atomically). A year file
// that exists but cannot be read is never taken for an empty year, and a
// change whose save failed stays in memory and is saved again by every later
// operation that saves, so nothing the user or the reminder program entered
// is lost or overwritten. The store shows nothing itself: what the user must
// be told comes back as values (status(), EditOutcome), and the owner is told
// to refresh through the injected callback.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "twcalendar/store/edit_result.h"
#include "twcalendar/store/stamp.h"
#include "twcalendar/store/store_lock.h"
#include "twcalendar/store/store_status.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

// The drop file while an import owns it, relative to the product directory.
inline constexpr std::string_view kTakenDropFilePath = "tmp/twreminder.importing";

struct StoreSetup {
  std::filesystem::path product_dir;  // every file of the store lies under it
  Clock clock = local_now;            // "now" for due reminders and the first year
  std::function<void()> refresh;      // after an import that took something, and after edits
  // How long an import waits for a writer (or another calendar) to let go of
  // the drop file it claimed; after that it tries again at its next run.
  std::chrono::milliseconds drop_lock_wait{3000};
  StoreWork* work = nullptr;  // counts the steps of bulk inserts, for tests and benchmarks
};

// For each day of a month (index day - 1), its events, each followed by "~".
using MonthEvents = std::vector<std::string>;

class CEventStore {
 public:
  // Creates the year-file directory (its parent must exist) and loads the
  // current year; status() tells whether it could be read.
  explicit CEventStore(StoreSetup setup);

  // Makes `year` (0: the current one, read again) the current year store.
  // Unsaved changes of the year left stay in memory (see switch_year). The
  // status says only whether the year could be read.
  StoreStatus load_year(int year);
  // Saves what is unsaved, then loads `year`, also when saving failed: the
  // year left then keeps its changes in memory, shows them when it is loaded
  // again and is saved by the next operation that saves. The status reports
  // the failed save first, else an unreadable new year.
  StoreStatus switch_year(int year);
  // Writes the current year store to its year file, and every year whose
  // earlier save failed.
  StoreStatus save();

  // Each of these saves every year it changed at once, retries every earlier
  // failed save, and leaves the outcome in status().
  //
  // Inserts one record ("~" + record) in time order into the store of its own
  // year. True when it is in place and saved; false when the record cannot be
  // read, its year cannot be read, or the save failed (the record then stays
  // in memory).
  bool insert(std::string_view record);
  // Removes every copy of a record ("~" + record) from the store of its own
  // year (by its stamp; the current year for a record without one).
  std::size_t remove(std::string_view record);
  // Replaces every copy of a record, in place, in the store of its own year.
  std::size_t replace(std::string_view old_record, std::string_view new_record);
  // Takes the records waiting in the drop file, with their twins; true when
  // anything was inserted. A claimed drop file is deleted once all its
  // records are saved; until then it keeps only the records not yet saved,
  // and the next import tries those again. A record once taken is never
  // taken again, so what the user removes or changes meanwhile stays so.
  bool import_drop_file();
  EditOutcome apply_edit(const EditResult& edit);

  // The twins of `year` whose reminder time has come, in store order: from
  // the current year store, else from the copy kept after a failed save, else
  // from its year file as it is now.
  std::vector<std::string> due_twins(int year) const;
  std::vector<std::string> due_twins() const { return due_twins(current_.year); }
  // True when the store of the record's own year holds `record` ("~" + record).
  bool holds(std::string_view record);
  MonthEvents month_events(int year, int month) const;

  // How the last of the operations above went with the year files: a failed
  // save (reported before anything else), else a year that could not be
  // read, else ok.
  const StoreStatus& status() const { return status_; }

  int year() const { return current_.year; }
  const std::string& text() const { return current_.text; }
  const std::filesystem::path& path() const { return current_.path; }
  // False while the current year's file exists but could not be read.
  bool readable() const { return current_.readable(); }
  // True while any year, shown or not, holds changes its file lacks.
  bool has_unsaved_changes() const { return current_.unsaved || !unsaved_.empty(); }
  // Callers hold it around a sequence of changes that belong together.
  StoreLock& lock() { return lock_; }

 private:
  // What a year file was when the store last read or wrote it.
  struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct YearStore {
    int year = 0;
    std::filesystem::path path;
    std::string text;
    std::string base;  // the text as its file held it then
    FileIdentity seen;
    bool unsaved = false;
    int read_error = 0;  // why an existing file could not be read; 0 when it was
    bool readable() const { return read_error == 0; }
  };
  class Batch;

  YearStore read_year(int year) const;
  static FileIdentity identify(const std::filesystem::path& path);
  // Before a year is written: when its file changed on disk since the store
  // read it (another calendar saved it), reads it again and carries this
  // store's own changes over onto it, so that neither side's are lost.
  // Returns 0, or the error of reading it again.
  static int catch_up(YearStore& store);
  // The store of `year` as the calendar knows it: kept in memory when its
  // last save failed, else read from its file.
  YearStore take_year(int year);
  StoreStatus load(int year);
  bool year_saved(int year) const;
  static StoreStatus unreadable(const YearStore& store);
  void notify_refresh() const;
  // Imports the claimed drop file; false while one remains that could not be
  // finished.
  bool import_claimed_file(Batch& batch, bool recovering, bool& inserted);

  StoreSetup setup_;
  YearStore current_;
  std::map<int, YearStore> unsaved_;  // other years whose last save failed
  // The entries taken from the claimed file that wait there to be saved.
  std::set<std::string, std::less<>> taken_;
  StoreStatus status_;
  StoreLock lock_;
};

}  // namespace twcal
