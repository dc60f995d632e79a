// Loads an arbitrary year file and drop file into the calendar's event store
// and runs its operations on whatever records they hold.
//
// Input: year file, NUL, drop file, NUL, operation bytes. The first operation
// byte picks the year shown (and so the year file written), among ordinary
// years and ones whose stamps are not twelve digits long.
#include "twcalendar/store/event_store.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/record_text.h"
#include "fuzz/fuzz_support.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/year_file.h"
#include "twcalendar/store/year_store.h"

namespace {

namespace fs = std::filesystem;

// An empty operation part picks index 0, 2006. Otherwise the first operation byte modulo twelve
// picks the year.
constexpr int kYears[] = {2006, 2007, 2005, 2000, 1999, 999, 20, 1, 0, -1, 9999, 10000};

using fuzzsupport::require;

// One directory serves the whole run and every input; the entry point clears its utils and tmp
// parts before each input.
const fs::path& product_dir() { return fuzzsupport::product_dir("tw-fuzz-store"); }

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes the text before the next NUL and consumes that NUL too. With no NUL the whole rest is
// taken and later parts come out empty. For example, "ab\0cd" gives "ab" and leaves "cd".
std::string_view next_part(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return part;
}

std::vector<std::string> records_of(std::string_view store) {
  std::vector<std::string> records;
  twcal::for_each_record(store, [&](std::string_view r) { records.emplace_back(r); });
  return records;
}

// Year file and year store agree exactly for stores that a calendar writes:
// every record but the last ends in LF and no text looks like a tag.
void check_year_file_round_trip(std::string_view store) {
  // Stores not framed by '~' at both ends, or holding the tag prefix, are not checked.
  if (store.empty() || store.front() != '~' || store.back() != '~' ||
      store.find(dialogs::kYearFileTagPrefix) != std::string_view::npos)
    return;
  const std::size_t last = store.size() - 1;
  // Each inner '~' must follow an LF. For "~a\n~b~" the '~' at 3 follows '\n', and the next '~' is
  // at 5, the last index, which ends the loop.
  for (std::size_t at = store.find('~', 1); at < last; at = store.find('~', at + 1))
    if (store[at - 1] != '\n') return;
  require(twcal::year_store_from_file(twcal::year_file_from_store(store)) == store);
}

// A record with a twin must yield a reminder twin. When its first line is only its stamp plus "
// EVENT", event_of must rebuild the record exactly from that twin.
void check_record(const std::string& record) {
  const std::string twin = twcal::twin_of(record);
  if (twin.empty()) return;
  require(twcal::kind_letter(twin) == twcal::kReminderLetter);
  const std::size_t line_end = record.find('\n');
  if (record.substr(0, line_end) == record.substr(0, twcal::kStampLength) + " EVENT")
    require(twcal::event_of(twin) == record);
}

// Each day's text holds only events of that very day.
void check_month(const twcal::MonthEvents& days, int year, int month) {
  // There is one entry per calendar day, so index i is day i + 1.
  require(days.size() == static_cast<std::size_t>(twcal::days_in_month(year, month)));
  for (std::size_t i = 0; i < days.size(); ++i) {
    require(days[i].empty() || days[i].back() == '~');
    // Day texts are kept without their leading '~', so one is prepended before splitting them into
    // records.
    for (const auto& record : records_of("~" + days[i])) {
      const auto stamp = twcal::record_stamp(record);
      require(stamp && stamp->year == year && stamp->month == month &&
              stamp->day == static_cast<int>(i) + 1);
    }
  }
}

void run_operations(twcal::CEventStore& store, int year, std::string_view ops) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const auto records = records_of(store.text());
    const unsigned char op = static_cast<unsigned char>(ops[i]);
    // Mixing the op index with its value lets repeated op bytes pick different records. With no
    // records, the bare "~", an empty record, is used.
    const std::string picked =
        records.empty() ? std::string("~") : "~" + records[(i * 31 + op) % records.size()];
    switch (op % 8) {
      case 0:
        // A record of another year goes to that year's file, not into this store.
        if (store.insert(picked) &&
            twcal::record_stamp(std::string_view(picked).substr(1))->year == store.year())
          require(twcal::contains_record(store.text(), picked));
        break;
      case 1:
        // After removal the record must be absent, whether or not it was present before.
        store.remove(picked);
        require(!twcal::contains_record(store.text(), picked));
        break;
      case 2: {
        const std::string twin = twcal::twin_of(std::string_view(picked).substr(1));
        // Only records that have a twin are replaced, by that twin with a '~' prepended.
        if (!twin.empty()) store.replace(picked, "~" + twin);
        break;
      }
      case 3: {
        twcal::EditResult edit;
        edit.delete_requested = true;
        edit.existing_record = true;
        edit.old_record = picked;
        // A delete of an existing record. With no twin this gives the bare "~".
        edit.old_twin = "~" + twcal::twin_of(std::string_view(picked).substr(1));
        store.apply_edit(edit);
        break;
      }
      case 4: {
        const auto start = twcal::record_stamp(std::string_view(picked).substr(1));
        if (!start) break;
        // Since op % 8 is 4 here, op runs from 4 to 252. The shift therefore runs from
        // 4*997-120000 = -116012 minutes (about 80 days back) to 131244 minutes (about 91 days
        // on), so edits can cross months and years.
        const auto moved = twcal::add_minutes(*start, static_cast<long long>(op) * 997 - 120000);
        if (!moved) break;
        twcal::EditResult edit;
        edit.save_requested = true;
        edit.existing_record = true;
        // Bits 0x10 and 0x20 are free of the low three bits, so all four flag combinations occur.
        edit.start_changed = (op & 0x10) != 0;
        edit.reminder_changed = (op & 0x20) != 0;
        edit.old_record = picked;
        edit.old_twin = twcal::edit_twin(picked, *start);
        edit.new_record = "~" + twcal::with_first_line(std::string_view(picked).substr(1), *moved,
                                                       twcal::kKindEvent);
        edit.lead_time = twcal::lead_minutes(edit.new_record.substr(1));
        edit.new_twin = twcal::edit_twin(edit.new_record, *moved);
        store.apply_edit(edit);
        break;
      }
      case 5:
        // This only exercises event_of on each due twin; its results are not checked.
        for (const auto& twin : store.due_twins()) twcal::event_of(twin);
        break;
      case 6: {
        // Year 20 and June spell "2006", the start of every stamp of 2006.
        const int month_year = op & 0x80 ? 20 : year;
        // op / 8 % 12 + 1 gives months 1 to 12. For example, op 6 gives January and op 14 gives
        // February.
        const int month = op / 8 % 12 + 1;
        check_month(store.month_events(month_year, month), month_year, month);
        break;
      }
      case 7:
        // Bit 0x08 moves to the following year; otherwise the store switches to the year it
        // already shows.
        store.switch_year(year + (op & 0x08 ? 1 : 0));
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view year_file = next_part(input);
  const std::string_view drop_file = next_part(input);
  const std::string_view ops = input;
  // ops[0] is also the first operation run, so the year choice and the first operation are tied
  // together.
  const int year = kYears[ops.empty() ? 0 : static_cast<unsigned char>(ops[0]) % std::size(kYears)];

  const fs::path& dir = product_dir();
  // Files left by earlier inputs are removed, so only this input's year file and drop file exist.
  fs::remove_all(dir / "utils");
  fs::remove_all(dir / "tmp");
  fs::create_directories(dir / "utils/twcalendar");
  fs::create_directories(dir / "tmp");
  write(twcal::year_file_path(dir, year), year_file);
  write(dir / "tmp/twreminder", drop_file);

  // The expected store comes straight from the file text. It must be non-empty and end in '~',
  // even for an empty file.
  const std::string loaded = twcal::year_store_from_file(year_file);
  require(!loaded.empty() && loaded.back() == '~');
  check_year_file_round_trip(loaded);
  for (const auto& record : records_of(loaded)) check_record(record);

  // The clock always reports noon on June 15 of the chosen year. The next check requires that the
  // store opened that year's file exactly.
  twcal::CEventStore store({dir, [year] { return twcal::DateTime{year, 6, 15, 12, 0}; }, {}});
  require(store.status().ok() && store.text() == loaded);
  // The drop file is merged only after the equality check, since from here on the store's text may
  // differ from the loaded text.
  store.import_drop_file();
  run_operations(store, year, ops);
  check_year_file_round_trip(store.text());
  return 0;
}
