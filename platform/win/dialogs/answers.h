// The answer file of the scripted dialog provider: one answer a line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace twwin::dialogs {

enum class AnswerKind { kPrint, kOpen, kSave, kColor };

const char* answer_kind_name(AnswerKind kind);

struct Answer {
  AnswerKind kind = AnswerKind::kPrint;
  int line = 0;  // 1-based line in the file
  bool cancel = false;
  // print
  std::string printer;    // empty: keep the dialog's selection
  short orientation = 0;  // 0 keep, 1 portrait, 2 landscape
  // open, save: one path, or a folder followed by names (open only)
  std::vector<std::string> paths;
  // color
  COLORREF color = 0;  // 0x00BBGGRR
  std::array<std::optional<COLORREF>, 16> custom;
};

// Parses a whole file. On a malformed line returns false with "line N: why"
// in `error` and leaves `out` unchanged.
bool parse_answers(std::string_view text, std::vector<Answer>* out, std::string* error);

}  // namespace twwin::dialogs
