#include "dialogs/widgets/message_box_prompter.h"

#include <QMessageBox>
#include <QString>

namespace dialogs {
namespace {

QString to_qt(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PromptAnswer MessageBoxPrompter::show(const Prompt& prompt) {
  QMessageBox box(parent_);
  box.setWindowTitle(to_qt(prompt.caption));
  box.setText(to_qt(prompt.text));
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
