/*
 * Sends print, file and colour requests to one of three providers. The first is scripted answers
 * read from a file. The second is a Qt plug-in loaded at run time. Without either, every request
 * fails with a note. A process-wide State holds the scripted answers and their cursor, the cached
 * plug-in table, the printer source and the log of dialog outcomes. current_provider is consulted
 * on every request, so answers set by set_dialog_answers or by TW_DIALOG_ANSWERS take effect at
 * the next dialog.
 */
#include "platform/win/dialogs/provider.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win/dialogs/answers.h"
#include "platform/win/dialogs/qt_plugin_api.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace dialogs {
namespace {

// Answers are consumed in order, and next indexes the one the next request takes. from_env marks
// answers that a change or removal of the variable may replace.
struct Scripted {
  bool loaded = false;   // answers are set
  std::string path;      // where they came from
  std::string env_path;  // the TW_DIALOG_ANSWERS value they were read for
  bool from_env = false;
  std::vector<Answer> answers;
  std::size_t next = 0;
};

struct State {
  Scripted scripted;
  // plugin_tried limits the plug-in lookup to one attempt; plugin stays null when that attempt
  // failed.
  bool plugin_tried = false;
  const twwin_qt_dialogs_table* plugin = nullptr;
  DialogPrinterSource printers = nullptr;
  std::vector<DialogLogEntry> log;
};

// State is a function-local static, built on first use and shared by every entry point.
State& state() {
  static State s;
  return s;
}

// Reads the whole file into memory and hands the text to parse_answers. Errors from either step
// are prefixed with the path.
bool read_answers(const std::string& path, std::vector<Answer>* answers, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the answer file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  if (!parse_answers(text.str(), answers, &why)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

// Answers set by a call win over the environment; the environment's file is
// read once for each value of the variable.
bool scripted_active() {
  Scripted& s = state().scripted;
  // Answers set by a call stay in force even while the variable is set.
  if (s.loaded && !s.from_env) return true;
  const char* env = std::getenv("TW_DIALOG_ANSWERS");
  if (env == nullptr || *env == '\0') {
    // The variable was cleared, so answers read from it are dropped.
    if (s.from_env) s = Scripted{};
    return false;
  }
  // When the value matches the last one read, the cursor is kept and the file is not reread, so
  // answers are not replayed.
  if (s.from_env && s.env_path == env) return true;
  // A new value resets the cursor and reads the new file.
  s = Scripted{};
  s.loaded = true;
  s.from_env = true;
  s.env_path = env;
  s.path = env;
  std::string error;
  if (!read_answers(env, &s.answers, &error)) {
    // Still the scripted provider: a broken answer file must not let a real
    // dialog pop up in a script. Every request is then cancelled.
    std::fprintf(stderr, "twwin: dialog answers: %s\n", error.c_str());
    s.answers.clear();
  }
  return true;
}

// A non-empty value in either the X11 or the Wayland variable counts as a display.
bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wl != nullptr && *wl != '\0');
}

const twwin_qt_dialogs_table* qt_plugin() {
  State& st = state();
  // The result is cached, null included, so a failed load is not retried.
  if (st.plugin_tried) return st.plugin;
  st.plugin_tried = true;
  // The plug-in sits beside this library.
  Dl_info info{};
  // dladdr on a function of this library gives the file it was loaded from. For "/opt/x/lib.so"
  // the plug-in is looked for as "/opt/x/libtwwin_qt.so".
  if (dladdr(reinterpret_cast<void*>(&qt_plugin), &info) == 0 || info.dli_fname == nullptr) {
    return nullptr;
  }
  std::string dir = info.dli_fname;
  const std::size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  const std::string path = dir + "/libtwwin_qt.so";
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "twwin: no Qt dialogs: %s\n", dlerror());
    return nullptr;
  }
  auto get = reinterpret_cast<twwin_qt_dialogs_fn>(dlsym(handle, TWWIN_QT_DIALOGS_SYMBOL));
  const twwin_qt_dialogs_table* table = get != nullptr ? get() : nullptr;
  // A missing entry point, a null table or a table of another interface version is refused.
  if (table == nullptr || table->version != TWWIN_QT_DIALOGS_VERSION) {
    std::fprintf(stderr, "twwin: %s is not a dialog plug-in of this version\n", path.c_str());
    return nullptr;
  }
  // The display is probed once, before any dialog. If it does not answer, plugin stays null and
  // later requests fall to kNone.
  if (table->available() == 0) {
    std::fprintf(stderr, "twwin: the display does not answer: dialogs are cancelled\n");
    return nullptr;
  }
  st.plugin = table;
  return table;
}

