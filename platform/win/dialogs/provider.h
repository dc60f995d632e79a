// The requests the entry points hand to the provider, and its answers.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/dialogs/dialogs.h"

namespace twwin::dialogs {

struct PrintRequest {
  DWORD flags = 0;
  HWND owner = 0;
  std::string title;
  std::vector<DialogPrinter> printers;  // never empty
  int selected = 0;
  short orientation = DMORIENT_PORTRAIT;
};

struct FileRequest {
  bool save = false;
  HWND owner = 0;
  DWORD flags = 0;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  int filter_index = 0;                                      // 0-based
  std::string default_ext;
  std::string initial_file;
  std::string initial_dir;
};

struct ColorRequest {
  HWND owner = 0;
  COLORREF color = 0;
  std::array<COLORREF, 16> custom{};
};

// Each asks the provider; true when accepted, with the answer written back
// into the request (print: selected and orientation; colour: color and
// custom) or into `paths` (full paths). Cancelled and failed requests leave
// a note for the log.
bool ask_print(PrintRequest* request, std::string* provider, std::string* note);
bool ask_file(const FileRequest& request, std::vector<std::string>* paths, std::string* provider,
              std::string* note);
bool ask_color(ColorRequest* request, std::string* provider, std::string* note);

void add_log_entry(DialogLogEntry entry);
std::vector<DialogPrinter> dialog_printers();

}  // namespace twwin::dialogs
