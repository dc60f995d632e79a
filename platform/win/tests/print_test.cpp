// Printing through the layer's entry points onto file printers: the printer
// list, raw jobs, printer DCs whose pages become a PDF, and the failures.
#include "platform/win/print/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/win/twwin.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace twwin {
namespace {

namespace fs = std::filesystem;
using testsupport::read_text;
using testsupport::write_file;

// Sorted so that comparisons do not depend on directory iteration order.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Before each test, writes a five-printer table into a fresh scratch folder and installs it. After
// each test, restores the default source.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "out" folder is where the dir:out printers write. The folder for "Gone" is never
    // created.
    fs::create_directory(scratch_ / "out");
    // A line starting with # is skipped. The fields are name | status | comment | location |
    // destination, with an optional "default" field after them. Status may be decimal or hex, and
    // comment and location may be empty. The dir: paths resolve against the table's own folder, as
    // the expected sizes in the first test show.
    write_file(scratch_ / "printers.txt",
               "# the office\n"
               "Laser2 | 0 | Second floor | Room 204 | dir:out | default\n"
               "Jammed | 0x88 | Offline and jammed | Basement | dir:out\n"
               "Door | 0x400000 | | | dir:out\n"
               "Odd | 0x2000 | Waiting | | dir:out\n"
               "Gone | 0 | | | dir:missing\n");
    std::string error;
    ASSERT_TRUE(set_printer_table((scratch_ / "printers.txt").string(), &error)) << error;
  }
  void TearDown() override { use_default_printers(); }

  fs::path out() const { return scratch_ / "out"; }

  // Sends `bytes` as a raw job; the result of EndDocPrinter.
  static BOOL raw_job(const char* printer, const std::string& bytes, DWORD* job = nullptr) {
    HANDLE h = 0;
    char name[64];
    // OpenPrinterA takes a writable char*, so the name is copied into a buffer. Names longer than
    // 63 characters are cut short.
    std::snprintf(name, sizeof name, "%s", printer);
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(name, &h, &defaults)) return 0;
    char doc_name[] = "Tarn Print";
    char type[] = "RAW";
    DOC_INFO_1A info{doc_name, nullptr, type};
    const DWORD id = StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info));
    // The id is reported even when it is 0, so callers can see that StartDocPrinterA refused the
    // job.
    if (job != nullptr) *job = id;
    BOOL ok = 0;
    if (id != 0) {
      // In two writes, as a caller streaming a file would.
      const std::size_t half = bytes.size() / 2;
      DWORD written = 0;
      ok = WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(half), &written) &&
           written == half &&
           WritePrinter(h, const_cast<char*>(bytes.data() + half),
                        static_cast<DWORD>(bytes.size() - half), &written) &&
           written == bytes.size() - half && EndDocPrinter(h);
    }
    // Called on every path after a successful open.
    ClosePrinter(h);
    return ok;
  }

  testsupport::ScratchDir scratch_;
};

