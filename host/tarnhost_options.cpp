/*
 * Turns tarnhost's arguments into a CommandLine or an error message, and holds the usage text.
 * parse_command_line first looks for --help anywhere, then an optional leading --poison. After
 * that it hands off to parse_script_command, or reads --with libraries, the library and calls
 * separated by --then, with each call's options read by parse_call_option. Numbers are parsed in
 * any C base and range-checked before they are narrowed to 32 bits.
 */
#include "host/tarnhost_options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace host {

// Printed after a parse error and on its own for --help.
const char* const kTarnhostUsage =
    "usage: tarnhost [--poison] [--with LIBRARY ...] LIBRARY CALL [--then CALL ...]\n"
    "       tarnhost [--poison] --script FILE [--set NAME=VALUE ...] [--trace]\n"
    "  CALL := SUBROUTINE [OPTION ...]\n"
    "\n"
    "Loads the add-on LIBRARY (after each --with LIBRARY, in order) and runs each CALL in\n"
    "order in this process.\n"
    "  --poison                         fill memory of undefined contents (slots 27, 34)\n"
    "                                   with 0xA5, to show a subroutine that relies on zeros\n"
    "  --value TEXT, --value-file FILE  the current value\n"
    "  --int N                          the integer argument at offset 40 (default 0)\n"
    "  --arg-int N                      the integer argument the host reads for the call\n"
    "  --stream-file FILE               the input stream, read byte by byte\n"
    "  --buffer-file FILE               the current buffer holds the file's bytes\n"
    "  --buffer-capacity N              the current buffer's capacity (alone: an empty buffer)\n"
    "  --further TEXT                   the further argument\n"
    "  --second N                       the second value (a handle for TcpSpec)\n"
    "  --text TEXT                      the text argument or the text result's initial text\n"
    "  --text-capacity N                the text result's capacity (default 256)\n"
    "  --no-text                        no text descriptor at all\n"
    "  --list FILE, --list-dir DIR      the host list: one path a line, or DIR's regular\n"
    "                                   files by name; kept for the run under that name\n"
    "  --window N                       the window handle in a window record of the call's own\n"
    "  --host-window NAME               (scripts) the record of host window NAME\n"
    "  --no-stream-block                no stream block\n"
    "  --out FILE                       receives the emitted bytes and handed-over buffers\n"
    "  --buffer-out FILE                receives the current buffer after the call\n"
    "  --value-out FILE                 receives the current value after the call\n"
    "  --value-append FILE              appends the current value after the call\n"
    "Prints one JSON object per call: call, status, errors, numeric, handoffs, int, int2,\n"
    "leaked; then text, handles, stream, value, selectors, stored, file_errors and events\n"
    "when the call has them. A SUBROUTINE may name its library: LIBRARY.SUBROUTINE (the\n"
    "file name without .so).\n"
    "\n"
    "Script mode runs FILE, one statement a line (# starts a comment; \"...\" groups\n"
    "a word, with \\\" \\\\ \\n \\r \\t \\xHH; $NAME, ${NAME}, ${NAME:START:LENGTH},\n"
    "${NAME|file} and ${NAME|line} expand in words and quotes):\n"
    "  load PATH                        loads a library (before the first call)\n"
    "  set NAME WORD                    sets a variable\n"
    "  SUBROUTINE [OPTION ...] [{]      a call; with {, the lines up to the matching }\n"
    "                                   are the block it runs each time it hands over\n"
    "  loop N {   for NAME FIRST LAST {   if WORD OP WORD {  } else {   }\n"
    "                                   OP: == != (integers or bytes), < <= > >=\n"
    "  break                            leaves the innermost loop\n"
    "  leave [N]                        ends the innermost call block with status N\n"
    "  exit [N]                         ends the script with status N once every open\n"
    "                                   block has returned\n"
    "  print WORD ...                   writes one line\n"
    "  move FROM TO                     renames, never replacing (TO~1, TO~2, ...)\n"
    "Host windows (calls then get the last one made, or --host-window NAME):\n"
    "  window NAME [--size WxH] [--at X,Y] [--title T] [--frameless] [--parent NAME]\n"
    "         [--charwidth N] [--lineheight N]\n"
    "                                   a framed host window (frameless, or a child of NAME's)\n"
    "  font N DESCRIPTION               host font N: p POINTS, s CHARSET, h PITCH, +FACE\n"
    "  control CLASS ID [--text T] [--at X,Y] [--size WxH]\n"
    "                                   a control in the last host window\n"
    "  describe [NAME]                  one JSON line: the window tree and the bar set\n"
    "  render FILE [NAME|screen]        a PNG of the host window or of the screen\n"
    "  click X Y | click --id N | click --command N\n"
    "  hover X Y | hover --id N | hover --command N\n"
    "  type TEXT                        keys to the focus window\n"
    "  close NAME                       SC_CLOSE to NAME's top-level window (it stays open)\n"
    "  fault create CLASS [N]           the next N creations of CLASS fail\n"
    "After each call: $status $numeric $errors $text $handle $value $value_length $buffer\n"
    "$events (also after click, hover, type and close: what the host windows received);\n"
    "predefined: $libdir and every --set. --trace prints every call's JSON line with\n"
    "its depth.\n"
    "\n"
    "Exit status 0 when everything ran (N after exit N), 2 for a usage error, a script\n"
    "error (FILE:LINE: message), a library that cannot be loaded or a subroutine no\n"
    "loaded library offers.\n";

