// The message boxes of the dialog programs, without a toolkit: the program
// hands a prompter to whatever must tell or ask the user something, and tests
// hand a scripted one that answers and records.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace dialogs {

enum class PromptButtons { kOk, kYesNo };
enum class PromptIcon { kNone, kStop };
enum class PromptAnswer { kOk, kYes, kNo };

struct Prompt {
  std::string_view caption;  // the application's name
  std::string_view text;
  PromptButtons buttons = PromptButtons::kOk;
  PromptIcon icon = PromptIcon::kNone;
  // The reminder program may be behind the tax product when it asks.
  bool to_foreground = false;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows the prompt modally and returns the button the user chose.
  virtual PromptAnswer show(const Prompt& prompt) = 0;
};

// The two kinds of message the programs show, under one caption.
class Messages {
 public:
  Messages(Prompter& prompter, std::string caption, bool to_foreground = false)
      : prompter_(prompter), caption_(std::move(caption)), to_foreground_(to_foreground) {}

  // A message with an OK button.
  void tell(std::string_view text);
  // A Yes/No question with the stop icon; true for Yes.
  bool confirm(std::string_view text);

  const std::string& caption() const { return caption_; }

 private:
  Prompter& prompter_;
  std::string caption_;
  bool to_foreground_;
};

}  // namespace dialogs