DialogProvider current_provider() {
  if (scripted_active()) return DialogProvider::kScripted;
  // has_display is checked first, so without a display the plug-in is never loaded.
  if (has_display() && qt_plugin() != nullptr) return DialogProvider::kQt;
  return DialogProvider::kNone;
}

const char* provider_name(DialogProvider p) {
  switch (p) {
    case DialogProvider::kScripted:
      return "answers";
    case DialogProvider::kQt:
      return "qt";
    case DialogProvider::kNone:
      return "none";
  }
  // Reached only for a value outside the enumerators.
  return "none";
}

// The next scripted answer for a request of `kind`, or null (cancelled, with
// the reason on standard error and in `note`).
const Answer* next_answer(AnswerKind kind, std::string* note) {
  Scripted& s = state().scripted;
  const char* name = answer_kind_name(kind);
  // Running out of answers cancels the request instead of falling through to a real dialog.
  if (s.next >= s.answers.size()) {
    *note = "no answer left";
    std::fprintf(stderr, "twwin: %s dialog: no answer left in %s, cancelled\n", name,
                 s.path.c_str());
    return nullptr;
  }
  // The cursor advances even on a kind mismatch. The wrong answer is consumed, and the next
  // request reads the following one.
  const Answer& a = s.answers[s.next++];
  if (a.kind != kind) {
    *note = "answer line " + std::to_string(a.line) + " is for " + answer_kind_name(a.kind);
    std::fprintf(stderr, "twwin: %s dialog: %s:%d answers a %s dialog, cancelled\n", name,
                 s.path.c_str(), a.line, answer_kind_name(a.kind));
    return nullptr;
  }
  return &a;
}

void refuse(const std::string& why, std::string* note) {
  *note = why;
  std::fprintf(stderr, "twwin: dialog answer refused: %s\n", why.c_str());
}

}  // namespace

bool ask_print(PrintRequest* request, std::string* provider, std::string* note) {
  const DialogProvider p = current_provider();
  *provider = provider_name(p);
  if (p == DialogProvider::kNone) {
    *note = "no display";
    return false;
  }
  if (p == DialogProvider::kQt) {
    // The plug-in receives C pointers into the request's strings. Both the request and list
    // outlive the print call.
    std::vector<twwin_qt_printer> list;
    for (const DialogPrinter& d : request->printers) {
      list.push_back({d.name.c_str(), d.status.c_str(), d.comment.c_str(), d.location.c_str(),
                      d.is_default ? 1 : 0});
    }
    twwin_qt_print q{request->title.c_str(), list.data(), static_cast<int>(list.size()),
                     request->selected, request->orientation == DMORIENT_LANDSCAPE ? 1 : 0};
    // plugin is non-null here, since kQt is chosen only after qt_plugin() succeeded.
    if (state().plugin->print(&q) == 0) return false;
    // An index returned outside the list is treated as a cancel, and the request is left
    // unchanged.
    if (q.selected < 0 || q.selected >= static_cast<int>(list.size())) return false;
    request->selected = q.selected;
    request->orientation = q.landscape != 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return true;
  }
  const Answer* a = next_answer(AnswerKind::kPrint, note);
  if (a == nullptr || a->cancel) return false;
  if (!a->printer.empty()) {
    int found = -1;
    for (std::size_t i = 0; i < request->printers.size(); ++i) {
      // There is no break, so with duplicate names the last matching printer is selected.
      if (request->printers[i].name == a->printer) found = static_cast<int>(i);
    }
    if (found < 0) {
      refuse("line " + std::to_string(a->line) + ": no printer \"" + a->printer + "\"", note);
      return false;
    }
    request->selected = found;
  }
  // An orientation of 0 in the answer keeps the request's own.
  if (a->orientation != 0) request->orientation = a->orientation;
  return true;
}