TEST_F(PrintTest, EnumPrintersTellsTheSizeFirstThenFillsRecordsAndTheirStrings) {
  DWORD needed = 0;
  // Starts at 99 to show that the size-only call resets it to 0.
  DWORD count = 99;
  char name[] = "";
  // Flags 6 combine local printers and connections. With no buffer, the call fails and reports the
  // size it needs.
  ASSERT_FALSE(EnumPrintersA(6, name, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  // The size is the five records plus every string with its NUL: name, comment and location per
  // printer, then each printer's absolute destination path. For example, "Laser2" counts 7 bytes
  // and an empty comment counts 1 byte.
  std::size_t strings = 0;
  for (const char* s : {"Laser2", "Second floor", "Room 204", "Jammed", "Offline and jammed",
                        "Basement", "Door", "", "", "Odd", "Waiting", "", "Gone", "", ""}) {
    strings += std::strlen(s) + 1;
  }
  for (const char* folder : {"out", "out", "out", "out", "missing"}) {
    strings += (scratch_ / folder).string().size() + 1;
  }
  ASSERT_EQ(needed, 5 * sizeof(PRINTER_INFO_2A) + strings);

  // One byte short is still too small, and nothing is written.
  std::vector<BYTE> buffer(needed + 16, 0xEE);
  // A buffer one byte short fails, and the untouched first byte shows that nothing partial was
  // written.
  ASSERT_FALSE(EnumPrintersA(6, name, 2, buffer.data(), needed - 1, &needed, &count));
  EXPECT_EQ(buffer[0], 0xEE);

  ASSERT_TRUE(EnumPrintersA(6, name, 2, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(buffer[needed], 0xEE) << "nothing past the size it asked for";
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  // The strings must lie after the record array and inside the size that was asked for, packed
  // into the caller's buffer.
  const auto inside = [&](const char* p) {
    const auto* b = reinterpret_cast<const BYTE*>(p);
    return b >= buffer.data() + 5 * sizeof(PRINTER_INFO_2A) && b < buffer.data() + needed;
  };
  struct Expect {
    const char* name;
    const char* comment;
    const char* location;
    DWORD status;
    bool is_default;
  };
  const Expect expect[] = {{"Laser2", "Second floor", "Room 204", 0, true},
                           {"Jammed", "Offline and jammed", "Basement", 0x88, false},
                           {"Door", "", "", 0x400000, false},
                           {"Odd", "Waiting", "", 0x2000, false},
                           {"Gone", "", "", 0, false}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expect[i].name);
    ASSERT_TRUE(inside(info[i].pPrinterName) && inside(info[i].pComment) &&
                inside(info[i].pLocation));
    EXPECT_STREQ(info[i].pPrinterName, expect[i].name);
    EXPECT_STREQ(info[i].pComment, expect[i].comment);
    EXPECT_STREQ(info[i].pLocation, expect[i].location);
    EXPECT_EQ(info[i].Status, expect[i].status);
    // Only Laser2 has the "default" field, so only it carries the default attribute.
    EXPECT_EQ((info[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0, expect[i].is_default);
  }

  // Only level 2, and the flags must ask for printers.
  EXPECT_FALSE(EnumPrintersA(6, name, 1, buffer.data(), needed, &needed, &count));
  EXPECT_FALSE(EnumPrintersA(1, name, 2, buffer.data(), needed, &needed, &count));
}

TEST_F(PrintTest, PrinterSourcesNoneTableVariableAndMalformedTables) {
  DWORD needed = 1;
  DWORD count = 1;
  // An empty source. Enumerating it succeeds with nothing, and opening a printer or making a DC
  // fails.
  set_no_printers();
  EXPECT_TRUE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
  HANDLE h = 0;
  char laser[] = "Laser2";
  EXPECT_FALSE(OpenPrinterA(laser, &h, nullptr));
  EXPECT_EQ(CreateDCA(nullptr, "Laser2", nullptr, nullptr), 0u);

  // A malformed table is refused with its line, and the source stays.
  write_file(scratch_ / "bad.txt", "Fine | 0 | | | dir:out\n\nBroken | zero | | | dir:out\n");
  std::string error;
  EXPECT_FALSE(set_printer_table((scratch_ / "bad.txt").string(), &error));
  EXPECT_EQ(error, (scratch_ / "bad.txt").string() + ":3: the status is not a number: \"zero\"");
  // The refused table did not replace the empty source, so there are still no printers.
  EXPECT_TRUE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_FALSE(set_printer_table((scratch_ / "nowhere.txt").string(), &error));

  // By default the table named by TW_PRINTERS, read when asked.
  use_default_printers();
  // The table named by TW_PRINTERS is read at call time. The call fails only because there is no
  // buffer, and the size it needs covers more than the five records.
  ASSERT_EQ(setenv("TW_PRINTERS", (scratch_ / "printers.txt").c_str(), 1), 0);
  EXPECT_FALSE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_GT(needed, 5 * sizeof(PRINTER_INFO_2A));
  ASSERT_EQ(setenv("TW_PRINTERS", (scratch_ / "bad.txt").c_str(), 1), 0);
  // A malformed table behind the variable yields no printers. last_print_error carries the same
  // path:line message that set_printer_table gives.
  EXPECT_FALSE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(last_print_error(),
            (scratch_ / "bad.txt").string() + ":3: the status is not a number: \"zero\"");
  ASSERT_EQ(setenv("TW_PRINTERS", "", 1), 0);  // set but empty: no printers
  EXPECT_TRUE(EnumPrintersA(6, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  // Cleared so that later tests do not read this table.
  unsetenv("TW_PRINTERS");
}

TEST_F(PrintTest, RawJobsArriveByteForByteUnderTheNextNumber) {
  std::string bytes;
  // 3 * 256 + 5 = 773 bytes, in which byte i is i & 0xFF, so every byte value appears.
  for (int i = 0; i < 3 * 256 + 5; ++i) bytes += static_cast<char>(i & 0xFF);
  // An existing 0004 file, whatever its extension, makes the next job 0005. Each raw job writes a
  // .raw file with its bytes and a .json record.
  write_file(out() / "0004.pdf", "earlier job");
  ASSERT_TRUE(raw_job("Laser2", bytes));
  ASSERT_TRUE(raw_job("Jammed",
                      "\x1B"
                      "E second"));
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"0004.pdf", "0005.json", "0005.raw",
                                                       "0006.json", "0006.raw"}));
  EXPECT_EQ(read_text(out() / "0005.raw"), bytes);
  EXPECT_EQ(read_text(out() / "0005.json"),
            "{\"name\":\"Tarn Print\",\"format\":\"raw\",\"bytes\":773}\n");
  EXPECT_EQ(read_text(out() / "0006.raw"),
            "\x1B"
            "E second");
}

TEST_F(PrintTest, JobsThatCannotBeDeliveredFailCleanly) {
  // An unknown printer, and a file printer whose folder is missing.
  HANDLE h = 0;
  char unknown[] = "Nobody";
  EXPECT_FALSE(OpenPrinterA(unknown, &h, nullptr));
  // A failed open leaves the handle at 0.
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(CreateDCA(nullptr, "Nobody", nullptr, nullptr), 0u);
  DWORD job = 7;
  // Gone is in the table, so the open succeeds. StartDocPrinterA then refuses the job because the
  // folder is missing, and raw_job reports id 0.
  EXPECT_FALSE(raw_job("Gone", "bytes", &job));
  EXPECT_EQ(job, 0u) << "StartDocPrinterA refuses the job";
  EXPECT_NE(last_print_error().find("missing does not exist"), std::string::npos)
      << last_print_error();
  // A DC for a printer with a missing folder is still made. The failure comes at StartDocA as
  // SP_ERROR.
  const HDC gone = CreateDCA(nullptr, "Gone", nullptr, nullptr);
  ASSERT_NE(gone, 0u);
  DOCINFOA doc{sizeof(DOCINFOA), "Tarn Print Job", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocA(gone, &doc), SP_ERROR);
  EXPECT_EQ(StartPage(gone), 0) << "no document";
  EXPECT_TRUE(DeleteDC(gone));

  // The folder goes away while the job is open: the job fails, and the
  // folder, made again, holds nothing of it.
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Laser2"), &h, nullptr));
  // A null datatype is accepted, as the next assertion shows.
  DOC_INFO_1A info{const_cast<char*>("Tarn Print"), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, const_cast<char*>("abc"), 3, &written));
  fs::remove_all(out());
  // The folder is removed after a write has succeeded, so only EndDocPrinter fails. Nothing makes
  // the folder again, as the check at the end shows.
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_FALSE(WritePrinter(h, const_cast<char*>("abc"), 3, &written)) << "the job is over";
  EXPECT_TRUE(ClosePrinter(h));
  // A handle that has been closed once is refused the second time.
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_FALSE(fs::exists(out()));

  // Data types other than raw are refused; so is a second document.
  fs::create_directory(out());
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Laser2"), &h, nullptr));
  DOC_INFO_1A emf{const_cast<char*>("x"), nullptr, const_cast<char*>("NT EMF 1.008")};
  // An EMF datatype is refused, then level 2, then a second StartDocPrinterA while a document is
  // open.
  EXPECT_EQ(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&emf)), 0u);
  EXPECT_EQ(StartDocPrinterA(h, 2, reinterpret_cast<BYTE*>(&info)), 0u);
  ASSERT_NE(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info)), 0u);
  EXPECT_EQ(StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&info)), 0u);
  EXPECT_TRUE(ClosePrinter(h)) << "closing drops the unfinished job";
  EXPECT_TRUE(files_in(out()).empty());
}

