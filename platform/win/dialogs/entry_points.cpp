// PrintDlgA, GetOpenFileNameA, GetSaveFileNameA and ChooseColorA over the
// provider, with the platform's structures and results.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win/dialogs/file_result.h"
#include "platform/win/dialogs/provider.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

// Shared by all the entry points: each call resets it, and CommDlgExtendedError reads it.
DWORD last_error = 0;

// A code of 0 makes the call look cancelled by the user.
BOOL fail(DWORD code) {
  last_error = code;
  return 0;
}

// Reads at most max bytes, so the text need not be terminated within the buffer.
std::string bounded(const char* text, std::size_t max) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, max));
}

// ---------------------------------------------------------------------------
// Print.

int default_printer(const std::vector<DialogPrinter>& printers) {
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].is_default) return static_cast<int>(i);
  }
  // With no default marked, the first printer is used. Callers pass a non-empty list, as PrintDlgA
  // checks.
  return 0;
}

// Fresh DEVNAMES and DEVMODEA blocks for the printer; old ones are freed.
bool give_printer(PRINTDLGA* pd, const DialogPrinter& printer, short orientation) {
  // The names block holds the DEVNAMES header, the driver "twwin", the device name, and the device
  // name again as the output name, each NUL-terminated. For "P1": name_at = 8 + 6 = 14, output_at
  // = 17, names_size = 20.
  static constexpr char kDriver[] = "twwin";
  const std::size_t name_at = sizeof(DEVNAMES) + sizeof(kDriver);
  const std::size_t output_at = name_at + printer.name.size() + 1;
  const std::size_t names_size = output_at + printer.name.size() + 1;
  // DEVNAMES offsets are WORDs, so any larger offset could not be stored.
  if (output_at > 0xFFFF) return false;
  // GPTR blocks are zero-filled, so unset DEVMODEA fields are 0 and a cut device name stays
  // terminated.
  auto* names = static_cast<char*>(GlobalAlloc(GPTR, names_size));
  auto* mode = static_cast<DEVMODEA*>(GlobalAlloc(GPTR, sizeof(DEVMODEA)));
  if (names == nullptr || mode == nullptr) {
    GlobalFree(names);
    GlobalFree(mode);
    return false;
  }
  DEVNAMES header{};
  header.wDriverOffset = sizeof(DEVNAMES);
  header.wDeviceOffset = static_cast<WORD>(name_at);
  header.wOutputOffset = static_cast<WORD>(output_at);
  header.wDefault = printer.is_default ? DN_DEFAULTPRN : 0;
  std::memcpy(names, &header, sizeof header);
  std::memcpy(names + sizeof(DEVNAMES), kDriver, sizeof(kDriver));
  std::memcpy(names + name_at, printer.name.c_str(), printer.name.size() + 1);
  std::memcpy(names + output_at, printer.name.c_str(), printer.name.size() + 1);

  // Leaves room for the terminator in the 32-byte name field.
  const std::size_t n = std::min(printer.name.size(), sizeof(mode->dmDeviceName) - 1);
  std::memcpy(mode->dmDeviceName, printer.name.data(), n);
  mode->dmSpecVersion = 0x0401;
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  mode->dmOrientation = orientation;
  mode->dmPaperSize = DMPAPER_LETTER;
  mode->dmCopies = 1;

  // The old blocks are freed only once the new ones exist, so an allocation failure leaves the
  // caller's blocks in place.
  GlobalFree(pd->hDevNames);
  GlobalFree(pd->hDevMode);
  pd->hDevNames = names;
  pd->hDevMode = mode;
  return true;
}

// The selection and orientation the caller's blocks carry in, if any.
void take_caller_choice(const PRINTDLGA* pd, const std::vector<DialogPrinter>& printers,
                        int* selected, short* orientation) {
  if (const auto* names = static_cast<const char*>(GlobalLock(pd->hDevNames))) {
    DEVNAMES header;
    std::memcpy(&header, names, sizeof header);
    const std::string device = bounded(names + header.wDeviceOffset, 256);
    for (std::size_t i = 0; i < printers.size(); ++i) {
      // A device name that matches no printer keeps the selection made so far.
      if (printers[i].name == device) *selected = static_cast<int>(i);
    }
    GlobalUnlock(pd->hDevNames);
  }
  if (const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode))) {
    // Only a portrait or landscape value the caller marked as set is taken.
    if ((mode->dmFields & DM_ORIENTATION) != 0 &&
        (mode->dmOrientation == DMORIENT_PORTRAIT || mode->dmOrientation == DMORIENT_LANDSCAPE)) {
      *orientation = mode->dmOrientation;
    }
    GlobalUnlock(pd->hDevMode);
  }
}

std::string printer_result(const DialogPrinter& printer, short orientation) {
  // Any orientation other than landscape, including 0, is reported as portrait.
  return printer.name + (orientation == DMORIENT_LANDSCAPE ? " landscape" : " portrait");
}

