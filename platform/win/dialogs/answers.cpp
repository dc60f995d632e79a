/*
 * Reads the scripted dialog answer file line by line. Each line is split into tokens, the first
 * naming the kind and the rest going to a parser for that kind, which fills one Answer. Blank
 * lines and lines whose first token starts with # are skipped. The first bad line stops everything
 * with "line N: why", and the output vector is replaced only when the whole text parsed.
 */
#include "platform/win/dialogs/answers.h"

#include <charconv>

namespace twwin::dialogs {
namespace {

// Splits a line at blanks; a token may be double-quoted to hold blanks, with
// \" and \\ inside the quotes.
bool split_tokens(std::string_view line, std::vector<std::string>* tokens, std::string* why) {
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return true;
    std::string token;
    bool quoted = false;
    // Inside quotes, blanks join the token, and quotes may sit mid-token: ab"c d"e gives the
    // single token abc de.
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      const char c = line[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
        token += line[i++];
      } else {
        token += c;
      }
    }
    // A quote still open at the end of the line makes the whole line bad.
    if (quoted) {
      *why = "unterminated quote";
      return false;
    }
    tokens->push_back(std::move(token));
  }
}

bool parse_component(std::string_view text, int* value) {
  // At most three characters, so "0255" fails even though its value fits. from_chars takes no '+',
  // and a '-' value fails the 0 to 255 range.
  if (text.empty() || text.size() > 3) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && *value >= 0 && *value <= 255;
}

COLORREF rgb(int r, int g, int b) {
  // Packs into 0x00BBGGRR: rgb(1, 2, 3) gives 0x00030201.
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

bool parse_print(const std::vector<std::string>& t, Answer* a, std::string* why) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    const std::string& token = t[i];
    const std::size_t eq = token.find('=');
    const std::string key = token.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : token.substr(eq + 1);
    if (eq == std::string::npos) {
      *why = "expected printer=NAME or orientation=portrait|landscape, got \"" + token + "\"";
      return false;
    }
    // Later settings override earlier ones, and an empty printer name is rejected.
    if (key == "printer" && !value.empty()) {
      a->printer = value;
    } else if (key == "orientation" && (value == "portrait" || value == "landscape")) {
      a->orientation = value == "portrait" ? 1 : 2;
    } else {
      *why = "bad print setting \"" + token + "\"";
      return false;
    }
  }
  return true;
}

bool parse_files(const std::vector<std::string>& t, Answer* a, std::string* why) {
  if (t.size() < 2 || t[1].empty()) {
    *why = std::string("expected a path after ") + answer_kind_name(a->kind);
    return false;
  }
  // For open, the first path is a folder and each later token is a bare name in it, as in open
  // /tmp a.txt b.txt.
  if (a->kind == AnswerKind::kSave && t.size() > 2) {
    *why = "save takes one path";
    return false;
  }
  for (std::size_t i = 2; i < t.size(); ++i) {
    if (t[i].empty() || t[i].find('/') != std::string::npos) {
      *why = "a name after the folder must not hold \"/\": \"" + t[i] + "\"";
      return false;
    }
  }
  a->paths.assign(t.begin() + 1, t.end());
  return true;
}

bool parse_color(const std::vector<std::string>& t, Answer* a, std::string* why) {
  int c[3];
  if (t.size() < 4 || !parse_component(t[1], &c[0]) || !parse_component(t[2], &c[1]) ||
      !parse_component(t[3], &c[2])) {
    *why = "expected color R G B, each 0 to 255";
    return false;
  }
  a->color = rgb(c[0], c[1], c[2]);
  for (std::size_t i = 4; i < t.size(); ++i) {
    // customN=R,G,B with N from 1 to 16
    const std::string& token = t[i];
    const std::size_t eq = token.find('=');
    int n = 0;
    int v[3];
    // eq > 6 makes sure something sits between "custom" and '='. For example, custom3=10,20,30
    // sets custom[2].
    bool ok = token.rfind("custom", 0) == 0 && eq != std::string::npos && eq > 6;
    if (ok) {
      const auto [end, ec] = std::from_chars(token.data() + 6, token.data() + eq, n);
      ok = ec == std::errc() && end == token.data() + eq && n >= 1 && n <= 16;
    }
    if (ok) {
      const std::string_view rest = std::string_view(token).substr(eq + 1);
      const std::size_t c1 = rest.find(',');
      // With a single comma, c2 stays npos and the token fails. Extra commas end up in the last
      // part, and parse_component rejects that part.
      const std::size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
      ok = c2 != std::string_view::npos && parse_component(rest.substr(0, c1), &v[0]) &&
           parse_component(rest.substr(c1 + 1, c2 - c1 - 1), &v[1]) &&
           parse_component(rest.substr(c2 + 1), &v[2]);
    }
    if (!ok) {
      *why = "bad custom colour \"" + token + "\" (customN=R,G,B, N 1 to 16)";
      return false;
    }
    // N is 1-based, so it maps to custom[N-1].
    a->custom[n - 1] = rgb(v[0], v[1], v[2]);
  }
  return true;
}

}  // namespace

const char* answer_kind_name(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kPrint:
      return "print";
    case AnswerKind::kOpen:
      return "open";
    case AnswerKind::kSave:
      return "save";
    case AnswerKind::kColor:
      return "color";
  }
  return "?";
}

bool parse_answers(std::string_view text, std::vector<Answer>* out, std::string* error) {
  std::vector<Answer> answers;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++line_no;
    // Drops the carriage return of CRLF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> tokens;
    std::string why;
    if (!split_tokens(line, &tokens, &why)) {
      *error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    }
    if (tokens.empty() || tokens[0][0] == '#') continue;
    Answer a;
    a.line = line_no;
    const std::string& kind = tokens[0];
    if (kind == "print") {
      a.kind = AnswerKind::kPrint;
    } else if (kind == "open") {
      a.kind = AnswerKind::kOpen;
    } else if (kind == "save") {
      a.kind = AnswerKind::kSave;
    } else if (kind == "color") {
      a.kind = AnswerKind::kColor;
    } else {
      *error = "line " + std::to_string(line_no) + ": unknown answer \"" + kind +
               "\" (print, open, save or color)";
      return false;
    }
    bool ok = true;
    // A lone "cancel" argument cancels any kind, so "open cancel" is not read as a path named
    // cancel.
    if (tokens.size() == 2 && tokens[1] == "cancel") {
      a.cancel = true;
    } else if (a.kind == AnswerKind::kPrint) {
      ok = parse_print(tokens, &a, &why);
    } else if (a.kind == AnswerKind::kColor) {
      ok = parse_color(tokens, &a, &why);
    } else {
      ok = parse_files(tokens, &a, &why);
    }
    if (!ok) {
      *error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    }
    answers.push_back(std::move(a));
  }
  *out = std::move(answers);
  return true;
}

}  // namespace twwin::dialogs
