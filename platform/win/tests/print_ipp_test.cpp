// A drawn job and a raw job sent to a real IPP printer on loopback
// (ippeveprinter, started here with its own spool folder and without DNS-SD
// advertising), and the printer list when no CUPS scheduler answers.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/print/print.h"
#include "platform/win/twwin.h"
#include "tests/support/background_process.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace twwin {
namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;

// Runs "command -v" through /bin/sh and keeps only the first output line as the path. A nonzero
// exit means the program is not on PATH, and the test then skips rather than fails.
std::optional<std::string> program_path(const char* name) {
  const auto r = testsupport::run_process({"/bin/sh", "-c", std::string("command -v ") + name});
  if (r.exit_code != 0) return std::nullopt;
  return r.out.substr(0, r.out.find('\n'));
}

// Binds a loopback TCP socket to port 0 so the kernel picks a free port, then reads that port back
// with getsockname and closes the socket. A result of 0 means bind or getsockname failed, which
// callers assert against.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

bool accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// The two attributes requested from Get-Jobs for one job. A job with an empty name is never
// reported.
struct JobSeen {
  std::string name;
  std::string format;
};

// The printer's jobs, as Get-Jobs reports them.
std::vector<JobSeen> jobs_of(const std::string& uri, int port) {
  std::vector<JobSeen> jobs;
  // Plain HTTP with a 5000 ms timeout. If the connection fails, the list comes back empty and the
  // caller's size check fails.
  http_t* http =
      httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (http == nullptr) return jobs;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  // Limits the response to the two fields that JobSeen holds.
  const char* wanted[] = {"job-name", "document-format"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
  JobSeen job;
  // In the response, each job's attributes form one group, and a nameless separator attribute ends
  // the group. finish keeps the collected job only if it has a name, then clears it, so the
  // operation-attributes group, which has no job-name, adds nothing.
  const auto finish = [&] {
    if (!job.name.empty()) jobs.push_back(job);
    job = JobSeen{};
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr;
       a = ippNextAttribute(response)) {
    if (ippGetName(a) == nullptr) {
      finish();
      continue;
    }
    const std::string name = ippGetName(a);
    const char* value = ippGetString(a, 0, nullptr);
    if (name == "job-name" && value != nullptr) job.name = value;
    if (name == "document-format" && value != nullptr) job.format = value;
  }
  // The last group has no separator after it, so it is closed here.
  finish();
  ippDelete(response);
  httpClose(http);
  return jobs;
}

TEST(PrintIpp, ADrawnAndARawJobReachARealIppPrinterWithTheirNames) {
  const auto printer = program_path("ippeveprinter");
  if (!printer) GTEST_SKIP() << "ippeveprinter (cups-ipp-utils) is not installed";
  const auto bus_daemon = program_path("dbus-daemon");
  if (!bus_daemon) GTEST_SKIP() << "dbus-daemon is not installed (ippeveprinter needs a bus)";

  testsupport::ScratchDir scratch;
  // Passed to ippeveprinter as -d. The received documents are looked for here after the jobs.
  fs::create_directory(scratch / "spool");
  // ippeveprinter opens its DNS-SD client even with advertising off, and that
  // client wants a message bus: it gets a private one.
  const std::string bus = "unix:path=" + (scratch / "bus").string();
  // A private session bus at a socket file in the scratch folder. The loop below waits for that
  // file for up to 100 × 50 ms = 5 s and goes on either way.
  BackgroundProcess dbus({*bus_daemon, "--session", "--nofork", "--nopidfile", "--address=" + bus});
  for (int i = 0; i < 100 && !fs::exists(scratch / "bus"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const int port = free_port();
  ASSERT_GT(port, 0);
  // -k keeps spooled files so their bytes can be compared, and -r off turns off DNS-SD
  // registration. -f accepts PDF for the drawn job and raw for the raw job. The environment
  // variable sends the printer's DNS-SD client to the private bus.
  BackgroundProcess ipp(
      {*printer, "-n", "localhost", "-p", std::to_string(port), "-d", (scratch / "spool").string(),
       "-k", "-r", "off", "-f", "application/pdf,application/vnd.cups-raw", "Tarn Test Printer"},
      {"DBUS_SYSTEM_BUS_ADDRESS=" + bus});
  bool up = false;
  // Polls for up to 200 rounds. A value from wait_for stops the polling with up still false, and
  // any other round tries a connect.
  for (int i = 0; i < 200 && !up; ++i) {
    if (ipp.wait_for(50).has_value()) break;
    up = accepts(port);
  }
  if (!up) GTEST_SKIP() << "ippeveprinter did not start: " << ipp.output();

  const std::string uri = "ipp://127.0.0.1:" + std::to_string(port) + "/ipp/print";
  // One table row: name, status, comment, location and destination. Here the destination is the
  // IPP URI, and "Lab" is the name that the calls below use.
  testsupport::write_file(scratch / "printers.txt", "Lab | 0 | Loopback | Here | " + uri + "\n");
  std::string error;
  ASSERT_TRUE(set_printer_table((scratch / "printers.txt").string(), &error)) << error;

  // The drawn job: two pages at the printer's own resolution.
  const HDC dc = CreateDCA(nullptr, "Lab", nullptr, nullptr);
  ASSERT_NE(dc, 0u) << last_print_error();
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_GT(dpi, 0);
  // The page width is 8.5 inches at the DC's resolution. For example, at 600 dpi, 600 * 17 / 2 =
  // 5100.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), dpi * 17 / 2);
  // "Tarn Print Job" becomes the drawn job's job-name that is checked below.
  DOCINFOA doc{sizeof(DOCINFOA), "Tarn Print Job", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0) << last_print_error();
  for (const char* text : {"Page one", "Page two"}) {
    ASSERT_GT(StartPage(dc), 0);
    // Both strings are exactly 8 characters long.
    TextOutA(dc, dpi, dpi, text, 8);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0) << last_print_error();
  DeleteDC(dc);

  // The raw job.
  std::string raw;
  // Byte i is (7 * i) mod 256. Since 7 is odd, each run of 256 bytes holds every byte value,
  // including zero. For example, i = 37 gives 259 & 0xFF = 3.
  for (int i = 0; i < 5000; ++i) raw += static_cast<char>((i * 7) & 0xFF);
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Lab"), &h, nullptr)) << last_print_error();
  // The fields are the document name, no output file, and the RAW datatype. "Tarn Print" is the
  // second job name expected.
  DOC_INFO_1A info{const_cast<char*>("Tarn Print"), nullptr, const_cast<char*>("RAW")};
  ASSERT_NE(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, raw.data(), static_cast<DWORD>(raw.size()), &written));
  ASSERT_TRUE(EndDocPrinter(h)) << last_print_error();
  ClosePrinter(h);

  const std::vector<JobSeen> jobs = jobs_of(uri, port);
  ASSERT_EQ(jobs.size(), 2u);
  std::vector<std::string> names{jobs[0].name, jobs[1].name};
  // The job order from Get-Jobs is not fixed, so the names are sorted first. "Tarn Print" sorts
  // first because it is a prefix of the other name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Tarn Print", "Tarn Print Job"}));

  // The spool keeps what arrived: a PDF, and the raw bytes as they were sent.
  bool pdf = false;
  bool same = false;
  std::string seen;
  // The flags are OR-ed over every spool file. seen lists each file's name and size for the
  // failure message.
  for (const auto& e : fs::directory_iterator(scratch / "spool")) {
    const std::string content = testsupport::read_text(e.path());
    seen += e.path().filename().string() + " (" + std::to_string(content.size()) + " bytes) ";
    // rfind with position 0 works as a starts-with test.
    pdf = pdf || content.rfind("%PDF-", 0) == 0;
    same = same || content == raw;
  }
  EXPECT_TRUE(pdf) << seen;
  EXPECT_TRUE(same) << seen;

  // A printer that has gone fails the job and says so.
  ipp.kill_now();
  ipp.wait();
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Lab"), &h, nullptr));
  ASSERT_NE(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info)), 0u);
  ASSERT_TRUE(WritePrinter(h, raw.data(), 10, &written));
  // The writes still succeed. The failure shows only at EndDocPrinter, and its message names the
  // printer.
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_NE(last_print_error().find("Lab"), std::string::npos) << last_print_error();
  ClosePrinter(h);
  // Puts back the default printer source so this table does not leak into later tests.
  use_default_printers();
}

TEST(PrintIpp, NoSchedulerMeansAnEmptyCupsList) {
  // Nothing listens on the port a fresh socket was just given.
  const int port = free_port();
  ASSERT_GT(port, 0);
  // Points the CUPS client at a loopback port that nothing listens on, and clears TW_PRINTERS so
  // the default source falls through to CUPS.
  ASSERT_EQ(setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1), 0);
  unsetenv("TW_PRINTERS");
  use_default_printers();
  // Both start at 1 to show that the call sets them to 0.
  DWORD needed = 1;
  DWORD count = 1;
  EXPECT_TRUE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(CreateDCA(nullptr, "Anything", nullptr, nullptr), 0u);
}

}  // namespace
}  // namespace twwin