TEST_F(PrintTest, PrinterDcsMeasureALetterPageAndDropUnfinishedDocuments) {
  const HDC dc = CreateDCA(nullptr, "Laser2", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  // The values are 600 dpi and 5100 × 6600 pixels, which is 8.5 × 11 inches, letter size.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 5100);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 6600);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  // ReleaseDC returns 0 for a printer DC, and a DISPLAY driver with a printer name gives no DC.
  EXPECT_EQ(ReleaseDC(0, dc), 0) << "a printer DC is deleted, not released";
  EXPECT_EQ(CreateDCA("DISPLAY", "Laser2", nullptr, nullptr), 0u);

  DOCINFOA doc{sizeof(DOCINFOA), "Tarn Print Job", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  // A second StartDocA while a document is open fails, and so does EndPage before StartPage.
  EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), 0) << "no page yet";
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 10, 10, "dropped", 7);
  // AbortDoc discards the open page, so EndDoc then finds no document and the display list is
  // empty.
  EXPECT_EQ(AbortDoc(dc), 1);
  EXPECT_EQ(EndDoc(dc), 0);
  EXPECT_TRUE(dc_display_list(dc).empty());

  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 10, 10, "dropped too", 11);
  // Deleting the DC with a page open drops the document, and no file appears. A second DeleteDC on
  // the same handle fails.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(files_in(out()).empty());
}

