// The script interpreter: statements run in order; a call's block runs each
// time its subroutine hands over (slot 143 or the hand-off function), so
// blocks nest exactly as the subroutines do.
#include "host/script_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string_view>

#include "host/call_io.h"
#include "host/host.h"
#include "host/host_windows.h"
#include "host/script_parse.h"
#include "host/script_windows.h"
#include "platform/win/twwin.h"

namespace host {
namespace {

using script::Kind;
using script::Statement;
using script::Word;

// How a run of statements ended.
enum class Flow { kNext, kBreak, kLeave, kExit };

// Thrown by the script's own work when a value would pass the limit; the
// statement that was running ends the script with it.
struct ValueTooLarge {};

const std::string& value_too_large_message() {
  static const std::string message =
      "value larger than " + std::to_string(kMaxValueSize) + " bytes";
  return message;
}

std::optional<long long> as_integer(const std::string& s) {
  if (s.empty() || s.size() > 20) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return n;
}

// A name that is safe as one file name.
std::string safe_file_name(const std::string& s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0) continue;
    out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}

// The `lib` folder beside the folder tarnhost runs from.
std::string lib_dir() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "lib";
  std::string exe(path, static_cast<std::size_t>(n));
  std::string bin = exe.substr(0, exe.rfind('/'));
  return bin.substr(0, bin.rfind('/') + 1) + "lib";
}

// Renames without ever replacing: TO, else TO~1, TO~2, ...; the name used.
std::optional<std::string> move_file(const std::string& from, const std::string& to,
                                     std::string& error) {
  for (int n = 0; n < 10000; ++n) {
    const std::string name = n == 0 ? to : to + "~" + std::to_string(n);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
      return name;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: a hard link never
      // replaces either.
      if (::link(from.c_str(), name.c_str()) == 0) {
        ::unlink(from.c_str());
        return name;
      }
      if (errno == EEXIST) continue;
    }
    error = std::strerror(errno);
    return std::nullopt;
  }
  error = "no free name";
  return std::nullopt;
}

class Runner {
 public:
  Runner(script::Script s, const ScriptCommand& command)
      : host_(HostOptions{.poison = command.poison}), script_(std::move(s)), trace_(command.trace) {
    vars_["libdir"] = lib_dir();
    for (const auto& [name, value] : command.sets) vars_[name] = value;
  }

  int run() {
    // Libraries first, then every subroutine is checked: nothing runs
    // before the script is known to be whole.
    for (const auto& st : script_.statements) {
      if (st.kind != Kind::kLoad) continue;
      try {
        host_.load(expand(st.words[0]));
      } catch (const LoadError& e) {
        std::cerr << "tarnhost: cannot load " << e.what() << "\n";
        return 2;
      } catch (const ValueTooLarge&) {
        std::cerr << "tarnhost: " << where(st) << value_too_large_message() << "\n";
        return 2;
      }
    }
    if (!check_calls(script_.statements)) return 2;
    run_statements(script_.statements, 0);
    if (error_) {
      std::cerr << "tarnhost: " << *error_ << "\n";
      return 2;
    }
    return exit_status_;
  }

 private:
  bool check_calls(const std::vector<Statement>& list) {
    for (const auto& st : list) {
      if (st.kind == Kind::kCall && !host_.offers(st.name)) {
        std::cerr << "tarnhost: " << where(st) << "no loaded library offers " << st.name << "\n";
        return false;
      }
      if (!check_calls(st.body) || !check_calls(st.else_body)) return false;
    }
    return true;
  }

  std::string where(const Statement& st) const {
    return script_.file + ":" + std::to_string(st.line) + ": ";
  }

  // Stops the script with a message; open blocks return as after exit.
  Flow fail(const Statement& st, const std::string& message) {
    if (!error_) error_ = where(st) + message;
    exiting_ = true;
    return Flow::kExit;
  }

  // A word with its variables filled in; throws ValueTooLarge past the limit.
  std::string expand(const Word& w) const {
    std::string out;
    for (const auto& p : w.parts) {
      std::string_view v;
      std::string filtered;
      if (!p.variable) {
        v = p.text;
      } else {
        const auto it = vars_.find(p.text);
        if (it != vars_.end()) v = it->second;
        if (p.start) {
          const std::size_t start = std::min(*p.start, v.size());
          v = v.substr(start, p.length.value_or(std::string_view::npos));
        }
        if (p.filter == "file") v = filtered = safe_file_name(std::string(v));
        if (p.filter == "line") v = v.substr(0, v.find_first_of("\r\n"));
      }
      append(out, v);
    }
    return out;
  }

  static void append(std::string& out, std::string_view more) {
    if (more.size() > kMaxValueSize - out.size()) throw ValueTooLarge{};
    out += more;
  }

  void set_variable(const std::string& name, std::string value) {
    if (value.size() > kMaxValueSize) throw ValueTooLarge{};
    vars_[name] = std::move(value);
  }

