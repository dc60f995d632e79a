// The real TWCalendar, offscreen, in a scratch product directory: it takes in
// a dropped record, allows one instance, and ends on SIGTERM with its year
// saved. Each test gives the program its own runtime and settings folders,
// so a calendar the developer has open never answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "dialogs/drop_file.h"
#include "tests/support/scratch_dir.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/stamp.h"
#include "twcalendar/store/year_file.h"
#include "twcalendar/tests/child.h"

namespace twcal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = TW_BIN_DIR "/TWCalendar";

class CalendarProgramTest : public testing::Test {
 protected:
  CalendarProgramTest() {
    fs::create_directories(product_ / "utils");
    fs::create_directories(product_ / "tmp");
    fs::create_directories(runtime_ / "run");
    fs::create_directories(runtime_ / "config");
    ::chmod((runtime_ / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (runtime_ / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (runtime_ / "config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  std::unique_ptr<storetest::Child> start() {
    testsupport::ScopedCurrentDir in_product(product_.path());
    return std::make_unique<storetest::Child>(std::vector<std::string>{kProgram});
  }
  bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms))
      if (done()) return true;
    return done();
  }
  std::string year_text(int year) {
    std::string text;
    std::ifstream in(year_file_path(product_.path(), year), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    return text;
  }

  testsupport::ScratchDir product_;
  testsupport::ScratchDir runtime_;
};

TEST_F(CalendarProgramTest, ImportsTheDropFileAllowsOneInstanceAndEndsOnSigterm) {
  // Today at 10:00 with a one-hour reminder: event and twin share the year.
  const DateTime now = local_now();
  const DateTime at = {now.year, now.month, now.day, 10, 0};
  const std::string record = format_stamp(at) + " EVENT\nClient call\n" +
                             format_stamp(*add_minutes(at, 60)) + " 60\nbring the file\n";
  ASSERT_TRUE(dialogs::append_drop_record(product_ / "tmp/twreminder", "~" + record));

  auto first = start();
  ASSERT_TRUE(
      wait_for([&] { return year_text(now.year).find("Client call") != std::string::npos; }, 10s))
      << "the drop record did not reach the year file";
  const std::string year = year_text(now.year);
  EXPECT_NE(year.find(record), std::string::npos);
  EXPECT_NE(year.find(twin_of(record)), std::string::npos);

  auto second = start();
  EXPECT_EQ(second->wait(), 0);
  EXPECT_TRUE(first->running());

  fs::remove(year_file_path(product_.path(), now.year));
  ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
  EXPECT_EQ(first->wait(), 0);
  EXPECT_NE(year_text(now.year).find(record), std::string::npos) << "saved on the way out";
  // The socket went with the program: the next start is a first one again.
  EXPECT_FALSE(fs::exists(runtime_ / "run" / ("tarnwell-calendar-" + std::to_string(::getuid()))));
}

}  // namespace
}  // namespace twcal