// ---------------------------------------------------------------------------
// Files.

// Description and pattern pairs up to the empty string; a description
// without its pattern ends the list.
std::vector<std::pair<std::string, std::string>> filter_pairs(const char* filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (filter == nullptr) return pairs;
  // For example, "Text\0*.txt\0All\0*.*\0\0" gives two pairs, (Text, *.txt) and (All, *.*).
  while (*filter != '\0') {
    std::string description = filter;
    filter += description.size() + 1;
    if (*filter == '\0') break;
    std::string patterns = filter;
    filter += patterns.size() + 1;
    pairs.emplace_back(std::move(description), std::move(patterns));
  }
  return pairs;
}

bool is_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the dialog would not have let through: a missing file or folder.
std::string check_paths(const std::vector<std::string>& paths, DWORD flags, bool save) {
  for (const std::string& path : paths) {
    // Only open needs the file itself; save may name a new file, but under either flag the folder
    // must exist.
    if (!save && (flags & OFN_FILEMUSTEXIST) != 0 && !is_file(path)) {
      return "no file " + path;
    }
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 &&
        !is_dir(dialogs::folder_of(path))) {
      return "no folder " + dialogs::folder_of(path);
    }
  }
  // An empty string means every path passed.
  return {};
}

BOOL file_dialog(OPENFILENAMEA* ofn, bool save) {
  last_error = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) return fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return fail(CDERR_INITIALIZATION);

  dialogs::FileRequest request;
  request.save = save;
  request.owner = ofn->hwndOwner;
  request.flags = ofn->Flags;
  request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  request.filters = filter_pairs(ofn->lpstrFilter);
  // nFilterIndex is 1-based; 0 or an index past the list keeps the request's own default.
  if (ofn->nFilterIndex > 0 && ofn->nFilterIndex <= request.filters.size()) {
    request.filter_index = static_cast<int>(ofn->nFilterIndex) - 1;
  }
  request.default_ext = ofn->lpstrDefExt != nullptr ? ofn->lpstrDefExt : "";
  // Bounded by nMaxFile because the caller's buffer may not hold a terminator.
  request.initial_file = bounded(ofn->lpstrFile, ofn->nMaxFile);
  request.initial_dir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";

  // The entry starts as a cancel and is changed only on success or failure.
  DialogLogEntry entry{save ? "save" : "open", "", ofn->Flags, request.title, "cancel", "", ""};
  std::vector<std::string> paths;
  const bool accepted = dialogs::ask_file(request, &paths, &entry.provider, &entry.note);
  if (accepted) {
    entry.note = check_paths(paths, ofn->Flags, save);
  }
  // A provider cancel and a failed path check both return 0 with error 0, which looks like a user
  // cancel; only the failed check is also reported on stderr.
  if (!accepted || !entry.note.empty()) {
    if (accepted)
      std::fprintf(stderr, "twwin: %s dialog: %s, cancelled\n", entry.kind.c_str(),
                   entry.note.c_str());
    dialogs::add_log_entry(std::move(entry));
    return fail(0);
  }
  // The default extension applies only to a single chosen file.
  if (paths.size() == 1) paths[0] = dialogs::with_default_ext(paths[0], request.default_ext);

  dialogs::FileResult result;
  if (!dialogs::shape_file_result(paths, (ofn->Flags & OFN_ALLOWMULTISELECT) != 0, &result)) {
    entry.outcome = "fail";
    entry.note = "the files are not in one folder";
    dialogs::add_log_entry(std::move(entry));
    return fail(CDERR_INITIALIZATION);
  }
  for (const std::string& path : paths) {
    if (!entry.result.empty()) entry.result += '\n';
    entry.result += path;
  }
  // When result.bytes outgrows the buffer, the needed size goes in the first two bytes. For
  // example, needing 300 bytes with nMaxFile 260 stores the WORD 300.
  if (result.bytes.size() > ofn->nMaxFile) {
    // As the platform does: the first two bytes tell the size needed.
    if (ofn->nMaxFile >= 2) {
      // Sizes above 0xFFFF cannot fit a WORD, so the stored value is capped there.
      const WORD need = static_cast<WORD>(std::min<std::size_t>(result.bytes.size(), 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    entry.outcome = "fail";
    entry.note = "the buffer holds " + std::to_string(ofn->nMaxFile) + " bytes, " +
                 std::to_string(result.bytes.size()) + " needed";
    dialogs::add_log_entry(std::move(entry));
    return fail(FNERR_BUFFERTOOSMALL);
  }
  std::memcpy(ofn->lpstrFile, result.bytes.data(), result.bytes.size());
  ofn->nFileOffset = result.file_offset;
  ofn->nFileExtension = result.extension_offset;
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0 && paths.size() == 1) {
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the title.
    const std::string name = paths[0].substr(paths[0].rfind('/') + 1);
    // The title is cut to fit nMaxFileTitle with its NUL.
    const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  if ((ofn->Flags & OFN_NOCHANGEDIR) == 0) {
    // The dialog leaves the process in the folder of the choice.
    if (chdir(dialogs::folder_of(paths[0]).c_str()) != 0) {
      entry.note = "cannot change to the folder: " + std::string(std::strerror(errno));
    }
  }
  entry.outcome = "ok";
  dialogs::add_log_entry(std::move(entry));
  return 1;
}

}  // namespace

BOOL PrintDlgA(PRINTDLGA* pd) {
  last_error = 0;
  if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
  const bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
  DialogLogEntry entry{"print", "", pd->Flags, setup ? "Print Setup" : "Print", "cancel", "", ""};
  const std::vector<DialogPrinter> printers = dialogs::dialog_printers();
  // Even PD_RETURNDEFAULT fails here when no printer exists.
  if (printers.empty()) {
    entry.outcome = "fail";
    entry.note = "no printers";
    dialogs::add_log_entry(std::move(entry));
    return fail(PDERR_NODEFAULTPRN);
  }
  if ((pd->Flags & PD_RETURNDEFAULT) != 0) {
    entry.provider = "none";
    // PD_RETURNDEFAULT needs both handles null, because it fills them afresh.
    if (pd->hDevMode != nullptr || pd->hDevNames != nullptr) {
      entry.outcome = "fail";
      entry.note = "blocks given with PD_RETURNDEFAULT";
      dialogs::add_log_entry(std::move(entry));
      return fail(CDERR_INITIALIZATION);
    }
    const DialogPrinter& printer = printers[default_printer(printers)];
    if (!give_printer(pd, printer, DMORIENT_PORTRAIT)) return fail(CDERR_MEMALLOCFAILURE);
    entry.outcome = "default";
    entry.result = printer_result(printer, DMORIENT_PORTRAIT);
    dialogs::add_log_entry(std::move(entry));
    return 1;
  }

  dialogs::PrintRequest request;
  request.flags = pd->Flags;
  request.owner = pd->hwndOwner;
  request.title = entry.title;
  request.printers = printers;
  // Start from the default printer; blocks the caller passed in may then override the selection
  // and orientation.
  request.selected = default_printer(printers);
  take_caller_choice(pd, printers, &request.selected, &request.orientation);
  if (!dialogs::ask_print(&request, &entry.provider, &entry.note)) {
    dialogs::add_log_entry(std::move(entry));
    return fail(0);
  }
  const DialogPrinter& printer = printers[request.selected];
  if (!give_printer(pd, printer, request.orientation)) return fail(CDERR_MEMALLOCFAILURE);
  entry.outcome = "ok";
  entry.result = printer_result(printer, request.orientation);
  dialogs::add_log_entry(std::move(entry));
  return 1;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return file_dialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return file_dialog(ofn, true); }

BOOL ChooseColorA(CHOOSECOLORA* cc) {
  last_error = 0;
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORA)) return fail(CDERR_STRUCTSIZE);
  if (cc->lpCustColors == nullptr) return fail(CDERR_INITIALIZATION);
  dialogs::ColorRequest request;
  request.owner = cc->hwndOwner;
  // Without CC_RGBINIT the dialog starts at black; the high byte of rgbResult is masked off.
  request.color = (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult & 0xFFFFFF : 0;
  // Exactly 16 colours are read from lpCustColors, and they are written back only when the dialog
  // ends with OK.
  std::copy(cc->lpCustColors, cc->lpCustColors + 16, request.custom.begin());
  DialogLogEntry entry{"color", "", cc->Flags, "Color", "cancel", "", ""};
  if (!dialogs::ask_color(&request, &entry.provider, &entry.note)) {
    dialogs::add_log_entry(std::move(entry));
    return fail(0);
  }
  cc->rgbResult = request.color;
  std::copy(request.custom.begin(), request.custom.end(), cc->lpCustColors);
  entry.outcome = "ok";
  // Unpacks 0x00BBGGRR into "R G B".
  entry.result = std::to_string(request.color & 0xFF) + " " +
                 std::to_string(request.color >> 8 & 0xFF) + " " +
                 std::to_string(request.color >> 16 & 0xFF);
  dialogs::add_log_entry(std::move(entry));
  return 1;
}

DWORD CommDlgExtendedError() { return last_error; }

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::string cwd(4096, '\0');
  // While getcwd reports ERANGE, the buffer doubles: 4096, 8192, and so on.
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return 0;
    cwd.resize(cwd.size() * 2);
  }
  // Trims the buffer to the path's real length.
  cwd.resize(std::strlen(cwd.c_str()));
  // When the buffer is too small, the size needed with the NUL is returned. For cwd "/home": size
  // 5 returns 6; size 6 copies the path and returns 5.
  if (buffer == nullptr || size <= cwd.size()) return static_cast<DWORD>(cwd.size() + 1);
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return static_cast<DWORD>(cwd.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) { return path != nullptr && chdir(path) == 0 ? 1 : 0; }

}  // namespace twwin
