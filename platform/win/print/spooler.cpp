// The spooler's entry points and printer DCs over the printer sources.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/win/internal.h"
#include "platform/win/print/print.h"
#include "platform/win/print/printers.h"

namespace twwin {
namespace print {
namespace {

constexpr int kDefaultDpi = 600;
constexpr const char* kTableVariable = "TW_PRINTERS";

// kDefault looks up TW_PRINTERS or CUPS again on each listing; kTable serves the stored table;
// kNone lists nothing.
enum class SourceKind : std::uint8_t { kDefault, kTable, kNone };

// The printer is stored by value when the handle is opened, so later changes to the source do not
// affect an open handle. The job gathers WritePrinter bytes between StartDocPrinterA and
// EndDocPrinter.
struct OpenPrinter {
  Printer printer;
  bool in_doc = false;
  Job job;
};

// in_doc and in_page track the StartDoc/StartPage nesting. The job collects one display list per
// finished page.
struct PrinterDc {
  Printer printer;
  bool in_doc = false;
  bool in_page = false;
  Job job;
};

// One process-wide state object. next_job is shared by raw jobs and DC jobs, starts at 1 and grows
// by one for each document started.
struct Spooler {
  SourceKind source = SourceKind::kDefault;
  std::vector<Printer> table;
  std::map<HANDLE, OpenPrinter> open;
  std::map<HDC, PrinterDc> dcs;
  std::string last_error;
  DWORD next_job = 1;
};

// A function-local static, created on first use.
Spooler& spooler() {
  static Spooler s;
  return s;
}

// Returns false so callers can write `return fail(...)`. In BOOL and DWORD functions that false
// becomes 0.
bool fail(const std::string& why) {
  spooler().last_error = why;
  return false;
}

// Used by functions whose failure value is not 0, such as StartDocA returning SP_ERROR.
int failed(int result, const std::string& why) {
  fail(why);
  return result;
}

bool read_table(const std::string& path, std::vector<Printer>* printers) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read the printer table " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // Relative folders in the table are taken from the table's own folder.
  const auto slash = path.rfind('/');
  // "/etc/tw/printers" gives "/etc/tw", "/printers" gives "/", and "printers" gives ".".
  const std::string base = slash == std::string::npos ? "."
                           : slash == 0               ? "/"
                                                      : path.substr(0, slash);
  std::string error;
  if (!parse_printer_table(text.str(), base, printers, &error)) {
    return fail(path + ":" + error.substr(std::strlen("line ")));
  }
  return true;
}

// The printers of the current source; false when the table cannot be read.
bool current_printers(std::vector<Printer>* out) {
  Spooler& s = spooler();
  switch (s.source) {
    case SourceKind::kNone:
      out->clear();
      return true;
    case SourceKind::kTable:
      *out = s.table;
      return true;
    case SourceKind::kDefault:
      break;
  }
  if (const char* path = std::getenv(kTableVariable)) {
    out->clear();
    return *path == '\0' || read_table(path, out);
  }
  *out = cups_printers();
  return true;
}

// The whole list is fetched on each lookup, and the name must match exactly, including case.
bool find_printer(const char* name, Printer* out) {
  if (name == nullptr) return fail("no printer named");
  std::vector<Printer> printers;
  if (!current_printers(&printers)) return false;
  for (Printer& p : printers) {
    if (p.name == name) {
      *out = std::move(p);
      return true;
    }
  }
  return fail(std::string("no printer named \"") + name + "\"");
}

// Fails early when the job could not be delivered at all.
bool can_start(const Printer& p) {
  if (p.kind == DeviceKind::kFolder && !folder_exists(p.target)) {
    return fail("the file printer's folder " + p.target + " does not exist");
  }
  if (p.kind != DeviceKind::kFolder && !cups_available()) {
    return fail("this build cannot reach the printer " + p.name);
  }
  return true;
}

bool deliver(const Printer& p, const Job& job) {
  std::string error;
  const bool ok = p.kind == DeviceKind::kFolder ? deliver_to_folder(p.target, job, &error)
                                                : deliver_to_ipp(p, job, &error);
  // The error text is recorded only when delivery failed.
  return ok || fail(error);
}

std::string text_or(const char* s, const char* otherwise) {
  return s != nullptr ? std::string(s) : std::string(otherwise);
}

PrinterDc* printer_dc(HDC hdc) {
  auto& dcs = spooler().dcs;
  const auto it = dcs.find(hdc);
  return it == dcs.end() ? nullptr : &it->second;
}

// An unknown DC falls back to 600 dpi.
int dc_dpi(HDC hdc) {
  const detail::Dc* dc = detail::dc_of(hdc);
  return dc == nullptr ? kDefaultDpi : dc->dpi;
}

// Takes what was drawn since the page began.
std::vector<DrawItem> take_page(HDC hdc) {
  detail::Dc* dc = detail::dc_of(hdc);
  if (dc == nullptr) return {};
  std::vector<DrawItem> items;
  // The swap leaves the DC's list empty, so callers also use this to throw away drawing done
  // outside a page.
  items.swap(dc->items);
  return items;
}

}  // namespace
}  // namespace print

