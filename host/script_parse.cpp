/*
 * Turns script text into a tree of statements. parse cuts the text into lines, split_words breaks
 * each line into words made of literal and variable parts, and Parser::line checks each statement
 * and files it under the innermost open block. Parser keeps a stack of open blocks, and each entry
 * records whether a call block or a loop surrounds it, so a placement check needs only the top of
 * the stack. The first error stops parsing and comes back as "FILE:LINE: message"; finish fails
 * while any block is still open.
 */
#include "host/script_parse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace host::script {
namespace {

// The cast to unsigned char keeps bytes above 0x7F a valid argument to isalnum.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns -1 for a non-hex character, which the caller treats as an error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// With at most 9 digits the value stays below 10^9, so n cannot overflow; empty text, a sign or
// any other non-digit gives nullopt, so "${v::3}" fails on its empty start.
std::optional<std::size_t> parse_size(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

// Extends the last part when it is literal and starts a new one after a variable, so "ab$x" ends
// up as a literal "ab" part followed by the variable x.
void add_literal(Word& w, char c) {
  if (w.parts.empty() || w.parts.back().variable) w.parts.push_back({});
  w.parts.back().text += c;
}

// Reads a variable reference after '$' at line[i]; false when '$' is just
// a '$'. Moves i past what it read.
std::optional<std::string> read_variable(const std::string& line, std::size_t& i, Word& w,
                                         bool& was_variable) {
  // On nullopt with was_variable false, i is left on the '$', and the caller then adds the '$' as
  // a literal byte.
  was_variable = false;
  if (i + 1 < line.size() && is_name_char(line[i + 1])) {
    Part p;
    p.variable = true;
    ++i;
    while (i < line.size() && is_name_char(line[i])) p.text += line[i++];
    w.parts.push_back(std::move(p));
    was_variable = true;
    return std::nullopt;
  }
  // A '$' followed by neither a name character nor '{' is plain text.
  if (i + 1 >= line.size() || line[i + 1] != '{') return std::nullopt;
  // The reference ends at the first '}' after "${", so a '}' cannot appear inside a filter or
  // range.
  const std::size_t close = line.find('}', i + 2);
  if (close == std::string::npos) return std::string("unclosed ${");
  const std::string inner = line.substr(i + 2, close - i - 2);
  Part p;
  p.variable = true;
  std::size_t k = 0;
  while (k < inner.size() && is_name_char(inner[k])) p.text += inner[k++];
  if (p.text.empty()) return "no variable name in ${" + inner + "}";
  if (k < inner.size() && inner[k] == '|') {
    p.filter = inner.substr(k + 1);
    if (p.filter != "file" && p.filter != "line") return "unknown filter |" + p.filter;
  } else if (k < inner.size() && inner[k] == ':') {
    const std::string rest = inner.substr(k + 1);
    const std::size_t colon = rest.find(':');
    p.start = parse_size(rest.substr(0, colon));
    if (!p.start) return "bad start in ${" + inner + "}";
    if (colon != std::string::npos) {
      p.length = parse_size(rest.substr(colon + 1));
      if (!p.length) return "bad length in ${" + inner + "}";
    }
  } else if (k != inner.size()) {
    return "bad variable reference ${" + inner + "}";
  }
  w.parts.push_back(std::move(p));
  // Leaves i just past the closing '}'.
  i = close + 1;
  was_variable = true;
  return std::nullopt;
}

}  // namespace

// Any variable part makes the word non-literal; a word whose parts are all empty yields "".
std::optional<std::string> Word::literal() const {
  std::string s;
  for (const auto& p : parts) {
    if (p.variable) return std::nullopt;
    s += p.text;
  }
  return s;
}

// Spaces, tabs and CR separate words outside quotes. A '#' outside quotes ends the line even
// inside a word, so `a#b` gives the single word "a". Quoted and unquoted pieces join into one
// word: ab"c d" is one word with quoted set.
std::variant<std::vector<Word>, std::string> split_words(const std::string& line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    Word w;
    // Set as soon as any byte of the word is consumed, so that "" also counts as a word.
    bool started = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           line[i] != '#') {
      started = true;
      if (line[i] == '"') {
        w.quoted = true;
        ++i;
        // An empty quoted word is still a word.
        if (w.parts.empty()) w.parts.push_back({});
        for (;;) {
          if (i >= line.size()) return std::string("unterminated quote");
          const char c = line[i];
          if (c == '"') {
            ++i;
            break;
          }
          if (c == '\\') {
            // A backslash as the last byte of the line leaves the quote open.
            if (i + 1 >= line.size()) return std::string("unterminated quote");
            const char e = line[i + 1];
            i += 2;
            switch (e) {
              case '"':
              case '\\':
              case '$':
                add_literal(w, e);
                break;
              case 'n':
                add_literal(w, '\n');
                break;
              case 'r':
                add_literal(w, '\r');
                break;
              case 't':
                add_literal(w, '\t');
                break;
              // Takes exactly two hex digits after \x; for example \x7e gives 7*16+14 = 126.
              case 'x': {
                const int hi = i < line.size() ? hex_value(line[i]) : -1;
                const int lo = i + 1 < line.size() ? hex_value(line[i + 1]) : -1;
                if (hi < 0 || lo < 0) return std::string("\\x needs two hex digits");
                add_literal(w, static_cast<char>(hi * 16 + lo));
                i += 2;
                break;
              }
              default:
                return std::string("unknown escape \\") + e;
            }
            continue;
          }
          // An escaped \$ was already added as a literal above and is never expanded; a bare '$'
          // here is expanded or, if it starts no reference, added literally.
          if (c == '$') {
            bool variable = false;
            if (auto error = read_variable(line, i, w, variable)) return *error;
            if (variable) continue;
          }
          add_literal(w, c);
          ++i;
        }
        // The word goes on after the closing quote until whitespace or '#'.
        continue;
      }
      if (line[i] == '$') {
        bool variable = false;
        if (auto error = read_variable(line, i, w, variable)) return *error;
        if (variable) continue;
      }
      add_literal(w, line[i++]);
    }
    if (started) words.push_back(std::move(w));
  }
  return words;
}

