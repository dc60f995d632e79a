// Printing: the printer list, raw jobs and printer DCs whose pages become one
// PDF. Printers come from CUPS, from a printer table file, or nowhere
// (platform/win/print/PRINTERS.md says how each is chosen and what the table
// holds). On a 32-bit build only table printers that are folders print, and
// drawn jobs fail: making PDF needs cairo, and the network needs libcups.
#pragma once

#include <string>

#include "platform/win/gdi.h"
#include "platform/win/types.h"

namespace twwin {

// EnumPrintersA flags and levels.
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x2;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x4;

// PRINTER_INFO_2A.Attributes.
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x4;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x10;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x40;

// PRINTER_INFO_2A.Status bits.
inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x1;
inline constexpr DWORD PRINTER_STATUS_ERROR = 0x2;
inline constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x4;
inline constexpr DWORD PRINTER_STATUS_PAPER_JAM = 0x8;
inline constexpr DWORD PRINTER_STATUS_PAPER_OUT = 0x10;
inline constexpr DWORD PRINTER_STATUS_MANUAL_FEED = 0x20;
inline constexpr DWORD PRINTER_STATUS_PAPER_PROBLEM = 0x40;
inline constexpr DWORD PRINTER_STATUS_OFFLINE = 0x80;
inline constexpr DWORD PRINTER_STATUS_IO_ACTIVE = 0x100;
inline constexpr DWORD PRINTER_STATUS_BUSY = 0x200;
inline constexpr DWORD PRINTER_STATUS_PRINTING = 0x400;
inline constexpr DWORD PRINTER_STATUS_OUTPUT_BIN_FULL = 0x800;
inline constexpr DWORD PRINTER_STATUS_NOT_AVAILABLE = 0x1000;
inline constexpr DWORD PRINTER_STATUS_WAITING = 0x2000;
inline constexpr DWORD PRINTER_STATUS_PROCESSING = 0x4000;
inline constexpr DWORD PRINTER_STATUS_INITIALIZING = 0x8000;
inline constexpr DWORD PRINTER_STATUS_WARMING_UP = 0x10000;
inline constexpr DWORD PRINTER_STATUS_TONER_LOW = 0x20000;
inline constexpr DWORD PRINTER_STATUS_NO_TONER = 0x40000;
inline constexpr DWORD PRINTER_STATUS_PAGE_PUNT = 0x80000;
inline constexpr DWORD PRINTER_STATUS_USER_INTERVENTION = 0x100000;
inline constexpr DWORD PRINTER_STATUS_OUT_OF_MEMORY = 0x200000;
inline constexpr DWORD PRINTER_STATUS_DOOR_OPEN = 0x400000;

// OpenPrinterA access.
inline constexpr DWORD PRINTER_ACCESS_USE = 0x8;

// StartDocA's failure, GetFontData's failure.
inline constexpr int SP_ERROR = -1;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

// Filled by the print dialog; printing takes Letter portrait from the printer.
struct DEVMODEA;

struct PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  DEVMODEA* pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  LPVOID pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  DEVMODEA* pDevMode;
  DWORD DesiredAccess;
};

struct DOC_INFO_1A {
  LPSTR pDocName;
  LPSTR pOutputFile;
  LPSTR pDatatype;
};

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PRINTER_INFO_2A) == 84);
static_assert(offsetof(PRINTER_INFO_2A, pComment) == 20);
static_assert(offsetof(PRINTER_INFO_2A, pLocation) == 24);
static_assert(offsetof(PRINTER_INFO_2A, Attributes) == 52);
static_assert(offsetof(PRINTER_INFO_2A, Status) == 72);
static_assert(sizeof(PRINTER_DEFAULTSA) == 12);
static_assert(sizeof(DOC_INFO_1A) == 12);
static_assert(sizeof(DOCINFOA) == 20);
#endif

// --- The spooler -------------------------------------------------------------

// Level 2 only; `flags` must ask for local printers or connections. With no
// buffer, or one smaller than `*needed`, returns FALSE with the size in
// `*needed`; otherwise fills the records and the strings they point to (after
// the records, in the same buffer) and the count in `*returned`.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                   DWORD* returned);
BOOL OpenPrinterA(LPSTR name, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
// Level 1 only. A data type of "RAW" (or none) sends the bytes as they are;
// returns the job number, 0 on failure.
DWORD StartDocPrinterA(HANDLE printer, DWORD level, BYTE* info);
BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD count, DWORD* written);
// Sends the job; FALSE when it could not be delivered (nothing is left behind).
BOOL EndDocPrinter(HANDLE printer);
// Drops a job that was not ended.
BOOL ClosePrinter(HANDLE printer);

// --- Printer DCs -------------------------------------------------------------
// CreateDCA(nullptr or "WINSPOOL", printer name, nullptr, nullptr) gives a DC
// over a Letter page at the printer's resolution (600 dpi when it names none).
// Each page is what was drawn between StartPage and EndPage; EndDoc sends the
// pages as one PDF. DeleteDC drops a document that was not ended.

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);
int StartDocA(HDC hdc, const DOCINFOA* info);  // job number, or SP_ERROR
int StartPage(HDC hdc);                        // > 0 on success
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
// table 0: the font file of the DC's font, as fontconfig resolves its face
// name; the bytes from `offset`, at most `size`; a null buffer asks for the
// size. GDI_ERROR when there is no file (and always on a 32-bit build).
DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);

// --- Where printers come from --------------------------------------------------

// Reads a printer table and uses it from now on. False with the reason
// ("FILE:LINE: what") when the file cannot be read or a line is malformed;
// the previous source stays.
bool set_printer_table(const std::string& path, std::string* error);
// No printers at all.
void set_no_printers();
// Back to the default: TW_PRINTERS when it is set, else CUPS.
void use_default_printers();

// Why the last failing call of this file failed, for messages.
std::string last_print_error();

}  // namespace twwin
