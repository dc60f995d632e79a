/*
 * Shows a Prompt as a modal QMessageBox over the given parent and maps the clicked button back to
 * a PromptAnswer. Caption and text go from locale bytes to QString through qt_text.
 */
#include "dialogs/widgets/message_box_prompter.h"

#include <QMessageBox>

#include "dialogs/widgets/qt_text.h"

namespace dialogs {

PromptAnswer MessageBoxPrompter::show(const Prompt& prompt) {
  QMessageBox box(parent_);
  box.setWindowTitle(qt_text(prompt.caption));
  box.setText(qt_text(prompt.text));
  box.setIcon(prompt.icon == PromptIcon::kStop ? QMessageBox::Critical : QMessageBox::NoIcon);
  if (prompt.buttons == PromptButtons::kYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // Showing the box before exec lets raise and activateWindow act on a visible window.
  if (prompt.to_foreground) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
  }
  const int chosen = box.exec();
  // An Ok prompt always answers kOk; for Yes/No, anything but Yes, such as closing the box,
  // answers kNo.
  if (prompt.buttons == PromptButtons::kOk) return PromptAnswer::kOk;
  return chosen == QMessageBox::Yes ? PromptAnswer::kYes : PromptAnswer::kNo;
}

}  // namespace dialogs
