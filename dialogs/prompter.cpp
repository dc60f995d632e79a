/*
 * Builds a Prompt for each kind of message from the stored caption and foreground flag; confirm is
 * true only when the prompter answers Yes.
 */
#include "dialogs/prompter.h"

namespace dialogs {

void Messages::tell(std::string_view text) {
  prompter_.show({caption_, text, PromptButtons::kOk, PromptIcon::kNone, to_foreground_});
}

bool Messages::confirm(std::string_view text) {
  return prompter_.show({caption_, text, PromptButtons::kYesNo, PromptIcon::kStop,
                         to_foreground_}) == PromptAnswer::kYes;
}

}  // namespace dialogs
