// The script language of `tarnhost --script`: one statement a line, blocks
// in braces. Parsing finds every syntax error before anything runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host::script {

// Blocks nest at most this deep, in the parser and when the script runs.
inline constexpr std::size_t kMaxNesting = 256;

// A piece of a word: literal bytes or a variable reference expanded when
// the statement runs.
struct Part {
  bool variable = false;
  std::string text;                          // the bytes, or the variable's name
  std::optional<std::size_t> start, length;  // ${NAME:START:LENGTH}
  std::string filter;                        // "file" or "line"
};

struct Word {
  std::vector<Part> parts;
  bool quoted = false;
  // The word's bytes when it has no variable in it.
  std::optional<std::string> literal() const;
};

enum class Kind {
  kLoad,
  kSet,
  kCall,
  kLoop,
  kFor,
  kIf,
  kBreak,
  kLeave,
  kExit,
  kPrint,
  kMove,
  // Host windows and input.
  kWindow,
  kFont,
  kControl,
  kDescribe,
  kRender,
  kClick,
  kHover,
  kType,
  kClose,
  kFault,
};

struct Statement {
  Kind kind = Kind::kCall;
  int line = 0;
  std::string name;         // subroutine, variable of set/for, operator of if
  std::vector<Word> words;  // the arguments after the keyword or subroutine
  bool has_block = false;
  std::vector<Statement> body;
  std::vector<Statement> else_body;
};

struct Script {
  std::string file;
  std::vector<Statement> statements;
};

// "FILE:LINE: message" on a syntax error. `steps`, when given, counts the
// parser's work: one for each line and one for each check of where a
// statement stands, so that a test sees it stay linear in the lines.
std::variant<Script, std::string> parse(const std::string& file, const std::string& text,
                                        std::size_t* steps = nullptr);

// The words of one line, for the parser and its fuzz target; an error
// message on a bad quote or expansion.
std::variant<std::vector<Word>, std::string> split_words(const std::string& line);

}  // namespace host::script
