// A prompter for tests: answers from a script and records every prompt.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/prompter.h"

namespace dialogs {

struct RecordedPrompt {
  std::string caption;
  std::string text;
  PromptButtons buttons;
  PromptIcon icon;
  bool to_foreground;
};

class ScriptedPrompter : public Prompter {
 public:
  PromptAnswer show(const Prompt& prompt) override {
    shown.push_back({std::string(prompt.caption), std::string(prompt.text), prompt.buttons,
                     prompt.icon, prompt.to_foreground});
    if (while_shown) while_shown();
    if (prompt.buttons == PromptButtons::kOk) return PromptAnswer::kOk;
    if (answers.empty()) return PromptAnswer::kNo;
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<PromptAnswer> answers;   // for Yes/No questions, in order; then No
  std::vector<RecordedPrompt> shown;  // every prompt, in order
  std::function<void()> while_shown;  // runs as if the user waited (timers and all)
};

}  // namespace dialogs