namespace {

// Base 0 lets strtoll read a prefix: "0x10" gives 16 and "010" gives 8, so "--int 010" passes 8.
// Empty text and trailing characters are rejected, and errno is cleared so that ERANGE can only
// come from this call.
std::optional<long long> parse_number(const std::string& text, long long low, long long high) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || n < low || n > high) return std::nullopt;
  return n;
}

// tarnhost --script FILE [--set NAME=VALUE ...] [--trace]
std::variant<CommandLine, std::string> parse_script_command(const std::vector<std::string>& args) {
  // args[0] is "--script" itself and args[1] the script file.
  CommandLine line;
  ScriptCommand script;
  if (args.size() < 2) return std::string("--script needs a file");
  script.file = args[1];
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--trace") {
      script.trace = true;
    } else if (args[i] == "--set" && i + 1 < args.size()) {
      const std::string& assignment = args[++i];
      const auto eq = assignment.find('=');
      // Only the first '=' splits: "A=b=c" sets A to "b=c", "A=" sets A to an empty value, and
      // "=x" is rejected because the name would be empty.
      if (eq == std::string::npos || eq == 0)
        return "--set needs NAME=VALUE, not '" + assignment + "'";
      script.sets.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
    } else {
      return "unknown script option '" + args[i] + "'";
    }
  }
  line.script = std::move(script);
  return line;
}

}  // namespace

