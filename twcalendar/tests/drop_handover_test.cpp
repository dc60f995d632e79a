// The calendar and the reminder program as real processes: writers append
// records to the drop file while calendars import it. Every record and its
// twin must arrive exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "child.h"
#include "handover_records.h"
#include "store_fixture.h"
#include "twcalendar/store/year_store.h"

namespace {

using namespace storetest;

class Handover : public StoreTest {
 protected:
  void expect_every_record_once() {
    std::vector<std::string> expected;
    for (int i = 0; i < kHandoverRecords; ++i) {
      expected.push_back(handover_record(i) + "\n");  // imported records end in LF
      if (auto twin = twcal::twin_of(expected.back()); !twin.empty()) expected.push_back(twin);
    }
    std::vector<std::string> arrived;
    for (int year : {2005, 2006, 2007}) {
      std::vector<std::string> records;
      twcal::for_each_record(saved_year(year),
                             [&](std::string_view r) { records.emplace_back(r); });
      EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.substr(0, 12) < b.substr(0, 12);
      })) << year;
      for (const auto& r : records) {
        EXPECT_EQ(r.substr(0, 4), std::to_string(year));
        arrived.push_back(r);
      }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived.size(), expected.size());
    EXPECT_TRUE(arrived == expected);
    EXPECT_EQ(testsupport::read_text(drop_path()), "");
    EXPECT_FALSE(fs::exists(taken_path()));
  }
};

TEST_F(Handover, EveryDroppedRecordArrivesExactlyOnce) {
  now_ = {2006, 12, 1, 12, 0};
  auto store = open_store();
  // The writer waits for a take after every 100 records, so at least nine
  // imports take records while it still runs, on any machine.
  Child writer({DROP_WRITER, drop_path().string(), "1000", "100"});
  int took_while_writing = 0;
  while (writer.running()) {
    if (store->import_drop_file()) ++took_while_writing;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(writer.wait(), 0);
  store->import_drop_file();
  EXPECT_GE(took_while_writing, kHandoverRecords / 100 - 1);
  EXPECT_TRUE(store->status().ok());
  expect_every_record_once();
}

TEST_F(Handover, TwoCalendarsImportingAtOnceTakeEveryRecordOnce) {
  const auto stop = dir_ / "stop";
  Child first({IMPORT_LOOP, dir_.path().string(), stop.string()});
  Child second({IMPORT_LOOP, dir_.path().string(), stop.string()});
  Child writer({DROP_WRITER, drop_path().string(), "300"});
  ASSERT_EQ(writer.wait(), 0);
  testsupport::write_file(stop, std::string_view("stop"));
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  now_ = {2010, 1, 1, 12, 0};
  open_store()->import_drop_file();  // whatever the last claim left, if anything
  expect_every_record_once();
}

}  // namespace
