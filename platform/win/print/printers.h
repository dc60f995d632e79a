// The printer list and the ways a job reaches a printer, inside the layer.
// The pure parts (the table parser, the status mapping, the job numbering)
// are in twwin_print_core and are tested without CUPS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/types.h"

namespace twwin::print {

enum class DeviceKind : std::uint8_t {
  kCups,    // a queue of the local CUPS scheduler
  kFolder,  // a file printer: jobs become files in a folder
  kIpp,     // an IPP printer addressed directly
};

struct Printer {
  std::string name;
  std::string comment;
  std::string location;
  DWORD status = 0;
  bool is_default = false;
  DeviceKind kind = DeviceKind::kCups;
  std::string target;  // the queue, the folder, or the ipp:// URI
  int dpi = 0;         // the printer's default resolution, 0 when unknown
};

// --- The printer table (printer_table.cpp) ----------------------------------

// Parses a printer table (format in PRINTERS.md). Relative folders are taken
// from `base_dir`. On a malformed line returns false with "line N: why".
bool parse_printer_table(std::string_view text, const std::string& base_dir,
                         std::vector<Printer>* printers, std::string* error);

// --- Status bits from IPP (printer_status.cpp) ------------------------------

inline constexpr int kIppStateIdle = 3;
inline constexpr int kIppStateProcessing = 4;
inline constexpr int kIppStateStopped = 5;

// The status bits for a printer-state value and its printer-state-reasons.
DWORD status_from_ipp(int state, const std::vector<std::string>& reasons);

// --- Job files (job_files.cpp) ----------------------------------------------

// The number of the next job in a folder holding `names`: one more than the
// highest NNNN.pdf, NNNN.raw or NNNN.json, 1 in an empty folder.
unsigned next_job_number(const std::vector<std::string>& names);
// "0001", "0042", "12345".
std::string job_stem(unsigned number);

// --- Delivery ----------------------------------------------------------------

struct Job {
  std::string name;
  bool drawn = false;  // a PDF of pages, else raw bytes
  std::string bytes;
  std::vector<std::vector<DrawItem>> pages;  // drawn jobs
};

// The NNNN.json record of a job: its name, format, size and, for drawn jobs,
// each page's display list.
std::string job_record(std::string_view job_name, bool drawn, std::size_t bytes,
                       const std::vector<std::vector<DrawItem>>& pages);

// Writes NNNN.pdf or NNNN.raw with NNNN.json beside it, both or neither
// (file_printer.cpp).
bool folder_exists(const std::string& folder);
bool deliver_to_folder(const std::string& folder, const Job& job, std::string* error);

// CUPS and IPP (cups_client.cpp; a build without libcups has none).
bool cups_available();
// The scheduler's queues. An unreachable scheduler gives an empty list.
std::vector<Printer> cups_printers();
// The default resolution of a CUPS queue or an IPP printer, 0 when unknown.
int ipp_resolution(const Printer& printer);
bool deliver_to_ipp(const Printer& printer, const Job& job, std::string* error);

// PDF and font files (cairo_output.cpp; a build without cairo has none).
bool make_pdf(const std::vector<std::vector<DrawItem>>& pages, int dpi, std::string* pdf,
              std::string* error);
// The font file fontconfig picks for a face, or false.
bool font_file_for(const LOGFONTA& font, std::string* bytes);

}  // namespace twwin::print
