// The event-editor seam of the main window filled with real event detail
// dialogs, and the reminder watcher's due check that opens them as pop-ups.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/prompter.h"
#include "twcalendar/model/event_editor.h"
#include "twcalendar/store/event_store.h"

namespace twcal {

class CEventDetailDlg;

class CEventDetailEditor : public EventEditor {
 public:
  CEventDetailEditor(dialogs::Prompter& prompter, Clock clock);

  // The main window and its store, once the store exists. Dialogs open over
  // `main`; once it has finished or is gone nothing opens and no result is
  // applied any more. `applied` runs after each result applied to the store,
  // for the window to report trouble with the year files as it does for its
  // own edits.
  void bind(CEventStore& store, QDialog& main, std::function<void()> applied = {});

  std::optional<EditResult> open_new(const std::string& record) override;
  // Raises the open dialog on `record` if there is one; otherwise runs a
  // modal one and applies its result to the store.
  void open_event(const std::string& record, bool reminder_mode) override;
  // Timer 1: opens every due reminder.
  void due_check();

  // The open dialog on `record`, found by its caption and the record it holds.
  static CEventDetailDlg* find_open(const std::string& record, const DateTime& now);

 private:
  bool live() const { return main_ && !ended_; }
  std::optional<EditResult> run(const std::string& record, bool existing, bool reminder_mode);

  dialogs::Messages messages_;
  Clock clock_;
  CEventStore* store_ = nullptr;
  QPointer<QDialog> main_;
  std::function<void()> applied_;
  bool ended_ = false;
};

}  // namespace twcal
