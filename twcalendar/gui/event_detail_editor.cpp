#include "twcalendar/gui/event_detail_editor.h"

#include <QApplication>
#include <QDialog>

#include "twcalendar/gui/event_detail_dialog.h"
#include "twcalendar/model/due_check.h"
#include "twcalendar/model/texts.h"

namespace twcal {

CEventDetailEditor::CEventDetailEditor(dialogs::Prompter& prompter, Clock clock)
    : messages_(prompter, std::string(kAppName)), clock_(std::move(clock)) {}

void CEventDetailEditor::bind(CEventStore& store, QDialog& main, std::function<void()> applied) {
  store_ = &store;
  main_ = &main;
  applied_ = std::move(applied);
  ended_ = false;
  // The program ends with the main window: dialogs still open are closed
  // and their modal loops left without applying anything. (Before the main
  // loop runs, from a pop-up at start-up, quitting the application would not
  // end them.)
  QObject::connect(&main, &QDialog::finished, &main, [this] {
    ended_ = true;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<CEventDetailDlg*>(window)) dialog->reject();
  });
}

CEventDetailDlg* CEventDetailEditor::find_open(const std::string& record, const DateTime& now) {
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
  if (!live()) return std::nullopt;
  QPointer<CEventDetailDlg> dialog =
      new CEventDetailDlg(record, existing, reminder_mode, clock_, messages_, main_);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->exec();
  // The main window (and with it this dialog) may be gone, or the program
  // ending, by the time the modal loop returns.
  if (!dialog) return std::nullopt;
  std::optional<EditResult> result = dialog->edit_result();
  delete dialog.data();
  if (!live()) return std::nullopt;
  return result;
}

std::optional<EditResult> CEventDetailEditor::open_new(const std::string& record) {
  return run(record, false, false);
}

void CEventDetailEditor::open_event(const std::string& record, bool reminder_mode) {
  if (!live()) return;
  if (CEventDetailDlg* open = find_open(record, clock_())) {
    open->show();
    open->raise();
    open->activateWindow();
    QApplication::alert(open);
    return;
  }
  const std::optional<EditResult> result = run(record, true, reminder_mode);
  if (!result || !live()) return;
  EditOutcome outcome;
  {
    StoreGuard guard(store_->lock());
    outcome = store_->apply_edit(*result);
  }
  if (!outcome.message.empty()) messages_.tell(outcome.message);
  if (applied_ && live()) applied_();
}

void CEventDetailEditor::due_check() {
  if (live()) run_due_check(*store_, *this, clock_());
}

}  // namespace twcal
