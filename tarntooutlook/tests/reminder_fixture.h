// One run of the reminder dialog without its widgets: a product directory
// with a request file, the recording Outlook, a scripted prompter and a window
// that notes how it was closed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/testing/scripted_prompter.h"
#include "platform/window_titles.h"
#include "tarntooutlook/automation/outlook_client.h"
#include "tarntooutlook/automation/testing/recording_outlook.h"
#include "tarntooutlook/core/reminder_flow.h"
#include "tests/support/scratch_dir.h"

namespace reminder_test {

// Records each close as "end ok", "end cancel" or "hide", so tests can compare the whole sequence
// of closes.
class NotedWindow : public t2o::DialogWindow {
 public:
  void end(t2o::DialogResult result) override {
    events.push_back(result == t2o::DialogResult::kOk ? "end ok" : "end cancel");
  }
  void hide() override { events.push_back("hide"); }
  std::vector<std::string> events;
};

// Returns the same list on every call; nullopt stands for a list that could not be obtained.
class FixedLister : public platform::WindowTitleLister {
 public:
  explicit FixedLister(std::optional<std::vector<std::string>> titles)
      : titles_(std::move(titles)) {}
  std::optional<std::vector<std::string>> top_level_titles() override { return titles_; }

 private:
  std::optional<std::vector<std::string>> titles_;
};

// Nine request lines after the selector.
inline std::string request_file(std::string_view selector) {
  // After the selector come the eight client fields in the order they are split: name, street,
  // city, state, zip, email, home phone and business phone.
  return std::string(selector) +
         "\nJo Doe\n1 Main St\nSpringfield\nIL\n62701\njo@example.com\n555-0100\n555-0199\n";
}

// Members are built in declaration order: closer needs window, and client needs registry, prompter
// and closer. The flow is made last, in the constructor body, once all of them exist.
struct ReminderRun {
  enum class Outlook { kPresent, kAbsent };

  // No request: the file is missing.
  explicit ReminderRun(std::optional<std::string> request, Outlook outlook = Outlook::kPresent) {
    // The request file and the drop file both live in tmp/ under the scratch directory.
    std::filesystem::create_directories(dir / "tmp");
    if (request) testsupport::write_file(request_path(), *request);
    // With kAbsent the recorder is never installed in the registry.
    if (outlook == Outlook::kPresent) recorder.install(registry);
    // The clock lambda reads now on each call, so a test can change now after construction.
    flow = std::make_unique<t2o::ReminderFlow>(
        t2o::ReminderServices{[this] { return now; }, prompter, t2o::drop_file_writer(drop_file()),
                              client, closer, request_path()});
  }

  std::filesystem::path drop_file() const { return dir / "tmp/twreminder"; }
  std::filesystem::path request_path() const { return dir / "tmp/reminder"; }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : prompter.shown) texts.push_back(shown.text);
    return texts;
  }

  testsupport::ScratchDir dir;
  // form.due starts equal to this moment.
  t2o::Moment now{2006, 4, 15, 10, 30, 15};
  t2o::automation::Registry registry;
  t2o::automation::RecordingOutlook recorder;
  dialogs::ScriptedPrompter prompter;
  NotedWindow window;
  t2o::DialogCloser closer{window};
  // Any failure the client reports closes the dialog with cancel through the same closer the flow
  // uses.
  t2o::automation::OutlookClient client{registry, prompter,
                                        [this] { closer.close(t2o::DialogResult::kCancel); }};
  std::unique_ptr<t2o::ReminderFlow> flow;
};

}  // namespace reminder_test