namespace {

// Call options that take the following word as their value; kSwitchOptions take none.
const std::set<std::string> kValueOptions = {
    "--value",         "--value-file",      "--int",          "--arg-int",    "--stream-file",
    "--buffer-file",   "--buffer-capacity", "--further",      "--out",        "--text",
    "--text-capacity", "--second",          "--list",         "--list-dir",   "--window",
    "--buffer-out",    "--value-out",       "--value-append", "--host-window"};
const std::set<std::string> kSwitchOptions = {"--no-text", "--no-stream-block"};

// A quoted word or one with a variable never matches, so "{" in quotes or $x cannot act as a brace
// or keyword.
bool is_word(const Word& w, const char* text) {
  const auto l = w.literal();
  return !w.quoted && l && *l == text;
}

struct Open {
  Statement* statement;
  bool in_else;
  // in_call is inherited from the enclosing block, so it stays true all the way down inside a call
  // block.
  bool in_call;  // this block or one around it is a call block
  bool in_loop;  // a loop between this block and the nearest call block around it
};

class Parser {
 public:
  Parser(const std::string& file, std::size_t* steps) : steps_(steps) { script_.file = file; }

  std::optional<std::string> line(int number, std::vector<Word> words) {
    number_ = number;
    if (words.empty()) return std::nullopt;
    // A line starting with } is handled entirely by close.
    if (is_word(words[0], "}")) return close(words);
    const bool opens = is_word(words.back(), "{");
    if (opens) words.pop_back();
    if (words.empty()) return error("a block needs a statement before {");

    Statement st;
    st.line = number;
    const auto head = words[0].literal();
    if (!head || words[0].quoted) return error("a statement starts with a plain word");
    // Refuses to open a block once the stack already holds kMaxNesting entries.
    if (opens && open_.size() == kMaxNesting) return error("blocks nested too deeply");
    std::vector<Word> args(words.begin() + 1, words.end());
    // min_args and max_args bound the words after the keyword, with 1 << 20 as an effectively open
    // limit; block says whether the statement must open a block or must not.
    static const struct {
      const char* word;
      Kind kind;
      int min_args, max_args;
      bool block;
    } kKeywords[] = {
        {"load", Kind::kLoad, 1, 1, false},
        {"set", Kind::kSet, 2, 2, false},
        {"loop", Kind::kLoop, 1, 1, true},
        {"for", Kind::kFor, 3, 3, true},
        {"if", Kind::kIf, 3, 3, true},
        {"break", Kind::kBreak, 0, 0, false},
        {"leave", Kind::kLeave, 0, 1, false},
        {"exit", Kind::kExit, 0, 1, false},
        {"print", Kind::kPrint, 0, 1 << 20, false},
        {"move", Kind::kMove, 2, 2, false},
        {"window", Kind::kWindow, 1, 1 << 20, false},
        {"font", Kind::kFont, 2, 2, false},
        {"control", Kind::kControl, 2, 1 << 20, false},
        {"describe", Kind::kDescribe, 0, 1, false},
        {"render", Kind::kRender, 1, 2, false},
        {"click", Kind::kClick, 2, 2, false},
        {"hover", Kind::kHover, 2, 2, false},
        {"type", Kind::kType, 1, 1, false},
        {"close", Kind::kClose, 1, 1, false},
        {"fault", Kind::kFault, 2, 3, false},
    };
    bool keyword = false;
    // Keyword words are distinct, so at most one entry matches; there is no break, but any count
    // or block mismatch returns at once.
    for (const auto& k : kKeywords) {
      if (*head != k.word) continue;
      keyword = true;
      st.kind = k.kind;
      if (static_cast<int>(args.size()) < k.min_args || static_cast<int>(args.size()) > k.max_args)
        return error(std::string(k.word) + ": wrong number of words");
      if (k.block != opens)
        return error(std::string(k.word) + (k.block ? " needs a block" : " takes no block"));
    }
    if (!keyword) {
      st.kind = Kind::kCall;
      st.name = *head;
      // Catches heads such as "else", "-x" or a lone "{", which can arrive from "{ {".
      if (head->empty() || (*head)[0] == '-' || *head == "{" || *head == "}" || *head == "else")
        return error("expected a statement, found '" + *head + "'");
      if (auto e = check_call_options(args)) return e;
      st.has_block = opens;
    } else {
      st.has_block = opens;
    }
    if (auto e = check_placement(st, args)) return e;
    st.words = std::move(args);
    // Recorded so that a later load is rejected.
    if (st.kind == Kind::kCall) saw_call_ = true;
    auto& target = current();
    target.push_back(std::move(st));
    if (opens) {
      const Kind k = target.back().kind;
      const bool loop = k == Kind::kLoop || k == Kind::kFor;
      const bool outer_call = !open_.empty() && open_.back().in_call;
      const bool outer_loop = !open_.empty() && open_.back().in_loop;
      // A call block clears in_loop for its body, so in `loop 3 { foo { break } }` the break is
      // rejected; every other block keeps the surrounding in_loop.
      open_.push_back({&target.back(), false, k == Kind::kCall || outer_call,
                       loop || (k != Kind::kCall && outer_loop)});
    }
    return std::nullopt;
  }

