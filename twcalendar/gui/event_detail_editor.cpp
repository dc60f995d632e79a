/*
 * Fills the EventEditor interface with modal CEventDetailDlg windows and applies their results to
 * the event store. run opens a dialog over the active window, waits in exec and returns its
 * result, unless the dialog vanished or end was called meanwhile. end sets ended_, which is
 * checked before and after every modal wait. open_event first looks for a dialog already open on
 * the same record and raises it instead of opening a second. Results go to the store under its
 * lock, and applied is emitted afterwards.
 */
#include "twcalendar/gui/event_detail_editor.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "twcalendar/gui/event_detail_dialog.h"
#include "twcalendar/model/due_check.h"
#include "twcalendar/model/texts.h"

namespace twcal {

CEventDetailEditor::CEventDetailEditor(dialogs::Prompter& prompter, Clock clock, CEventStore& store)
    : messages_(prompter, std::string(kAppName)), clock_(std::move(clock)), store_(store) {}

void CEventDetailEditor::end() {
  // Set before the dialogs are rejected, so each run whose exec returns here yields nothing.
  ended_ = true;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<CEventDetailDlg*>(window)) dialog->reject();
}

CEventDetailDlg* CEventDetailEditor::find_open(const std::string& record, const DateTime& now) {
  // Both the caption, built for the current time, and the held record must match.
  const QString caption = QString::fromLocal8Bit(record_caption(record, now).c_str());
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<CEventDetailDlg*>(window);
    if (dialog && dialog->isVisible() && dialog->windowTitle() == caption &&
        dialog->record() == record)
      return dialog;
  }
  return nullptr;
}

std::optional<EditResult> CEventDetailEditor::run(const std::string& record, bool existing,
                                                  bool reminder_mode) {
  if (ended_) return std::nullopt;
  QPointer<CEventDetailDlg> dialog = new CEventDetailDlg(record, existing, reminder_mode, clock_,
                                                         messages_, QApplication::activeWindow());
  // Closing must not delete the dialog, because its result is read after exec; run deletes it
  // itself.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->exec();
  // The window it opened over (and with it this dialog) may be gone, or the
  // program ending, by the time the modal loop returns.
  if (!dialog) return std::nullopt;
  std::optional<EditResult> result = dialog->edit_result();
  delete dialog.data();
  if (ended_) return std::nullopt;
  return result;
}

std::optional<EditResult> CEventDetailEditor::open_new(const std::string& record) {
  return run(record, false, false);
}

void CEventDetailEditor::open_event(const std::string& record, bool reminder_mode) {
  if (ended_) return;
  if (CEventDetailDlg* open = find_open(record, clock_())) {
    open->show();
    open->raise();
    open->activateWindow();
    QApplication::alert(open);
    return;
  }
  const std::optional<EditResult> result = run(record, true, reminder_mode);
  if (!result || ended_) return;
  EditOutcome outcome;
  {
    // The lock is held only while apply_edit runs, and is released before any message box or the
    // applied signal.
    StoreGuard guard(store_.lock());
    outcome = store_.apply_edit(*result);
  }
  if (!outcome.message.empty()) messages_.tell(outcome.message);
  if (!ended_) emit applied();
}

void CEventDetailEditor::due_check() {
  // After end, due checks do nothing.
  if (!ended_) run_due_check(store_, *this, clock_());
}

}  // namespace twcal
