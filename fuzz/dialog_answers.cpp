// The whole input is an answer file of the scripted dialogs. Whatever it
// holds, parsing either fails naming a line or gives answers that make sense;
// an accepted file shaped into file results never breaks the result's form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/dialogs/answers.h"
#include "platform/win/dialogs/file_result.h"

namespace {
void require(bool holds) {
  if (!holds) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<twwin::dialogs::Answer> answers;
  std::string error;
  if (!twwin::dialogs::parse_answers(text, &answers, &error)) {
    require(error.rfind("line ", 0) == 0 && answers.empty());
    return 0;
  }
  int last_line = 0;
  for (const auto& a : answers) {
    require(a.line > last_line);
    last_line = a.line;
    require(a.color <= 0xFFFFFF && a.orientation >= 0 && a.orientation <= 2);
    if (a.cancel || (a.kind != twwin::dialogs::AnswerKind::kOpen &&
                     a.kind != twwin::dialogs::AnswerKind::kSave)) {
      continue;
    }
    require(!a.paths.empty());
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < a.paths.size(); ++i) paths.push_back("/d/" + a.paths[i]);
    if (paths.empty()) paths.push_back(a.paths[0]);
    twwin::dialogs::FileResult r;
    const bool multi = a.paths.size() > 1;
    if (twwin::dialogs::shape_file_result(paths, multi, &r)) {
      require(!r.bytes.empty() && r.bytes.back() == '\0');
      require(r.file_offset <= r.bytes.size() && r.extension_offset <= r.bytes.size());
      if (multi) require(r.bytes.size() >= 2 && r.bytes[r.bytes.size() - 2] == '\0');
    }
  }
  return 0;
}