  // The error names the line of the innermost block that is still open.
  std::variant<Script, std::string> finish() {
    if (!open_.empty())
      return script_.file + ":" + std::to_string(open_.back().statement->line) +
             ": block not closed";
    return std::move(script_);
  }

  std::string error(const std::string& message) const {
    return script_.file + ":" + std::to_string(number_) + ": " + message;
  }

 private:
  // A pointer in open_ stays valid because, while its entry is on the stack, new statements go
  // into that statement's body or else_body and never into the vector that holds it.
  std::vector<Statement>& current() {
    if (open_.empty()) return script_.statements;
    return open_.back().in_else ? open_.back().statement->else_body : open_.back().statement->body;
  }

  // A lone "}" pops the block. "} else {" switches the same entry to its else body, and only an if
  // that is not yet in its else part accepts it.
  std::optional<std::string> close(const std::vector<Word>& words) {
    if (open_.empty()) return error("} without an open block");
    if (words.size() == 1) {
      open_.pop_back();
      return std::nullopt;
    }
    if (words.size() == 3 && is_word(words[1], "else") && is_word(words[2], "{")) {
      if (open_.back().statement->kind != Kind::kIf || open_.back().in_else)
        return error("else without an if");
      open_.back().in_else = true;
      return std::nullopt;
    }
    return error("} stands alone on its line, or as } else {");
  }

  // Every argument must be an unquoted literal option. A value option takes the next word as its
  // value, whatever that word is, quoted or with variables.
  std::optional<std::string> check_call_options(const std::vector<Word>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const auto option = args[i].literal();
      if (!option || args[i].quoted) return error("expected a call option, found a value");
      if (kSwitchOptions.count(*option)) continue;
      if (!kValueOptions.count(*option)) return error("unknown option '" + *option + "'");
      if (++i >= args.size()) return error(*option + " needs a value");
    }
    return std::nullopt;
  }

