// The event-editor seam of the main window filled with real event detail
// dialogs, and the reminder watcher's due check that opens them as pop-ups.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "dialogs/prompter.h"
#include "twcalendar/model/event_editor.h"
#include "twcalendar/store/event_store.h"

namespace twcal {

class CEventDetailDlg;

class CEventDetailEditor : public QObject, public EventEditor {
  Q_OBJECT

 public:
  // Results are applied to `store`, which outlives the editor. Dialogs open
  // over the window that is active at the time.
  CEventDetailEditor(dialogs::Prompter& prompter, Clock clock, CEventStore& store);

  std::optional<EditResult> open_new(const std::string& record) override;
  // Raises the open dialog on `record` if there is one; otherwise runs a
  // modal one and applies its result to the store.
  void open_event(const std::string& record, bool reminder_mode) override;
  // The periodic due check: opens every due reminder.
  void due_check();

  // The open dialog on `record`, found by its caption and the record it holds.
  static CEventDetailDlg* find_open(const std::string& record, const DateTime& now);

 public slots:
  // The program is ending with its main window: dialogs still open are
  // closed and their modal loops left without applying anything, and no
  // dialog opens any more. (Quitting the application alone would not end
  // modal loops started before the main loop ran.)
  void end();

 signals:
  // After each result applied to the store, for the window to redraw and to
  // report trouble with the year files as it does for its own edits.
  void applied();

 private:
  std::optional<EditResult> run(const std::string& record, bool existing, bool reminder_mode);

  dialogs::Messages messages_;
  Clock clock_;
  CEventStore& store_;
  bool ended_ = false;
};

}  // namespace twcal
