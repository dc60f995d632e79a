#include "twcalendar/store/event_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "dialogs/drop_file.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_file.h"
#include "twcalendar/store/year_store.h"

namespace twcal {

// The changes of one operation. Records go into the store of their own year;
// commit() saves every store with unsaved changes, those of earlier
// operations included, and keeps the ones that failed in memory.
class CEventStore::Batch {
 public:
  explicit Batch(CEventStore& owner) : owner_(owner) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  // Nothing is dropped on the way out, not even without a commit.
  ~Batch() { hand_back(); }

  bool insert(std::string_view record) {
    indexes_.clear();
    YearStore* store = store_for(record);
    if (!store) return false;
    if (!store->readable()) {
      if (unreadable_.ok()) unreadable_ = unreadable(*store);
      return false;
    }
    if (!insert_record(store->text, record)) return false;
    store->unsaved = true;
    return true;
  }

  // Inserts many records at once, each year's in one merge; for each
  // record whether it went in.
  std::vector<bool> insert_all(std::vector<std::string> records) {
    indexes_.clear();
    std::vector<bool> placed(records.size(), false);
    struct Group {
      std::vector<std::string> records;
      std::vector<std::size_t> positions;
    };
    std::map<YearStore*, Group> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
      YearStore* store = store_for(records[i]);
      if (!store) continue;
      if (!store->readable()) {
        if (unreadable_.ok()) unreadable_ = unreadable(*store);
        continue;
      }
      Group& group = groups[store];
      group.records.push_back(std::move(records[i]));
      group.positions.push_back(i);
    }
    for (auto& [store, group] : groups) {
      const std::vector<bool> in = insert_records(store->text, group.records, owner_.setup_.work);
      for (std::size_t j = 0; j < in.size(); ++j) {
        if (!in[j]) continue;
        placed[group.positions[j]] = true;
        store->unsaved = true;
      }
    }
    return placed;
  }

  bool contains(std::string_view record) {
    YearStore* store = store_for(record);
    return store && contains_record(store->text, record);
  }

  // contains() for many look-ups: each year's records are indexed once, until
  // the next insert.
  bool holds(std::string_view record) {
    YearStore* store = store_for(record);
    if (!store) return false;
    const auto [entry, fresh] = indexes_.try_emplace(store);
    auto& index = entry->second;  // a name of its own: lambdas cannot capture a binding
    if (fresh) for_each_record(store->text, [&](std::string_view held) { index.insert(held); });
    return index.contains(record.substr(1));
  }

  // Removing and replacing act on the store of the record's own year, as
  // inserting does: a twin whose reminder falls in the year before its event
  // lives in that year's store, and must go or change with the event.
  std::size_t remove(std::string_view record) {
    indexes_.clear();
    std::size_t removed = 0;
    for (YearStore* store : stores_to_change(record)) {
      const std::size_t n = remove_records(store->text, record);
      if (n > 0) store->unsaved = true;
      removed += n;
    }
    return removed;
  }

  std::size_t replace(std::string_view old_record, std::string_view new_record) {
    indexes_.clear();
    std::size_t replaced = 0;
    for (YearStore* store : stores_to_change(old_record)) {
      const std::size_t n = replace_records(store->text, old_record, new_record);
      if (n > 0) store->unsaved = true;
      replaced += n;
    }
    return replaced;
  }

  // Saves every store with unsaved changes and sets the owner's status.
  StoreStatus commit() {
    indexes_.clear();  // the stores may move, and a save may read them again
    StoreStatus failed;
    auto save = [&](YearStore& store) {
      if (!store.unsaved) return;
      int error = catch_up(store);
      if (error == 0)
        error = platform::write_file_atomically(store.path, year_file_from_store(store.text));
      if (error != 0) {
        if (failed.ok()) failed = {StoreProblem::kFailedSave, store.path, error};
        return;
      }
      store.unsaved = false;
      store.base = store.text;
      store.seen = identify(store.path);
    };
    for (auto& [year, store] : others_) save(store);
    hand_back();
    for (auto& [year, store] : owner_.unsaved_) save(store);
    std::erase_if(owner_.unsaved_, [](const auto& entry) { return !entry.second.unsaved; });
    save(owner_.current_);
    owner_.status_ = failed.ok() ? unreadable_ : failed;
    return owner_.status_;
  }