  Flow run_statements(const std::vector<Statement>& list, int depth) {
    // The parser bounds the nesting already; the runner's recursion keeps
    // to the same bound whatever reaches it.
    struct Level {
      explicit Level(std::size_t& n) : n(++n) {}
      ~Level() { --n; }
      std::size_t& n;
    } level(level_);
    if (!list.empty() && level_ > script::kMaxNesting + 1)
      return fail(list.front(), "blocks nested too deeply");
    for (const auto& st : list) {
      if (exiting_) return Flow::kExit;
      const Flow f = run_guarded(st, depth);
      // What the statement posted to the windows is delivered before the next.
      twwin::pump_messages();
      if (f != Flow::kNext) return f;
    }
    return exiting_ ? Flow::kExit : Flow::kNext;
  }

  // A statement whose own work runs out of room ends the script there, also
  // inside a call block: nothing of the script's reaches the add-on as an
  // exception.
  Flow run_guarded(const Statement& st, int depth) {
    try {
      return run_statement(st, depth);
    } catch (const ValueTooLarge&) {
      return fail(st, value_too_large_message());
    } catch (const std::bad_alloc&) {
      return fail(st, "out of memory");
    } catch (const std::length_error&) {
      return fail(st, "out of memory");
    }
  }

  Flow run_loop_body(const Statement& st, int depth, bool& stop) {
    const Flow f = run_statements(st.body, depth);
    stop = f != Flow::kNext;
    return f == Flow::kBreak ? Flow::kNext : f;
  }

  Flow run_statement(const Statement& st, int depth) {
    switch (st.kind) {
      case Kind::kLoad:
        return Flow::kNext;  // done before the run
      case Kind::kSet:
        set_variable(st.name, expand(st.words[1]));
        return Flow::kNext;
      case Kind::kPrint: {
        std::string line;
        for (std::size_t i = 0; i < st.words.size(); ++i) {
          if (i > 0) append(line, " ");
          append(line, expand(st.words[i]));
        }
        std::cout << line << "\n" << std::flush;
        return Flow::kNext;
      }
      case Kind::kBreak:
        return Flow::kBreak;
      case Kind::kLeave:
      case Kind::kExit: {
        long long n = 0;
        if (!st.words.empty()) {
          const auto v = as_integer(expand(st.words[0]));
          if (!v || *v < INT32_MIN || *v > INT32_MAX) return fail(st, "needs an integer");
          n = *v;
        }
        if (st.kind == Kind::kLeave) {
          leave_status_ = static_cast<std::int32_t>(n);
          return Flow::kLeave;
        }
        exit_status_ = static_cast<int>(n);
        exiting_ = true;
        return Flow::kExit;
      }
      case Kind::kMove: {
        std::string error;
        const std::string from = expand(st.words[0]), to = expand(st.words[1]);
        const auto name = move_file(from, to, error);
        if (!name) return fail(st, "cannot move " + from + " to " + to + ": " + error);
        vars_["moved"] = *name;
        return Flow::kNext;
      }
      case Kind::kLoop: {
        const auto n = as_integer(expand(st.words[0]));
        if (!n) return fail(st, "loop needs an integer");
        for (long long i = 0; i < *n; ++i) {
          bool stop = false;
          const Flow f = run_loop_body(st, depth, stop);
          if (stop) return f;
        }
        return Flow::kNext;
      }
      case Kind::kFor: {
        const auto first = as_integer(expand(st.words[1]));
        const auto last = as_integer(expand(st.words[2]));
        if (!first || !last) return fail(st, "for needs integers");
        // Stops at LAST itself, never stepping past it: LAST may be the
        // largest number there is.
        for (long long i = *first; i <= *last; ++i) {
          vars_[st.name] = std::to_string(i);
          bool stop = false;
          const Flow f = run_loop_body(st, depth, stop);
          if (stop) return f;
          if (i == *last) break;
        }
        return Flow::kNext;
      }
      case Kind::kIf: {
        const auto holds = compare(st);
        if (!holds) return fail(st, "< <= > >= compare integers");
        return run_statements(*holds ? st.body : st.else_body, depth);
      }
      case Kind::kCall:
        return call(st, depth);
      case Kind::kWindow:
      case Kind::kFont:
      case Kind::kControl:
      case Kind::kDescribe:
      case Kind::kRender:
      case Kind::kClick:
      case Kind::kHover:
      case Kind::kType:
      case Kind::kClose:
      case Kind::kFault: {
        std::vector<std::string> words;
        for (const auto& w : st.words) words.push_back(expand(w));
        std::string events;
        if (auto e = run_window_statement(host_, st.kind, words, depth > 0, events))
          return fail(st, *e);
        if (!events.empty()) set_variable("events", events);
        return Flow::kNext;
      }
    }
    return Flow::kNext;
  }

