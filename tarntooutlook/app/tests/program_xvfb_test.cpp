// The real TarnToOutlook on a virtual X server of the test's own: it lives as
// long as the tax product's window does, and takes a reminder typed on the
// keyboard.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "tarntooutlook/tests/reminder_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::BackgroundProcess;

bool poll_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(50ms))
    if (done()) return true;
  return done();
}

class ReminderProgramTest : public testing::Test {
 protected:
  ReminderProgramTest() {
    // xdotool, run from here, talks to the test's server and no other.
    ::setenv("DISPLAY", display_.name().c_str(), 1);
    fs::create_directories(product_ / "tmp");
    fs::create_directories(runtime_ / "run");
    ::chmod((runtime_ / "run").c_str(), 0700);
    testsupport::write_file(product_ / "tmp/reminder", reminder_test::request_file("0"));
  }

  // The tax product's window, until end_product().
  void show_product() {
    product_window_ =
        std::make_unique<BackgroundProcess>(std::vector<std::string>{TITLED_WINDOWS, "plain"},
                                            std::vector<std::string>{"DISPLAY=" + display_.name()});
    ASSERT_EQ(product_window_->read_line(), "ready");
  }
  void end_product() {
    product_window_->close_input();
    ASSERT_EQ(product_window_->read_line(), "gone");
  }

  std::unique_ptr<BackgroundProcess> start_program() {
    testsupport::ScopedCurrentDir in_product(product_.path());
    return std::make_unique<BackgroundProcess>(
        std::vector<std::string>{TW_BIN_DIR "/TarnToOutlook"},
        std::vector<std::string>{"DISPLAY=" + display_.name(), "QT_QPA_PLATFORM",
                                 "XDG_RUNTIME_DIR=" + (runtime_ / "run").string()});
  }

  // The program's visible windows: the dialog, and a message box over it.
  std::vector<std::string> reminder_windows() {
    const auto found = testsupport::run_process(
        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Tarnwell Reminder v1\\.1$"});
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    EXPECT_EQ(testsupport::run_process(args).exit_code, 0) << args[1];
  }

  testsupport::XvfbDisplay display_;
  testsupport::ScratchDir product_;
  testsupport::ScratchDir runtime_;
  std::unique_ptr<BackgroundProcess> product_window_;
};

TEST_F(ReminderProgramTest, StaysWhileTheProductWindowExistsAndEndsSoonAfterIt) {
  show_product();
  auto program = start_program();
  ASSERT_TRUE(poll_until([&] { return reminder_windows().size() == 1; }, 30s));
  // Two ticks of the watch at least.
  EXPECT_FALSE(program->wait_for(6000)) << "closed while the product was there";
  end_product();
  EXPECT_EQ(program->wait_for(4000), 0) << "still running 4 s after the product went";
}

TEST_F(ReminderProgramTest, WithoutTheProductWindowItEndsAtTheFirstTick) {
  const auto started = std::chrono::steady_clock::now();
  auto program = start_program();
  EXPECT_EQ(program->wait_for(30000), 0);
  // Not before the first tick (a coarse timer may come up to 5 % early).
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(ReminderProgramTest, ASubjectTypedAndReturnTwiceDropsTheRecord) {
  show_product();
  auto program = start_program();
  ASSERT_TRUE(poll_until([&] { return reminder_windows().size() == 1; }, 30s));
  xdotool({"windowfocus", "--sync", reminder_windows().front()});
  xdotool({"type", "--delay", "20", "Call client"});
  xdotool({"key", "Return"});
  // Create Reminder has written the record; its message box is up.
  ASSERT_TRUE(poll_until([&] { return reminder_windows().size() == 2; }, 30s));
  const std::string record = testsupport::read_text(product_ / "tmp/twreminder");
  EXPECT_EQ(record.substr(0, 1), "~");
  EXPECT_NE(record.find(" EVENT\nCall client\n"), std::string::npos) << record;
  xdotool({"key", "Return"});
  EXPECT_EQ(program->wait_for(30000), 0);
}

}  // namespace
