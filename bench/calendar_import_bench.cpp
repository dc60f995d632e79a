// The calendar's import of a large drop file:
//   bench_calendar_import DIR COUNT
// makes DIR a product folder whose 2006 year file holds 1,000 events, drops
// COUNT records of 2006 (each with a one-hour reminder, as the reminder
// program writes them), and times one import through the event store until
// the year file is written. Prints "<count> <seconds> <records per second>";
// exits 1 when the year file does not hold every record.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/record_text.h"
#include "twcalendar/store/event_store.h"
#include "twcalendar/store/year_file.h"

namespace {

namespace fs = std::filesystem;

std::string record(const twcal::DateTime& start, const std::string& subject, int lead) {
  return dialogs::build_record({twcal::stamp_fields(start), dialogs::kKindEvent, subject,
                                twcal::stamp_fields(*twcal::add_minutes(start, 60)), lead,
                                "Bring the forms\n\nContact Information:\nJo Doe\n"});
}

// Spread over the year, in no particular order.
twcal::DateTime moment(long long i, long long step) {
  return *twcal::add_minutes({2006, 1, 2, 0, 0}, (i * step) % (360LL * 24 * 60));
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_calendar_import DIR COUNT\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const long long count = std::atoll(argv[2]);
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  fs::create_directories(dir / "utils/twcalendar");

  // A year as the calendar writes it: its records in time order.
  std::string year = "~";
  for (long long i = 0; i < 1000; ++i)
    year += record(*twcal::add_minutes({2006, 1, 2, 0, 0}, i * 500), "Existing", 0) + "~";
  write(twcal::year_file_path(dir, 2006), twcal::year_file_from_store(year));

  std::string drop;
  for (long long i = 0; i < count; ++i)
    drop += "~" + record(moment(i + 1, 7919), "Dropped " + std::to_string(i), 60);
  write(dir / "tmp/twreminder", drop);

  twcal::CEventStore store(twcal::StoreSetup{dir,
                                             [] {
                                               return twcal::DateTime{2006, 12, 25, 12, 0};
                                             },
                                             {},
                                             std::chrono::milliseconds(3000)});
  const auto begin = std::chrono::steady_clock::now();
  store.import_drop_file();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  std::ifstream in(twcal::year_file_path(dir, 2006), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long long dropped = 0;
  for (auto at = file.find("\nDropped "); at != std::string::npos;
       at = file.find("\nDropped ", at + 1))
    ++dropped;
  // Every record and its twin, all in 2006.
  std::printf("%lld %.3f %.0f\n", count, seconds, static_cast<double>(count) / seconds);
  return dropped == 2 * count ? 0 : 1;
}