  std::optional<bool> compare(const Statement& st) {
    const std::string a = expand(st.words[0]), b = expand(st.words[2]);
    const auto x = as_integer(a), y = as_integer(b);
    const std::string& op = st.name;
    if (op == "==" || op == "!=") {
      const bool equal = (x && y) ? *x == *y : a == b;
      return op == "==" ? equal : !equal;
    }
    if (!x || !y) return std::nullopt;
    if (op == "<") return *x < *y;
    if (op == "<=") return *x <= *y;
    if (op == ">") return *x > *y;
    return *x >= *y;
  }

  Flow call(const Statement& st, int depth) {
    CallLine line;
    line.subroutine = st.name;
    std::vector<std::string> args;
    for (const auto& w : st.words) args.push_back(expand(w));
    for (std::size_t i = 0; i < args.size();)
      if (auto error = parse_call_option(args, i, line)) return fail(st, *error);
    CallInputs inputs;
    std::string error;
    // A list read once stays the host's under its name: calls that name it
    // again (a transfer script's every send-slot call) do not read it again.
    if (!prepare_call(line, inputs, error, &lists_read_)) return fail(st, error);
    if (inputs.list) lists_read_.insert(*inputs.list);
    // Once the script has made a window, calls get the last one made or the
    // one named; --window N keeps a record of the call's own.
    if (line.host_window) {
      inputs.host_window = host_.windows().find(*line.host_window);
      if (inputs.host_window == nullptr) return fail(st, "unknown window " + *line.host_window);
    } else if (!line.own_window) {
      inputs.host_window = host_.windows().last();
    }
    if (st.has_block) {
      Block block = [this, &st, depth](ActiveCall& c) -> std::int32_t {
        if (exiting_) return 0;
        try {
          // Inside its block, $handle is the call's own connection.
          if (!c.outcome().handles.empty())
            vars_["handle"] = std::to_string(c.outcome().handles.back());
        } catch (const std::bad_alloc&) {
          fail(st, "out of memory");
          return 0;
        }
        return run_statements(st.body, depth + 1) == Flow::kLeave ? leave_status_ : 0;
      };
      inputs.on_result = block;
      inputs.on_hand_off = block;
    }
    const Subroutine& subroutine = *host_.find(st.name);
    inputs.handler = subroutine.handler;  // a qualified name's own library
    const CallOutcome outcome = host_.run(subroutine.number, std::move(inputs));
    for (const auto& name : outcome.file_errors)
      std::cerr << "tarnhost: " << st.name << ": file error: " << name << "\n";
    for (const auto& fault : outcome.memory_faults)
      std::cerr << "tarnhost: " << st.name << ": memory fault: " << fault << "\n";
    if (outcome.leaked != 0)
      std::cerr << "tarnhost: " << st.name << ": " << outcome.leaked << " bytes not released\n";
    if (trace_) std::cout << call_json(st.name, outcome, depth) << "\n" << std::flush;
    if (line.out_file && !write_whole_file(*line.out_file, outcome.out))
      return fail(st, "cannot write " + *line.out_file);
    if (!write_call_outputs(line, outcome, error)) return fail(st, error);

    vars_["status"] = std::to_string(outcome.status);
    vars_["numeric"] = outcome.numeric.empty() ? "" : std::to_string(outcome.numeric.back());
    std::string errors;
    for (std::size_t i = 0; i < outcome.errors.size(); ++i)
      errors += (i ? "," : "") + std::to_string(outcome.errors[i]);
    vars_["errors"] = errors;
    set_variable("text", outcome.text.value_or(""));
    if (!outcome.handles.empty()) vars_["handle"] = std::to_string(outcome.handles.back());
    set_variable("value", std::string(outcome.value.begin(), outcome.value.end()));
    vars_["value_length"] = std::to_string(outcome.value.size());
    set_variable("events", events_json(outcome.events));
    set_variable("buffer", std::string(outcome.buffer_bytes.begin(), outcome.buffer_bytes.end()));
    return exiting_ ? Flow::kExit : Flow::kNext;
  }

  Host host_;
  script::Script script_;
  bool trace_;
  std::map<std::string, std::string> vars_;
  std::set<std::string> lists_read_;
  std::int32_t leave_status_ = 0;
  bool exiting_ = false;
  int exit_status_ = 0;
  std::optional<std::string> error_;
  std::size_t level_ = 0;  // blocks the runner is inside, the script's top level counting one
};

}  // namespace

int run_script(const ScriptCommand& command) {
  Bytes bytes;
  if (const auto error = read_input_file(command.file, bytes)) {
    std::cerr << "tarnhost: " << *error << "\n";
    return 2;
  }
  auto parsed = script::parse(command.file, std::string(bytes.begin(), bytes.end()));
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "tarnhost: " << *error << "\n";
    return 2;
  }
  Runner runner(std::move(std::get<script::Script>(parsed)), command);
  return runner.run();
}

}  // namespace host