#if TWWIN_RENDERS

bool have_program(const char* name) {
  return testsupport::run_process({"/bin/sh", "-c", std::string("command -v ") + name}).exit_code ==
         0;
}

struct Word {
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// The words pdftotext finds on a page, with their boxes in points.
std::vector<Word> words_on_page(const fs::path& pdf, int page) {
  const std::string p = std::to_string(page);
  const auto r = testsupport::run_process(
      {"/usr/bin/env", "pdftotext", "-bbox", "-f", p, "-l", p, pdf.string(), "-"});
  std::vector<Word> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4]), (*it)[5]});
  }
  return words;
}

// Lists each word with its top-left corner, for failure messages.
std::string all_words(const std::vector<Word>& words) {
  std::string out;
  for (const Word& w : words) {
    out += w.text + "@(" + std::to_string(w.x_min) + "," + std::to_string(w.y_min) + ") ";
  }
  return out;
}

// Returns the first exact match. The pointer stays valid only while the vector lives.
const Word* find_word(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

TEST_F(PrintTest, ADrawnJobOfTwoPagesBecomesALetterPdfWithTheTextWhereItWasDrawn) {
  if (!have_program("pdfinfo") || !have_program("pdftotext")) {
    GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
  }
  const HDC dc = CreateDCA(nullptr, "Laser2", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  LOGFONTA lf{};
  // At 600 dpi, -MulDiv(12, 600, 72) = -100. The record below shows the font height as 100.
  lf.lfHeight = -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);  // 12 points
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  const HFONT font = CreateFontIndirectA(&lf);
  const HGDIOBJ old_font = SelectObject(dc, font);
  DOCINFOA doc{sizeof(DOCINFOA), "Tarn Print Job", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);

  ASSERT_GT(StartPage(dc), 0);
  SetBkMode(dc, TRANSPARENT);
  // 600 and 1200 pixels at 600 dpi are 1 and 2 inches, which is 72 and 144 points, the values
  // checked below.
  TextOutA(dc, 600, 1200, "Schedule", 8);  // one inch in, two down
  // With TA_RIGHT the reference point is the text's right end. 4500 and 6000 pixels become 540 and
  // 720 points.
  SetTextAlign(dc, TA_RIGHT);
  TextOutA(dc, 4500, 6000, "Total", 5);
  SetTextAlign(dc, TA_LEFT);
  Rectangle(dc, 600, 1500, 4500, 1800);
  ASSERT_GT(EndPage(dc), 0);

  ASSERT_GT(StartPage(dc), 0);
  // 3000 pixels is 360 points on both axes.
  TextOutA(dc, 3000, 3000, "Continued", 9);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  SelectObject(dc, old_font);
  DeleteObject(font);
  ASSERT_TRUE(DeleteDC(dc));

  // The first job in an empty folder is numbered 0001, with a PDF and its record.
  ASSERT_EQ(files_in(out()), (std::vector<std::string>{"0001.json", "0001.pdf"}));
  const auto info =
      testsupport::run_process({"/usr/bin/env", "pdfinfo", (out() / "0001.pdf").string()});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +2\n"))) << info.out;
  // Letter size is 8.5 × 72 by 11 × 72 points.
  EXPECT_TRUE(std::regex_search(info.out, std::regex(R"(Page size: +612 x 792 pts \(letter\))")))
      << info.out;

  // Device pixels at 600 dpi are 0.12 points; the text's cell starts at its
  // reference point (left and top alignment), or ends there (right).
  const std::vector<Word> first = words_on_page(out() / "0001.pdf", 1);
  const Word* schedule = find_word(first, "Schedule");
  ASSERT_NE(schedule, nullptr) << all_words(first);
  EXPECT_NEAR(schedule->x_min, 72, 1.5);
  EXPECT_NEAR(schedule->y_min, 144, 3);
  const Word* total = find_word(first, "Total");
  ASSERT_NE(total, nullptr) << all_words(first);
  EXPECT_NEAR(total->x_max, 540, 3);
  EXPECT_NEAR(total->y_min, 720, 3);
  EXPECT_EQ(find_word(first, "Continued"), nullptr);
  const std::vector<Word> second = words_on_page(out() / "0001.pdf", 2);
  const Word* continued = find_word(second, "Continued");
  ASSERT_NE(continued, nullptr) << all_words(second);
  EXPECT_NEAR(continued->x_min, 360, 1.5);
  EXPECT_NEAR(continued->y_min, 360, 3);

  // The record holds the name, the format and each page's display list.
  const std::string record = read_text(out() / "0001.json");
  // The byte count is not fixed, so only the start of the record is compared.
  EXPECT_EQ(record.rfind("{\"name\":\"Tarn Print Job\",\"format\":\"pdf\",\"bytes\":", 0), 0u);
  EXPECT_NE(record.find("\"pages\":[[{\"kind\":\"text\",\"rect\":"), std::string::npos);
  // For left-aligned text, both origin and at are the drawn point.
  EXPECT_NE(record.find("\"origin\":[600,1200],\"at\":[600,1200],\"text\":\"Schedule\","
                        "\"font\":{\"face\":\"Arial\",\"height\":100,"),
            std::string::npos)
      << record;
  EXPECT_NE(record.find("{\"kind\":\"rectangle\",\"rect\":[600,1500,4500,1800],\"pen\":\"000000\""),
            std::string::npos);
  // "}],[" closes page one's list and opens page two's.
  EXPECT_NE(record.find("}],[{\"kind\":\"text\""), std::string::npos) << "a second page";
  EXPECT_NE(record.find("\"text\":\"Continued\""), std::string::npos);
}

TEST_F(PrintTest, GetFontDataGivesTheFileOfTheSelectedFace) {
  const HDC dc = CreateDCA(nullptr, "Laser2", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  LOGFONTA lf{};
  lf.lfHeight = -100;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Courier New");
  const HFONT font = CreateFontIndirectA(&lf);
  SelectObject(dc, font);
  // A null buffer returns the whole font file's size.
  const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, 1000u);
  std::vector<unsigned char> head(8, 0xEE);
  // Only the 4 requested bytes are copied, and byte 4 keeps its sentinel.
  ASSERT_EQ(GetFontData(dc, 0, 0, head.data(), 4), 4u);
  EXPECT_EQ(head[4], 0xEE) << "no more than asked for";
  // An sfnt file: TrueType or CFF outlines.
  const std::string magic(head.begin(), head.begin() + 4);
  EXPECT_TRUE(magic == std::string("\0\1\0\0", 4) || magic == "OTTO" || magic == "true")
      << "magic " << magic;
  std::vector<unsigned char> tail(16);
  // Near the end only the remaining 3 bytes come back, and an offset past the end is GDI_ERROR.
  EXPECT_EQ(GetFontData(dc, 0, size - 3, tail.data(), 16), 3u);
  EXPECT_EQ(GetFontData(dc, 0, size + 1, tail.data(), 16), GDI_ERROR);
  // A nonzero table tag is refused, so only table 0, the whole file, is served.
  EXPECT_EQ(GetFontData(dc, 0x70616D63, 0, tail.data(), 16), GDI_ERROR) << "tables: not kept";
  DeleteDC(dc);
  DeleteObject(font);
}

#endif  // TWWIN_RENDERS

}  // namespace
}  // namespace twwin