 private:
  YearStore* store_for(std::string_view record) {
    if (record.empty() || record.front() != kRecordSeparator) return nullptr;
    const auto stamp = record_stamp(record.substr(1));
    if (!stamp) return nullptr;
    if (stamp->year == owner_.current_.year) {
      // Holding nothing, an unreadable year costs nothing to read again, and
      // the trouble may be over.
      if (!owner_.current_.readable()) owner_.current_ = owner_.read_year(stamp->year);
      return &owner_.current_;
    }
    auto found = others_.find(stamp->year);
    if (found == others_.end())
      found = others_.emplace(stamp->year, owner_.take_year(stamp->year)).first;
    return &found->second;
  }

  // The store of the record's own year, and the year shown as well: a year
  // file may hold a record of another year (edited by hand, or damaged), and
  // a record that is removed must be gone from what the window shows. A
  // record without a readable stamp can only be matched in the year shown.
  std::vector<YearStore*> stores_to_change(std::string_view record) {
    YearStore* own = store_for(record);
    if (own == nullptr || own == &owner_.current_) return {&owner_.current_};
    return {own, &owner_.current_};
  }

  // Other years with unsaved changes go back to the owner's keeping.
  void hand_back() {
    for (auto& [year, store] : others_)
      if (store.unsaved) owner_.unsaved_.insert_or_assign(year, std::move(store));
    others_.clear();
  }

  CEventStore& owner_;
  std::map<int, YearStore> others_;
  std::map<YearStore*, std::unordered_set<std::string_view>> indexes_;
  StoreStatus unreadable_;  // the first year met that could not be read
};

CEventStore::CEventStore(StoreSetup setup) : setup_(std::move(setup)) {
  std::error_code ignored;
  std::filesystem::create_directory(setup_.product_dir / kYearFileDirectory, ignored);
  status_ = load(setup_.clock().year);
}

CEventStore::YearStore CEventStore::read_year(int year) const {
  YearStore store;
  store.year = year;
  store.path = year_file_path(setup_.product_dir, year);
  const platform::FileContent file = platform::read_file(store.path);
  if (file.read()) {
    store.text = year_store_from_file(file.bytes);
  } else {
    // A missing file is an empty year. One that is there but could not be
    // read is not: showing it empty and saving that would destroy it.
    store.text = year_store_from_file({});
    if (!file.missing()) store.read_error = file.error;
  }
  store.base = store.text;
  store.seen = identify(store.path);
  return store;
}

