#include "dialogs/prompter.h"

namespace dialogs {

void Messages::tell(std::string_view text) {
  prompter_.show({caption_, text, PromptButtons::ok, PromptIcon::none, to_foreground_});
}

bool Messages::confirm(std::string_view text) {
  return prompter_.show({caption_, text, PromptButtons::yes_no, PromptIcon::stop,
                         to_foreground_}) == PromptAnswer::yes;
}

}  // namespace dialogs
