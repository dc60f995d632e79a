// The real TWCalendar, offscreen, in a scratch product directory: it takes in
// a dropped record, allows one instance, and ends on SIGTERM with its year
// saved. Each test gives the program its own runtime and settings folders,
// so a calendar the developer has open never answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "dialogs/drop_file.h"
#include "tests/support/scratch_dir.h"
#include "twcalendar/store/event_record.h"
#include "twcalendar/store/folder_lock.h"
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
  // The calendar through the shell, its standard error into `err`, with a
  // runtime folder of its own; as the user `uid` (through setpriv) when set.
  std::unique_ptr<storetest::Child> start_logged(const fs::path& run, const fs::path& err,
                                                 std::optional<uid_t> uid = std::nullopt) {
    testsupport::ScopedCurrentDir in_product(product_.path());
    std::string command =
        "XDG_RUNTIME_DIR='" + run.string() + "' HOME='" + run.string() + "' exec ";
    if (uid) {
      const std::string id = std::to_string(*uid);
      command += "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups -- ";
    }
    command += kProgram + " 2>'" + err.string() + "'";
    return std::make_unique<storetest::Child>(std::vector<std::string>{"/bin/sh", "-c", command});
  }
  // True while a calendar holds the product folder.
  bool folder_locked() {
    platform::UniqueFd file(::open((product_ / kFolderLockPath).c_str(), O_RDONLY | O_CLOEXEC));
    return file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0;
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

// A calendar already on the product folder, found by neither socket (another
// runtime folder, another user): the second start names the folder, leaves
// its box open and takes nothing from the drop file nor writes a year file.
TEST_F(CalendarProgramTest, SecondCalendarOnTheSameFolderSaysSoAndTouchesNothing) {
  auto first = start();
  ASSERT_TRUE(wait_for([&] { return folder_locked(); }, 10s));
  ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);  // it imports nothing meanwhile
  const DateTime now = local_now();
  const std::string record = "~" + format_stamp({now.year, now.month, now.day, 9, 0}) +
                             " EVENT\nDropped\n" +
                             format_stamp({now.year, now.month, now.day, 10, 0}) + " 0\nnote";
  ASSERT_TRUE(dialogs::append_drop_record(product_ / "tmp/twreminder", record));

  struct Other {
    const char* who;
    std::optional<uid_t> uid;
  };
  std::vector<Other> others = {{"same user", std::nullopt}};
  if (::geteuid() == 0) {
    others.push_back({"another user", 65534});
    for (const fs::path& dir : {product_.path(), product_ / "utils", product_ / "utils/twcalendar",
                                product_ / "tmp", runtime_.path()})
      ::chmod(dir.c_str(), 0755);
  }
  for (const Other& other : others) {
    SCOPED_TRACE(other.who);
    const fs::path run = runtime_ / (std::string("other-") + (other.uid ? "user" : "runtime"));
    fs::create_directories(run);
    if (other.uid) {
      ASSERT_EQ(::chown(run.c_str(), *other.uid, *other.uid), 0);
    }
    ::chmod(run.c_str(), 0700);
    const fs::path err = run.string() + ".err";
    auto second = start_logged(run, err, other.uid);
    const std::string expected = "already open on the product folder " + product_.path().string();
    EXPECT_TRUE(wait_for(
        [&] { return testsupport::read_text(err).find(expected) != std::string::npos; }, 10s))
        << testsupport::read_text(err);
    EXPECT_TRUE(second->running()) << "the message stays up until it is answered";
    ASSERT_EQ(::kill(second->pid(), SIGTERM), 0);  // as a logout would answer it
    EXPECT_TRUE(wait_for([&] { return !second->running(); }, 10s));
    EXPECT_EQ(second->wait(), 1);
    EXPECT_EQ(testsupport::read_text(product_ / "tmp/twreminder"), record);
    EXPECT_FALSE(fs::exists(year_file_path(product_.path(), now.year)));
  }

  ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
  EXPECT_TRUE(
      wait_for([&] { return year_text(now.year).find("Dropped") != std::string::npos; }, 10s));
  ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
  EXPECT_EQ(first->wait(), 0);
}

// SIGTERM while a modal box of the start-up is up (the message about a year
// file that cannot be read, a reminder pop-up) ends the program as Exit does:
// the box unanswered, the year as it was saved.
TEST_F(CalendarProgramTest, SigtermEndsTheProgramWhileAModalBoxIsUp) {
  const DateTime now = local_now();
  const DateTime hour = {now.year, now.month, now.day, now.hour, 0};
  // Its reminder a day before the start: due at once.
  const std::string record = format_stamp(*add_minutes(hour, 60)) + " EVENT\nReview\n" +
                             format_stamp(*add_minutes(hour, 120)) + " 1440\nnotes\n";
  struct Case {
    const char* box;
    std::function<void()> prepare;
    std::function<bool()> up;  // the box may be up by now
  };
  const Case cases[] = {
      {"a year file that cannot be read",
       [&] {
         fs::create_directories(product_ / "utils/twcalendar");
         ASSERT_EQ(::mkfifo(year_file_path(product_.path(), now.year).c_str(), 0600), 0);
       },
       [&] { return folder_locked(); }},
      {"a reminder pop-up",
       [&] { ASSERT_TRUE(dialogs::append_drop_record(product_ / "tmp/twreminder", "~" + record)); },
       [&] { return year_text(now.year).find("Review") != std::string::npos; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    c.prepare();
    auto calendar = start();
    ASSERT_TRUE(wait_for(c.up, 10s));
    std::this_thread::sleep_for(500ms);  // the box comes up
    ASSERT_TRUE(calendar->running());
    ASSERT_EQ(::kill(calendar->pid(), SIGTERM), 0);
    EXPECT_TRUE(wait_for([&] { return !calendar->running(); }, 10s));
    EXPECT_EQ(calendar->wait(), 0);
    if (std::string(c.box) == "a reminder pop-up") {
      const std::string year = year_text(now.year);
      EXPECT_NE(year.find(record), std::string::npos);
    }
    fs::remove_all(product_ / "utils/twcalendar");
  }
}

}  // namespace
}  // namespace twcal