CEventStore::FileIdentity CEventStore::identify(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

int CEventStore::catch_up(YearStore& store) {
  const FileIdentity now = identify(store.path);
  // A file that is gone was lost, not emptied by a calendar (which writes an
  // empty year as an empty file): this store's text is all there is.
  if (now == store.seen || !now.exists) return 0;
  const platform::FileContent file = platform::read_file(store.path);
  if (!file.read()) return file.missing() ? 0 : file.error;
  std::string merged = year_store_from_file(file.bytes);

  // This store's own changes since it read the file: what it holds more
  // than then, and what it has lost, counted copy by copy.
  std::unordered_map<std::string_view, long long> change;
  for_each_record(store.text, [&](std::string_view record) { ++change[record]; });
  for_each_record(store.base, [&](std::string_view record) { --change[record]; });
  std::vector<std::string> added;
  for_each_record(store.text, [&](std::string_view record) {
    long long& n = change[record];
    if (n <= 0) return;
    added.push_back(kRecordSeparator + std::string(record));
    --n;
  });
  for (const auto& [record, n] : change)
    if (n < 0) remove_records(merged, kRecordSeparator + std::string(record));
  insert_records(merged, added);
  store.text = std::move(merged);
  store.base = year_store_from_file(file.bytes);
  store.seen = now;
  return 0;
}

CEventStore::YearStore CEventStore::take_year(int year) {
  const auto kept = unsaved_.find(year);
  if (kept == unsaved_.end()) return read_year(year);
  YearStore store = std::move(kept->second);
  unsaved_.erase(kept);
  return store;
}

StoreStatus CEventStore::load(int year) {
  if (year == 0) year = current_.year;
  if (current_.unsaved) unsaved_.insert_or_assign(current_.year, std::move(current_));
  current_ = take_year(year);
  return current_.readable() ? StoreStatus{} : unreadable(current_);
}

bool CEventStore::year_saved(int year) const {
  return year == current_.year ? !current_.unsaved : !unsaved_.contains(year);
}

StoreStatus CEventStore::unreadable(const YearStore& store) {
  return {StoreProblem::kUnreadableYear, store.path, store.read_error};
}

void CEventStore::notify_refresh() const {
  if (setup_.refresh) setup_.refresh();
}

StoreStatus CEventStore::load_year(int year) {
  StoreGuard guard(lock_);
  status_ = load(year);
  return status_;
}

StoreStatus CEventStore::switch_year(int year) {
  StoreGuard guard(lock_);
  const StoreStatus saved = Batch(*this).commit();
  const StoreStatus loaded = load(year);
  status_ = saved.ok() ? loaded : saved;
  return status_;
}

StoreStatus CEventStore::save() {
  StoreGuard guard(lock_);
  // Written even when unchanged; never when unreadable, which would empty it.
  if (current_.readable()) current_.unsaved = true;
  StoreStatus status = Batch(*this).commit();
  if (status.ok() && !current_.readable()) status = unreadable(current_);
  status_ = status;
  return status_;
}

bool CEventStore::insert(std::string_view record) {
  StoreGuard guard(lock_);
  Batch batch(*this);
  const bool inserted = batch.insert(record);
  batch.commit();
  return inserted && year_saved(record_stamp(record.substr(1))->year);
}

std::size_t CEventStore::remove(std::string_view record) {
  StoreGuard guard(lock_);
  Batch batch(*this);
  const std::size_t removed = batch.remove(record);
  batch.commit();
  return removed;
}

std::size_t CEventStore::replace(std::string_view old_record, std::string_view new_record) {
  StoreGuard guard(lock_);
  Batch batch(*this);
  const std::size_t replaced = batch.replace(old_record, new_record);
  batch.commit();
  return replaced;
}

// The drop file is claimed by moving it to a private name, so that records
// the reminder program adds meanwhile start a new drop file. The claimed file
// is deleted only once its records are saved in their year files; one left
// behind by an import that could not finish is imported again first, skipping
// the records that already made it into their year, and no new drop file is
// claimed while it is there.
bool CEventStore::import_drop_file() {
  StoreGuard guard(lock_);
  const auto drop = setup_.product_dir / dialogs::kDropFilePath;
  const auto taken = setup_.product_dir / kTakenDropFilePath;
  Batch batch(*this);
  bool inserted = false;
  if (import_claimed_file(batch, true, inserted) &&
      dialogs::claim_drop_file(drop, taken) == dialogs::Claim::kClaimed)
    import_claimed_file(batch, false, inserted);
  // Earlier failed saves are retried at every import, even one with nothing to take.
  batch.commit();

  // Leave an empty drop file for the writer, but never replace one it started.
  platform::UniqueFd empty(::open(drop.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));

  if (inserted) notify_refresh();
  return inserted;
}

bool CEventStore::import_claimed_file(Batch& batch, bool recovering, bool& inserted) {
  // Held until the claimed file holds only what is still to be saved: a
  // second importer waits for it and then finds the file gone or replaced.
  const auto path = setup_.product_dir / kTakenDropFilePath;
  dialogs::ClaimedDropFile claimed(path, setup_.drop_lock_wait);
  if (claimed.state() == dialogs::ClaimedDropFile::State::kMissing) return true;
  if (claimed.state() != dialogs::ClaimedDropFile::State::kOpen) return false;

  // One dropped record with its twin, and the years they went into.
  struct Dropped {
    std::string_view text;  // as the claimed file holds it
    std::vector<std::string> entries;
    std::vector<int> years;
    bool placed = true;  // false: its year could not be read; it waits
  };
  std::vector<Dropped> dropped_records;
  std::vector<std::string> to_insert;
  std::vector<std::size_t> inserted_for;  // the dropped record of each of them
  std::string text = claimed.text();
  text += kRecordSeparator;
  for_each_record(text, [&](std::string_view dropped) {
    if (dropped.empty()) return;
    // Records the calendar writes end in LF, and a year file gives every
    // record but its last one that LF anyway; without it here an event and
    // its twin would differ once read back, and lose track of each other.
    std::string record(dropped);
    if (record.back() != '\n') record += '\n';
    const auto stamp = record_stamp(record);
    if (!stamp) return;  // not a record: nothing to wait for
    Dropped d{dropped, {kRecordSeparator + record}, {stamp->year}};
    const std::string twin = twin_of(record);
    if (!twin.empty()) {
      d.entries.push_back(kRecordSeparator + twin);
      d.years.push_back(record_stamp(twin)->year);
    }
    for (const std::string& entry : d.entries) {
      // A record this calendar took before is never taken again, even when
      // the user has removed or changed it since; one left behind by an
      // earlier run is skipped when its year holds it already.
      if (taken_.contains(entry) || (recovering && batch.holds(entry))) continue;
      to_insert.push_back(entry);
      inserted_for.push_back(dropped_records.size());
    }
    dropped_records.push_back(std::move(d));
  });
  const std::vector<bool> placed = batch.insert_all(std::move(to_insert));
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i])
      inserted = true;
    else
      dropped_records[inserted_for[i]].placed = false;
  }
  batch.commit();

  // Only the records not yet saved in their year stay in the claimed file,
  // and only they are remembered as taken.
  std::string waiting;
  taken_.clear();
  for (const Dropped& d : dropped_records) {
    const bool saved = d.placed && std::all_of(d.years.begin(), d.years.end(),
                                               [this](int year) { return year_saved(year); });
    if (saved) continue;
    waiting += kRecordSeparator;
    waiting += d.text;
    if (d.placed) taken_.insert(d.entries.begin(), d.entries.end());
  }
  if (waiting.empty()) return claimed.remove();
  if (waiting != claimed.text()) platform::write_file_atomically(path, waiting);
  return false;
}

