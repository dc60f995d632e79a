#include "twcalendar/store/year_store.h"

#include <algorithm>

#include "platform/ascii.h"
#include "twcalendar/store/event_record.h"

namespace twcal {
namespace {

// The stamp of the record behind the separator at `at`, or empty when that
// record does not start with twelve digits.
std::string_view stamp_after(std::string_view store, std::size_t at) {
  const std::string_view rest = store.substr(at + 1);
  const std::string_view stamp = rest.substr(0, std::min(kStampLength, rest.size()));
  if (stamp.size() < kStampLength || !platform::is_digits(stamp)) return {};
  return stamp;
}

// Position of the next whole-record copy of `record` at or after `from`.
std::size_t find_whole(std::string_view store, std::string_view record, std::size_t from) {
  for (std::size_t at = store.find(record, from); at != std::string_view::npos;
       at = store.find(record, at + 1)) {
    const std::size_t end = at + record.size();
    if (end < store.size() && store[end] == kRecordSeparator) return at;
  }
  return std::string_view::npos;
}

// Where the scan for `when` starts: the first record of the same day, else
// the first of the same month, else the beginning. Days and months are those
// of parsed stamps: a damaged record that merely begins with the same
// characters does not count.
std::size_t scan_start(std::string_view store, const DateTime& when) {
  std::size_t same_month = std::string_view::npos;
  for (std::size_t at = store.find(kRecordSeparator); at != std::string_view::npos;
       at = store.find(kRecordSeparator, at + 1)) {
    const auto stamp = record_stamp(store.substr(at + 1));
    if (!stamp || stamp->year != when.year || stamp->month != when.month) continue;
    if (stamp->day == when.day) return at;
    if (same_month == std::string_view::npos) same_month = at;
  }
  return same_month == std::string_view::npos ? 0 : same_month;
}

void count(StoreWork* work, std::size_t steps = 1) {
  if (work) work->steps += steps;
}

// True when the records with readable stamps stand in stamp order, as every
// store the calendar writes has them.
bool in_stamp_order(std::string_view store, StoreWork* work) {
  std::string_view last;
  for (std::size_t at = store.find(kRecordSeparator); at != std::string_view::npos;
       at = store.find(kRecordSeparator, at + 1)) {
    count(work);
    const std::string_view stamp = stamp_after(store, at);
    if (stamp.empty()) continue;
    if (stamp < last) return false;
    last = stamp;
  }
  return true;
}

}  // namespace

std::vector<bool> insert_records(std::string& store, const std::vector<std::string>& records,
                                 StoreWork* work) {
  std::vector<bool> placed(records.size(), false);
  std::vector<std::size_t> order;
  order.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    count(work);
    const std::string& r = records[i];
    if (dialogs::is_single_record(r) && record_stamp(std::string_view(r).substr(1))) {
      order.push_back(i);
      placed[i] = true;
    }
  }
  if (store.empty() || store.back() != kRecordSeparator) store += kRecordSeparator;
  if (!in_stamp_order(store, work)) {
    // A store edited out of order by hand: one at a time, as ever.
    for (const std::size_t i : order) insert_record(store, records[i]);
    return placed;
  }

  // Each record goes in front of the first record whose stamp is not
  // smaller than its own, so of new records with equal stamps the later
  // one comes first, and all of them before the old ones.
  auto stamp_of = [&](std::size_t i) {
    return std::string_view(records[i]).substr(1, kStampLength);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    count(work);
    const auto sa = stamp_of(a), sb = stamp_of(b);
    return sa != sb ? sa < sb : a > b;
  });

  std::size_t bytes = store.size();
  for (const std::size_t i : order) bytes += records[i].size();
  std::string merged;
  merged.reserve(bytes);
  auto next = order.begin();
  // Everything before the first separator, then record by record; a record
  // whose stamp cannot be read is passed over, as by insert_record().
  std::size_t at = store.find(kRecordSeparator);
  merged.append(store, 0, at);
  while (at + 1 < store.size()) {
    count(work);
    const std::size_t end = store.find(kRecordSeparator, at + 1);
    const std::string_view existing = stamp_after(store, at);
    for (; !existing.empty() && next != order.end() && stamp_of(*next) <= existing; ++next)
      merged += records[*next];
    merged.append(store, at, end - at);
    at = end;
  }
  for (; next != order.end(); ++next) merged += records[*next];
  merged += kRecordSeparator;
  store = std::move(merged);
  return placed;
}

bool insert_record(std::string& store, std::string_view record) {
  if (!dialogs::is_single_record(record)) return false;
  const auto when = record_stamp(record.substr(1));
  if (!when) return false;
  const std::string_view stamp = record.substr(1, kStampLength);
  if (store.empty() || store.back() != kRecordSeparator) store += kRecordSeparator;

  std::size_t at = store.find(kRecordSeparator, scan_start(store, *when));
  while (at + 1 < store.size()) {
    const std::string_view existing = stamp_after(store, at);
    if (!existing.empty() && existing >= stamp) break;
    at = store.find(kRecordSeparator, at + 1);
  }
  store.insert(at, record);
  return true;
}

std::size_t remove_records(std::string& store, std::string_view record) {
  if (!dialogs::is_single_record(record)) return 0;
  std::size_t removed = 0;
  for (std::size_t at = find_whole(store, record, 0); at != std::string::npos;
       at = find_whole(store, record, at)) {
    store.erase(at, record.size());
    ++removed;
  }
  return removed;
}

std::size_t replace_records(std::string& store, std::string_view old_record,
                            std::string_view new_record) {
  if (!dialogs::is_single_record(old_record) || !dialogs::is_single_record(new_record)) return 0;
  std::size_t replaced = 0;
  for (std::size_t at = find_whole(store, old_record, 0); at != std::string::npos;
       at = find_whole(store, old_record, at + new_record.size())) {
    store.replace(at, old_record.size(), new_record);
    ++replaced;
  }
  return replaced;
}

bool contains_record(std::string_view store, std::string_view record) {
  return dialogs::is_single_record(record) &&
         find_whole(store, record, 0) != std::string_view::npos;
}

}  // namespace twcal
