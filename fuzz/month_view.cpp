// Arbitrary year-file text through the month grid and the day list: every
// month of the year is laid out, its events attached, and every day's list
// filled. Nothing may read past a record or crash; every listed row must be a
// record of its day.
//
// Input: one byte choosing the year (2000 + byte % 100), then the year file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "twcalendar/model/day_list.h"
#include "twcalendar/model/month_grid.h"
#include "twcalendar/store/event_store.h"
#include "twcalendar/store/year_file.h"

namespace {

namespace fs = std::filesystem;

using fuzzsupport::require;

const fs::path& product_dir() {
  const fs::path& dir = fuzzsupport::product_dir("tw-fuzz-month");
  std::error_code ignored;
  fs::create_directories(dir / "utils/twcalendar", ignored);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int year = twcal::kFirstYear + data[0] % 100;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(twcal::year_file_path(product_dir(), year), std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));

  twcal::CEventStore store({product_dir(),
                            [year] {
                              return twcal::DateTime{year, 6, 1, 12, 0};
                            },
                            {}});
  for (int month = 1; month <= 12; ++month) {
    twcal::CMonthGrid grid;
    grid.lay_out(year, month);
    grid.attach_events(store.month_events(year, month));
    grid.paint();
    for (int cell = 0; cell < twcal::kGridCells; ++cell) {
      const std::string& events = grid.cell(cell).events;
      require(events.empty() || !grid.cell(cell).label.empty());
      for (const auto& row : twcal::fill_day_list(events))
        require(events.find(row.record + "~") != std::string::npos);
    }
  }
  std::error_code ignored;
  fs::remove(twcal::year_file_path(product_dir(), year), ignored);
  return 0;
}