std::vector<std::string> CEventStore::due_twins(int year) const {
  const DateTime now = setup_.clock();
  std::string copy;
  if (year == current_.year)
    copy = current_.text;
  else if (const auto kept = unsaved_.find(year); kept != unsaved_.end())
    copy = kept->second.text;
  else
    copy = read_year(year).text;
  std::vector<std::string> due;
  for_each_record(copy, [&](std::string_view record) {
    if (kind_letter(record) != kReminderLetter) return;
    const auto stamp = record_stamp(record);
    if (stamp && *stamp <= now) due.emplace_back(record);
  });
  return due;
}

bool CEventStore::holds(std::string_view record) {
  StoreGuard guard(lock_);
  return Batch(*this).contains(record);
}

MonthEvents CEventStore::month_events(int year, int month) const {
  MonthEvents days(static_cast<std::size_t>(days_in_month(year, month)));
  if (days.empty()) return days;
  for_each_record(current_.text, [&](std::string_view record) {
    if (kind_letter(record) != kEventLetter) return;
    const auto stamp = record_stamp(record);
    if (!stamp || stamp->year != year || stamp->month != month) return;
    std::string& day = days[static_cast<std::size_t>(stamp->day - 1)];
    day += record;
    day += kRecordSeparator;
  });
  return days;
}

EditOutcome CEventStore::apply_edit(const EditResult& edit) {
  StoreGuard guard(lock_);
  Batch batch(*this);
  const bool has_reminder = edit.lead_time > 0;

  EditOutcome outcome;
  if (edit.save_requested) {
    if (edit.existing_record && edit.start_changed) {
      batch.remove(edit.old_record);
      batch.insert(edit.new_record);
      batch.remove(edit.old_twin);
      if (has_reminder) batch.insert(edit.new_twin);
    } else if (edit.existing_record && edit.reminder_changed) {
      batch.replace(edit.old_record, edit.new_record);
      batch.remove(edit.old_twin);
      if (has_reminder) batch.insert(edit.new_twin);
    } else if (edit.existing_record) {
      batch.replace(edit.old_record, edit.new_record);
      batch.replace(edit.old_twin, edit.new_twin);
    } else {
      batch.insert(edit.new_record);
      if (has_reminder) batch.insert(edit.new_twin);
    }
  } else if (edit.delete_requested) {
    if (batch.remove(edit.old_record) > 0)
      outcome.message = batch.remove(edit.old_twin) > 0 ? kEntryAndReminderDeleted : kEntryDeleted;
    else
      batch.remove(edit.old_twin);
  }
  outcome.status = batch.commit();
  notify_refresh();
  return outcome;
}

}  // namespace twcal
