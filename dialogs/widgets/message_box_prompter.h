// The prompter of the windowed programs: a modal QMessageBox.
#pragma once

#include "dialogs/prompter.h"

class QWidget;

namespace dialogs {

class MessageBoxPrompter : public Prompter {
 public:
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  PromptAnswer show(const Prompt& prompt) override;

 private:
  QWidget* parent_;
};

}  // namespace dialogs
