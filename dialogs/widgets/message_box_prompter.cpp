#include "dialogs/widgets/message_box_prompter.h"

#include <QMessageBox>

#include "dialogs/widgets/qt_text.h"

namespace dialogs {

PromptAnswer MessageBoxPrompter::show(const Prompt& prompt) {
  QMessageBox box(parent_);
  box.setWindowTitle(qt_text(prompt.caption));
  box.setText(qt_text(prompt.text));
  box.setIcon(prompt.icon == PromptIcon::stop ? QMessageBox::Critical : QMessageBox::NoIcon);
  if (prompt.buttons == PromptButtons::yes_no) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  if (prompt.to_foreground) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
  }
  const int chosen = box.exec();
  if (prompt.buttons == PromptButtons::ok) return PromptAnswer::ok;
  return chosen == QMessageBox::Yes ? PromptAnswer::yes : PromptAnswer::no;
}

}  // namespace dialogs