  // The options after the first `fixed` words: each a switch or an option
  // with its value.
  std::optional<std::string> check_options(const std::vector<Word>& args, std::size_t fixed,
                                           const std::set<std::string>& with_value,
                                           const std::set<std::string>& switches) {
    // Words before `fixed` are positional and go unchecked here.
    for (std::size_t i = fixed; i < args.size(); ++i) {
      const auto option = args[i].literal();
      if (!option || args[i].quoted) return error("expected an option, found a value");
      if (switches.count(*option)) continue;
      if (!with_value.count(*option)) return error("unknown option '" + *option + "'");
      if (++i >= args.size()) return error(*option + " needs a value");
    }
    return std::nullopt;
  }

  std::optional<std::string> check_window_statement(const Statement& st,
                                                    const std::vector<Word>& args) {
    switch (st.kind) {
      case Kind::kWindow:
        return check_options(
            args, 1, {"--size", "--at", "--title", "--parent", "--charwidth", "--lineheight"},
            {"--frameless"});
      case Kind::kControl:
        return check_options(args, 2, {"--text", "--at", "--size"}, {});
      case Kind::kClick:
      case Kind::kHover: {
        // X Y, --command N or --id N.
        const auto first = args[0].literal();
        // Only a first word that starts with '-' is checked. It passes if it is --command or --id,
        // or if it holds nothing but '-' and digits, so "-12" passes as a coordinate and "--foo"
        // fails.
        if (first && !args[0].quoted && first->starts_with("-") && *first != "--command" &&
            *first != "--id" && first->find_first_not_of("-0123456789") != std::string::npos)
          return error("unknown option '" + *first + "'");
        return std::nullopt;
      }
      case Kind::kFault:
        // fault takes at least two words, so args[0] always exists here.
        if (!is_word(args[0], "create")) return error("fault: expected 'create'");
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  // Where each statement may stand: the innermost open block already knows
  // what is around it.
  std::optional<std::string> check_placement(Statement& st, const std::vector<Word>& args) {
    // One step per statement checked, matching the per-line step in parse.
    if (steps_ != nullptr) ++*steps_;
    const bool in_call = !open_.empty() && open_.back().in_call;
    const bool in_loop = !open_.empty() && open_.back().in_loop;
    switch (st.kind) {
      case Kind::kLoad:
        // load stands only at the top level and before any call statement.
        if (!open_.empty() || saw_call_) return error("load comes before the first call");
        break;
      case Kind::kBreak:
        if (!in_loop) return error("break outside a loop");
        break;
      case Kind::kLeave:
        if (!in_call) return error("leave outside a call block");
        break;
      case Kind::kSet:
      case Kind::kFor: {
        const auto name = args[0].literal();
        // The name must be a literal made only of name characters; "$x" or an empty name fails.
        if (!name || name->empty() || !std::all_of(name->begin(), name->end(), is_name_char))
          return error("a variable name is letters, digits and _");
        st.name = *name;
        break;
      }
      case Kind::kIf: {
        static const std::set<std::string> kOps = {"==", "!=", "<", "<=", ">", ">="};
        const auto op = args[1].literal();
        // The operator must be unquoted; the sides may be any words.
        if (!op || args[1].quoted || !kOps.count(*op)) return error("unknown comparison");
        st.name = *op;
        break;
      }
      default:
        // Every other kind gets its option checks in check_window_statement, which accepts the
        // rest unchecked.
        return check_window_statement(st, args);
    }
    return std::nullopt;
  }

  Script script_;
  std::vector<Open> open_;
  std::size_t* steps_;
  int number_ = 0;
  bool saw_call_ = false;
};

}  // namespace

std::variant<Script, std::string> parse(const std::string& file, const std::string& text,
                                        std::size_t* steps) {
  Parser parser(file, steps);
  std::size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    if (steps != nullptr) ++*steps;
    const std::string line = text.substr(start, end - start);
    // A NUL byte anywhere in a line rejects the whole script.
    if (line.find('\0') != std::string::npos)
      return file + ":" + std::to_string(number) + ": a NUL byte in the script";
    auto words = split_words(line);
    if (auto* e = std::get_if<std::string>(&words))
      return file + ":" + std::to_string(number) + ": " + *e;
    if (auto e = parser.line(number, std::move(std::get<std::vector<Word>>(words)))) return *e;
    // After the last line, end is text.size(), so start moves past the end and the loop stops.
    start = end + 1;
  }
  return parser.finish();
}

}  // namespace host::script