// On entry i points at the option; it leaves past the option and, for value-taking options, past
// the value too, so the caller's loop resumes at the next option or at --then.
std::optional<std::string> parse_call_option(const std::vector<std::string>& args, std::size_t& i,
                                             CallLine& call) {
  const std::string option = args[i++];
  // Switches without a value.
  if (option == "--no-text") return call.no_text = true, std::nullopt;
  if (option == "--no-stream-block") return call.no_stream_block = true, std::nullopt;
  // A value-taking option given as the last word is an error rather than an option with an empty
  // value.
  if (i >= args.size()) return option + " needs a value";
  const std::string& arg = args[i++];
  auto number = [&](long long low, long long high,
                    const char* what) -> std::variant<long long, std::string> {
    const auto n = parse_number(arg, low, high);
    if (!n) return option + " needs " + what + ", not '" + arg + "'";
    return *n;
  };
  // The range runs from the int32 minimum to the uint32 maximum, so -1 and 4294967295 are both
  // accepted and give the same bits: 4294967295 becomes uint32 4294967295 and then int32 -1.
  constexpr long long kInt32Min = std::numeric_limits<std::int32_t>::min();
  constexpr long long kUint32Max = std::numeric_limits<std::uint32_t>::max();
  if (option == "--value") {
    if (call.value_file) return "--value and --value-file exclude each other";
    call.value = arg;
  } else if (option == "--value-file") {
    if (call.value) return "--value and --value-file exclude each other";
    call.value_file = arg;
  } else if (option == "--int" || option == "--arg-int") {
    const auto n = number(kInt32Min, kUint32Max, "a 32-bit number");
    if (auto* e = std::get_if<std::string>(&n)) return *e;
    const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::get<long long>(n)));
    (option == "--int" ? call.integer : call.argument_integer) = v;
  } else if (option == "--stream-file") {
    call.stream_file = arg;
  } else if (option == "--buffer-file") {
    call.buffer_file = arg;
  } else if (option == "--second" || option == "--window") {
    // Both options take an unsigned 32-bit value; negatives are rejected.
    const auto n = number(0, kUint32Max, "a number from 0 to 4294967295");
    if (auto* e = std::get_if<std::string>(&n)) return *e;
    const auto v = static_cast<std::uint32_t>(std::get<long long>(n));
    (option == "--second" ? call.second : call.window) = v;
    // --window also records that the call brings its own window handle.
    if (option == "--window") call.own_window = true;
  } else if (option == "--buffer-capacity" || option == "--text-capacity") {
    // The host allocates the capacity (and a byte more for a text's NUL).
    static const std::string kCapacityRange = "a number from 0 to " + std::to_string(kMaxValueSize);
    // Capacities run from 0 to kMaxValueSize inclusive.
    const auto n = number(0, static_cast<long long>(kMaxValueSize), kCapacityRange.c_str());
    if (auto* e = std::get_if<std::string>(&n)) return *e;
    const auto v = static_cast<std::uint32_t>(std::get<long long>(n));
    (option == "--buffer-capacity" ? call.buffer_capacity : call.text_capacity) = v;
  } else if (option == "--further") {
    call.further = arg;
  } else if (option == "--host-window") {
    call.host_window = arg;
  } else if (option == "--out") {
    call.out_file = arg;
  } else if (option == "--text") {
    call.text = arg;
  } else if (option == "--list") {
    if (call.list_dir) return "--list and --list-dir exclude each other";
    call.list_file = arg;
  } else if (option == "--list-dir") {
    if (call.list_file) return "--list and --list-dir exclude each other";
    call.list_dir = arg;
  } else if (option == "--buffer-out") {
    call.buffer_out = arg;
  } else if (option == "--value-out") {
    call.value_out = arg;
  } else if (option == "--value-append") {
    call.value_append = arg;
  } else {
    // Any other word, including a misspelt option, ends the parse with this message.
    return "unknown option '" + option + "'";
  }
  return std::nullopt;
}

std::variant<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  // --help or -h anywhere wins, even in a value position: "tarnhost lib f --text -h" prints the
  // usage and runs nothing.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      line.help = true;
      return line;
    }
  std::size_t i = 0;
  // --poison counts only as the very first word.
  const bool poison = !args.empty() && args[0] == "--poison";
  if (poison) ++i;
  if (i < args.size() && args[i] == "--script") {
    auto script = parse_script_command({args.begin() + static_cast<std::ptrdiff_t>(i), args.end()});
    // The poison switch is carried into the script command, since script mode ignores line.poison.
    if (auto* parsed = std::get_if<CommandLine>(&script)) parsed->script->poison = poison;
    return script;
  }
  line.poison = poison;
  // Each --with takes the word after it; a --with with no word after it is left for the size check
  // below, which then treats it as the library.
  while (i + 1 < args.size() && args[i] == "--with") {
    line.with.push_back(args[i + 1]);
    i += 2;
  }
  // At least a library and one subroutine name must remain after the --with pairs.
  if (args.size() < i + 2) return std::string("a library and at least one call are needed");
  line.library = args[i++];

  while (i < args.size()) {
    CallLine call;
    call.subroutine = args[i++];
    // A word that begins with "--" where a subroutine belongs is rejected: "tarnhost lib --value
    // x" reports finding '--value'.
    if (call.subroutine.empty() || call.subroutine.rfind("--", 0) == 0)
      return "expected a subroutine name, found '" + call.subroutine + "'";
    // Options are read until --then or the end of the words.
    while (i < args.size() && args[i] != "--then") {
      if (auto error = parse_call_option(args, i, call)) return *error;
    }
    line.calls.push_back(std::move(call));
    if (i < args.size()) {
      // Skips the --then; one with nothing after it is an error rather than an empty call.
      ++i;  // --then
      if (i >= args.size()) return std::string("--then must be followed by a call");
    }
  }
  return line;
}

}  // namespace host