using namespace print;

namespace detail {

// Keeps `dcs` in step with deleted DCs, which drops any document that was not ended.
void printer_dc_deleted(HDC handle) { spooler().dcs.erase(handle); }

}  // namespace detail

// --- Sources -------------------------------------------------------------------

bool set_printer_table(const std::string& path, std::string* error) {
  std::vector<Printer> printers;
  // The table is read before anything changes, so on failure the source and stored table stay as
  // they were.
  if (!read_table(path, &printers)) {
    if (error != nullptr) *error = spooler().last_error;
    return false;
  }
  spooler().table = std::move(printers);
  spooler().source = SourceKind::kTable;
  return true;
}

void set_no_printers() {
  spooler().table.clear();
  spooler().source = SourceKind::kNone;
}

void use_default_printers() {
  spooler().table.clear();
  spooler().source = SourceKind::kDefault;
}

std::string last_print_error() { return spooler().last_error; }

// --- Listing -------------------------------------------------------------------

BOOL EnumPrintersA(DWORD flags, LPSTR /*name*/, DWORD level, BYTE* buffer, DWORD size,
                   DWORD* needed, DWORD* returned) {
  // The result pointers are checked before they are written.
  if (needed == nullptr || returned == nullptr) return fail("EnumPrintersA: no result pointers");
  *needed = 0;
  *returned = 0;
  if (level != 2) return fail("EnumPrintersA: only level 2");
  if ((flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) == 0) {
    return fail("EnumPrintersA: the flags ask for no printers");
  }
  std::vector<Printer> printers;
  if (!current_printers(&printers)) return 0;

  // Records first, then each record's strings.
  DWORD total = static_cast<DWORD>(printers.size() * sizeof(PRINTER_INFO_2A));
  for (const Printer& p : printers) {
    total += static_cast<DWORD>(p.name.size() + p.comment.size() + p.location.size() +
                                p.target.size() + 4);
  }
  *needed = total;
  // An empty list succeeds with zero needed and returned, and the buffer is not touched.
  if (total == 0) return 1;
  // Callers first pass no buffer to learn `*needed`, then call again with a buffer of that size.
  if (buffer == nullptr || size < total) return fail("EnumPrintersA: the buffer is too small");

  // Zero filling leaves every field not set below, such as pServerName and pDevMode, null or 0.
  std::memset(buffer, 0, total);
  auto* records = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
  // The strings area begins right after the last record. Each put copies one string with its NUL
  // and advances past it.
  char* strings = reinterpret_cast<char*>(buffer + printers.size() * sizeof(PRINTER_INFO_2A));
  const auto put = [&strings](const std::string& s) {
    char* at = strings;
    std::memcpy(at, s.c_str(), s.size() + 1);
    strings += s.size() + 1;
    return at;
  };
  for (std::size_t i = 0; i < printers.size(); ++i) {
    const Printer& p = printers[i];
    PRINTER_INFO_2A& r = records[i];
    r.pPrinterName = put(p.name);
    r.pComment = put(p.comment);
    r.pLocation = put(p.location);
    r.pPortName = put(p.target);
    // Folder printers are reported as local and all others as network; the default bit comes from
    // the printer's is_default.
    r.Attributes =
        (p.kind == DeviceKind::kFolder ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK) |
        (p.is_default ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    r.Status = p.status;
  }
  *returned = static_cast<DWORD>(printers.size());
  return 1;
}

// --- Raw jobs --------------------------------------------------------------------

BOOL OpenPrinterA(LPSTR name, HANDLE* printer, PRINTER_DEFAULTSA* /*defaults*/) {
  if (printer == nullptr) return fail("OpenPrinterA: no handle pointer");
  *printer = 0;
  Printer p;
  if (!find_printer(name, &p)) return 0;
  const HANDLE h = detail::new_handle();
  // new_handle returns 0 when no handle is free.
  if (h == 0) return fail("out of handles");
  spooler().open[h] = OpenPrinter{std::move(p), false, {}};
  *printer = h;
  return 1;
}

DWORD StartDocPrinterA(HANDLE printer, DWORD level, BYTE* info) {
  const auto it = spooler().open.find(printer);
  if (it == spooler().open.end()) return fail("StartDocPrinterA: not an open printer");
  OpenPrinter& op = it->second;
  if (level != 1 || info == nullptr) return fail("StartDocPrinterA: only level 1");
  if (op.in_doc) return fail("StartDocPrinterA: a document is already open");
  const auto* doc = reinterpret_cast<const DOC_INFO_1A*>(info);
  // The type is compared ignoring case, and a null type counts as raw.
  if (doc->pDatatype != nullptr && strcasecmp(doc->pDatatype, "RAW") != 0) {
    return fail(std::string("StartDocPrinterA: cannot send data of type ") + doc->pDatatype);
  }
  if (!can_start(op.printer)) return 0;
  op.in_doc = true;
  // A null document name becomes an empty one.
  op.job = Job{text_or(doc->pDocName, ""), false, {}, {}};
  // Post-increment returns this job's number and reserves the next.
  return spooler().next_job++;
}

BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD count, DWORD* written) {
  if (written != nullptr) *written = 0;
  const auto it = spooler().open.find(printer);
  if (it == spooler().open.end() || !it->second.in_doc) return fail("WritePrinter: no document");
  // A zero count with a null pointer is allowed and appends nothing.
  if (count > 0 && bytes == nullptr) return fail("WritePrinter: no bytes");
  if (count > 0) it->second.job.bytes.append(static_cast<const char*>(bytes), count);
  if (written != nullptr) *written = count;
  return 1;
}