bool ask_file(const FileRequest& request, std::vector<std::string>* paths, std::string* provider,
              std::string* note) {
  const DialogProvider p = current_provider();
  *provider = provider_name(p);
  if (p == DialogProvider::kNone) {
    *note = "no display";
    return false;
  }
  if (p == DialogProvider::kQt) {
    // Filters are flattened to description, patterns, description, and so on, which is why
    // filter_count is twice the number of pairs.
    std::vector<const char*> filters;
    for (const auto& [description, patterns] : request.filters) {
      filters.push_back(description.c_str());
      filters.push_back(patterns.c_str());
    }
    twwin_qt_file q{request.save ? 1 : 0,
                    request.title.c_str(),
                    filters.data(),
                    static_cast<int>(filters.size()),
                    request.filter_index,
                    request.flags,
                    request.default_ext.c_str(),
                    request.initial_file.c_str(),
                    request.initial_dir.c_str(),
                    [](void* context, const char* path) {
                      // The lambda captures nothing, so it converts to the C callback. context is
                      // the paths vector passed as the last field.
                      static_cast<std::vector<std::string>*>(context)->push_back(path);
                    },
                    paths};
    // An accepted dialog that reports no path counts as cancelled.
    return state().plugin->file(&q) != 0 && !paths->empty();
  }
  const Answer* a = next_answer(request.save ? AnswerKind::kSave : AnswerKind::kOpen, note);
  if (a == nullptr || a->cancel) return false;
  // A single answer path is used as given.
  if (a->paths.size() == 1) {
    *paths = a->paths;
    return true;
  }
  if ((request.flags & OFN_ALLOWMULTISELECT) == 0) {
    refuse("line " + std::to_string(a->line) + ": several files for a single-file dialog", note);
    return false;
  }
  // With several entries, the first is the folder and the rest are names joined to it. A trailing
  // '/' is dropped except for the root, so "/a/" with "b" gives "/a/b".
  std::string folder = a->paths[0];
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (std::size_t i = 1; i < a->paths.size(); ++i) {
    // For the root folder, "b" becomes "/b" rather than "//b".
    paths->push_back(folder == "/" ? "/" + a->paths[i] : folder + "/" + a->paths[i]);
  }
  return true;
}

bool ask_color(ColorRequest* request, std::string* provider, std::string* note) {
  const DialogProvider p = current_provider();
  *provider = provider_name(p);
  if (p == DialogProvider::kNone) {
    *note = "no display";
    return false;
  }
  if (p == DialogProvider::kQt) {
    twwin_qt_color q{};
    q.rgb = request->color;
    for (int i = 0; i < 16; ++i) q.custom[i] = request->custom[i];
    if (state().plugin->color(&q) == 0) return false;
    // Masked to the low 24 bits, so only the three colour bytes come back.
    request->color = q.rgb & 0xFFFFFF;
    for (int i = 0; i < 16; ++i) request->custom[i] = q.custom[i] & 0xFFFFFF;
    return true;
  }
  const Answer* a = next_answer(AnswerKind::kColor, note);
  if (a == nullptr || a->cancel) return false;
  request->color = a->color;
  for (int i = 0; i < 16; ++i) {
    // Only custom slots that the answer sets are overwritten; the others keep the caller's values.
    if (a->custom[i]) request->custom[i] = *a->custom[i];
  }
  return true;
}

void add_log_entry(DialogLogEntry entry) { state().log.push_back(std::move(entry)); }

std::vector<DialogPrinter> dialog_printers() {
  const DialogPrinterSource source = state().printers;
  // Without a registered source the printer list is empty.
  return source != nullptr ? source() : std::vector<DialogPrinter>{};
}

}  // namespace dialogs

bool set_dialog_answers(const std::string& path, std::string* error) {
  auto& s = dialogs::state().scripted;
  // An empty path drops the answers set by call, so the environment variable is consulted again at
  // the next request.
  if (path.empty()) {
    s = dialogs::Scripted{};
    return true;
  }
  std::vector<dialogs::Answer> answers;
  std::string why;
  // The new file is read before the old answers are dropped, so a failing file leaves the previous
  // answers and their cursor in place.
  if (!dialogs::read_answers(path, &answers, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  s = dialogs::Scripted{};
  s.loaded = true;
  s.path = path;
  s.answers = std::move(answers);
  return true;
}

DialogProvider dialog_provider() { return dialogs::current_provider(); }

void set_dialog_printer_source(DialogPrinterSource source) { dialogs::state().printers = source; }

// Returns a copy; later entries do not appear in it.
std::vector<DialogLogEntry> dialog_log() { return dialogs::state().log; }

void clear_dialog_log() { dialogs::state().log.clear(); }

std::string dialog_log_json() {
  std::string out = "[";
  for (const DialogLogEntry& e : dialogs::state().log) {
    // A comma goes before every entry but the first. The first is detected by the string still
    // holding only "[".
    if (out.size() > 1) out += ',';
    out += "{\"kind\":" + json_quote(e.kind) + ",\"provider\":" + json_quote(e.provider) +
           ",\"flags\":" + std::to_string(e.flags) + ",\"title\":" + json_quote(e.title) +
           ",\"outcome\":" + json_quote(e.outcome) + ",\"result\":" + json_quote(e.result);
    // The note key appears only when the note is non-empty.
    if (!e.note.empty()) out += ",\"note\":" + json_quote(e.note);
    out += '}';
  }
  return out + "]";
}

}  // namespace twwin
