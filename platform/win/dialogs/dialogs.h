// The common dialogs: print, open, save and colour.
//
// Every request goes to one provider:
//   - scripted answers, when an answer file is set (set_dialog_answers, or the
//     environment variable TW_DIALOG_ANSWERS); one answer a line, taken in
//     order (DIALOGS.md has the format);
//   - the Qt plug-in (lib/libtwwin_qt.so beside libtwwin.so), loaded on first
//     use when a display exists (DISPLAY or WAYLAND_DISPLAY) and no answers
//     are set;
//   - none: every request is cancelled.
// Each request and its outcome is kept in a log the host can read.
#pragma once

#include <string>
#include <vector>

#include "platform/win/dialogs/dialog_types.h"

namespace twwin {

// ---------------------------------------------------------------------------
// Entry points.

BOOL PrintDlgA(PRINTDLGA* pd);
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
BOOL ChooseColorA(CHOOSECOLORA* cc);
// Why the last dialog call returned FALSE: 0 when the user cancelled.
DWORD CommDlgExtendedError();

// Size including the NUL when the buffer is too small, else the length.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// ---------------------------------------------------------------------------
// Providers.

// Takes answers from FILE, read at once; an empty path clears them (the
// environment variable then counts again). False, with the file name and line
// in `error`, when the file cannot be read or a line is malformed: the answers
// set before stay.
bool set_dialog_answers(const std::string& path, std::string* error);

enum class DialogProvider { kScripted, kQt, kNone };
// The provider that will answer the next request (loads the plug-in when a
// display exists and no answers are set).
DialogProvider dialog_provider();

// ---------------------------------------------------------------------------
// Printers for the print dialog. The printing side fills the list; without a
// source there are no printers.

struct DialogPrinter {
  std::string name;
  std::string status;  // in words ("Ready", "Paused", ...)
  std::string comment;
  std::string location;
  bool is_default = false;
};

using DialogPrinterSource = std::vector<DialogPrinter> (*)();
void set_dialog_printer_source(DialogPrinterSource source);  // nullptr: none

// ---------------------------------------------------------------------------
// The log of requests.

struct DialogLogEntry {
  std::string kind;      // "print", "open", "save", "color"
  std::string provider;  // "answers", "qt", "none"
  DWORD flags = 0;
  std::string title;
  std::string outcome;  // "ok", "cancel", "default" (PD_RETURNDEFAULT), "fail"
  std::string result;   // printer and orientation, the paths, or "R G B"
  std::string note;     // why it was cancelled or failed, when not the user
};

std::vector<DialogLogEntry> dialog_log();
void clear_dialog_log();
// The log as a JSON array of objects with the fields above.
std::string dialog_log_json();

}  // namespace twwin