BOOL EndDocPrinter(HANDLE printer) {
  const auto it = spooler().open.find(printer);
  if (it == spooler().open.end() || !it->second.in_doc) return fail("EndDocPrinter: no document");
  OpenPrinter& op = it->second;
  // The document is closed and its job moved out before delivery, so even a failed delivery ends
  // it. The handle stays open for another document.
  op.in_doc = false;
  const Job job = std::move(op.job);
  op.job = Job{};
  return deliver(op.printer, job) ? 1 : 0;
}

BOOL ClosePrinter(HANDLE printer) {
  // Closing a handle whose document was not ended throws its bytes away undelivered.
  return spooler().open.erase(printer) > 0 ? 1 : fail("ClosePrinter: not an open printer");
}

// --- Printer DCs ---------------------------------------------------------------------

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR /*output*/, const DEVMODEA* /*mode*/) {
  detail::ensure_started();
  // A null driver or "WINSPOOL" in any case is accepted.
  if (driver != nullptr && strcasecmp(driver, "WINSPOOL") != 0) {
    fail(std::string("CreateDCA: no driver ") + driver);
    return 0;
  }
  Printer p;
  if (!find_printer(device, &p)) return 0;
  int dpi = p.dpi;
  // A printer that reports no resolution is asked for one unless it is a folder. If that still
  // gives nothing, 600 dpi is used, so the page is 5100 x 6600 pixels.
  if (dpi <= 0 && p.kind != DeviceKind::kFolder) dpi = ipp_resolution(p);
  if (dpi <= 0) dpi = kDefaultDpi;
  // Letter: 8.5 x 11 inches.
  const HDC hdc = detail::new_dc(detail::DcKind::kPrinter, 0, dpi * 17 / 2, dpi * 11);
  if (hdc == 0) {
    fail("out of handles");
    return 0;
  }
  // The resolution is stored on the DC so EndDoc can pass it to make_pdf.
  detail::dc_of(hdc)->dpi = dpi;
  spooler().dcs[hdc] = PrinterDc{std::move(p), false, false, {}};
  return hdc;
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
  PrinterDc* pd = printer_dc(hdc);
  if (pd == nullptr) return failed(SP_ERROR, "StartDocA: not a printer DC");
  if (pd->in_doc) return failed(SP_ERROR, "StartDocA: a document is already open");
  if (!can_start(pd->printer)) return SP_ERROR;
  pd->in_doc = true;
  pd->in_page = false;
  pd->job = Job{info != nullptr ? text_or(info->lpszDocName, "") : "", true, {}, {}};
  // Discards anything drawn on the DC before the document began.
  take_page(hdc);
  return static_cast<int>(spooler().next_job++);
}

