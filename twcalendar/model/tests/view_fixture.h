// A calendar view over a real event store in a scratch product directory,
// with a scripted prompter and an editor that records what it was opened on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/testing/scripted_prompter.h"
#include "twcalendar/model/calendar_view.h"
#include "twcalendar/tests/store_fixture.h"

namespace viewtest {

struct RecordingEditor : twcal::EventEditor {
  std::optional<twcal::EditResult> open_new(const std::string& record) override {
    opened_new.push_back(record);
    return new_result;
  }
  void open_event(const std::string& record, bool reminder_mode) override {
    opened.push_back(record);
    EXPECT_FALSE(reminder_mode);
    if (on_open) on_open(record);
  }
  std::vector<std::string> opened_new, opened;
  std::optional<twcal::EditResult> new_result;
  std::function<void(const std::string&)> on_open;
};

// An edit result that saves `record` (no "~") under a new subject in place.
inline twcal::EditResult rename(const std::string& record, const std::string& subject) {
  std::string renamed = record;
  const auto first = renamed.find('\n'), second = renamed.find('\n', first + 1);
  renamed.replace(first + 1, second - first - 1, subject);
  twcal::EditResult edit;
  edit.save_requested = edit.existing_record = true;
  edit.lead_time = twcal::lead_minutes(record);
  edit.old_record = "~" + record;
  edit.new_record = "~" + renamed;
  edit.old_twin = storetest::dialog_twin(record);
  edit.new_twin = storetest::dialog_twin(renamed);
  return edit;
}

}  // namespace viewtest