int StartPage(HDC hdc) {
  PrinterDc* pd = printer_dc(hdc);
  if (pd == nullptr || !pd->in_doc) return failed(0, "StartPage: no document");
  // Pages cannot nest.
  if (pd->in_page) return failed(0, "StartPage: the page has not ended");
  pd->in_page = true;
  // Drawing done between pages is discarded.
  take_page(hdc);
  return 1;
}

int EndPage(HDC hdc) {
  PrinterDc* pd = printer_dc(hdc);
  if (pd == nullptr || !pd->in_page) return failed(0, "EndPage: no page");
  pd->in_page = false;
  pd->job.pages.push_back(take_page(hdc));
  return 1;
}

int EndDoc(HDC hdc) {
  PrinterDc* pd = printer_dc(hdc);
  if (pd == nullptr || !pd->in_doc) return failed(0, "EndDoc: no document");
  // A page still open at EndDoc is kept as the last page rather than lost.
  if (pd->in_page) pd->job.pages.push_back(take_page(hdc));
  pd->in_doc = pd->in_page = false;
  Job job = std::move(pd->job);
  pd->job = Job{};
  std::string error;
  // The job has already been moved out of the DC, so if the PDF cannot be made the document is
  // dropped along with its pages.
  if (!make_pdf(job.pages, dc_dpi(hdc), &job.bytes, &error)) return failed(0, error);
  return deliver(pd->printer, job) ? 1 : 0;
}

int AbortDoc(HDC hdc) {
  PrinterDc* pd = printer_dc(hdc);
  if (pd == nullptr || !pd->in_doc) return failed(0, "AbortDoc: no document");
  pd->in_doc = pd->in_page = false;
  pd->job = Job{};
  // Clears what was drawn on the unfinished page.
  take_page(hdc);
  return 1;
}

DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
  const detail::Dc* dc = detail::dc_of(hdc);
  // Only table 0, the whole font file, is served.
  if (dc == nullptr || table != 0) return GDI_ERROR;
  const detail::GdiObject* font = detail::gdi_object(dc->state.font);
  if (font == nullptr) return GDI_ERROR;
  std::string bytes;
  // An offset equal to the file's size is allowed and leaves 0 bytes available.
  if (!font_file_for(font->font, &bytes) || offset > bytes.size()) return GDI_ERROR;
  const std::size_t available = bytes.size() - offset;
  if (buffer == nullptr) return static_cast<DWORD>(available);
  // At most `size` bytes are copied. For a 1000-byte file with offset 200 and size 4096, 800 bytes
  // are copied and 800 is returned.
  const std::size_t n = std::min<std::size_t>(available, size);
  std::memcpy(buffer, bytes.data() + offset, n);
  return static_cast<DWORD>(n);
}

}  // namespace twwin
