// The printing parts that need no printer: the status bits of IPP states and
// reasons, the printer table, the numbering of a file printer's jobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/print/print.h"
#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

// Each case gives an IPP printer state with its reasons and the status bits expected from
// status_from_ipp. The label puts the state and reasons in any failure message.
TEST(PrinterStatus, StatesAndReasonsMapToStatusBits) {
  struct Case {
    int state;
    std::vector<std::string> reasons;
    DWORD bits;
  };
  // The bits of the state and of each reason are ORed together. 0x89 is 0x1 for stopped, 0x80 for
  // offline and 0x8 for the jam. 0x420400 is 0x400 for processing, 0x20000 for toner low and
  // 0x400000 for the open cover.
  const Case cases[] = {
      {kIppStateIdle, {"none"}, 0},
      {kIppStateIdle, {}, 0},
      {kIppStateStopped, {"none"}, 0x1},
      {kIppStateIdle, {"paused"}, 0x1},
      {kIppStateProcessing, {}, 0x400},
      {kIppStateIdle, {"media-jam-error"}, 0x8},
      {kIppStateIdle, {"media-jam"}, 0x8},
      {kIppStateIdle, {"media-empty-error"}, 0x10},
      {kIppStateIdle, {"media-needed-warning"}, 0x10},
      {kIppStateIdle, {"offline-report"}, 0x80},
      {kIppStateIdle, {"output-area-full-warning"}, 0x800},
      {kIppStateIdle, {"toner-low-report"}, 0x20000},
      {kIppStateIdle, {"marker-supply-low-warning"}, 0x20000},
      {kIppStateIdle, {"toner-empty-error"}, 0x40000},
      {kIppStateIdle, {"marker-supply-empty-error"}, 0x40000},
      {kIppStateIdle, {"door-open-error"}, 0x400000},
      {kIppStateIdle, {"cover-open-report"}, 0x400000},
      // An error no bit stands for is a general error; the same reason as a
      // warning or a report is not.
      {kIppStateIdle, {"fuser-over-temp-error"}, 0x2},
      {kIppStateIdle, {"fuser-over-temp-warning"}, 0},
      {kIppStateIdle, {"connecting-to-device"}, 0},
      {kIppStateStopped, {"offline-report", "media-jam-error"}, 0x89},
      {kIppStateProcessing, {"toner-low-report", "cover-open-error"}, 0x420400},
  };
  for (const Case& c : cases) {
    std::string label = std::to_string(c.state);
    for (const std::string& r : c.reasons) label += " " + r;
    EXPECT_EQ(status_from_ipp(c.state, c.reasons), c.bits) << label;
  }
}

// Lines starting with '#' and blank lines are skipped. Fields are split on '|' and trimmed, and a
// trailing "\r" is ignored. A sixth field may be absent or empty, in which case the printer is not
// the default. Status is read as decimal or as 0x hex.
TEST(PrinterTable, ReadsPrintersWithCommentsDefaultsAndEachKindOfDevice) {
  const std::string text =
      "# name | status | comment | location | device | default\n"
      "\n"
      "Laser2 | 0 | Second floor | Room 204 | dir:spool | default\n"
      "  Jammed|0x88|||dir:/var/spool/jammed\n"
      "Front desk | 1024 | Colour, duplex | Lobby | ipp://127.0.0.1:8631/ipp/print |\r\n"
      "Queue | 0 | | | cups:office\n";
  std::vector<Printer> printers;
  std::string error;
  ASSERT_TRUE(parse_printer_table(text, "/etc/tw", &printers, &error)) << error;
  ASSERT_EQ(printers.size(), 4u);

  EXPECT_EQ(printers[0].name, "Laser2");
  EXPECT_EQ(printers[0].comment, "Second floor");
  EXPECT_EQ(printers[0].location, "Room 204");
  EXPECT_EQ(printers[0].kind, DeviceKind::kFolder);
  // "dir:spool" is relative and is joined to the table's folder, "/etc/tw". The absolute
  // "dir:/var/spool/jammed" below is kept as it is.
  EXPECT_EQ(printers[0].target, "/etc/tw/spool");  // relative to the table
  EXPECT_TRUE(printers[0].is_default);

  EXPECT_EQ(printers[1].name, "Jammed");
  EXPECT_EQ(printers[1].status, 0x88u);
  EXPECT_EQ(printers[1].comment, "");
  EXPECT_EQ(printers[1].target, "/var/spool/jammed");
  EXPECT_FALSE(printers[1].is_default);

  EXPECT_EQ(printers[2].name, "Front desk");
  EXPECT_EQ(printers[2].status, 1024u);
  // The comma inside the comment is ordinary text, since only '|' separates fields.
  EXPECT_EQ(printers[2].comment, "Colour, duplex");
  EXPECT_EQ(printers[2].kind, DeviceKind::kIpp);
  EXPECT_EQ(printers[2].target, "ipp://127.0.0.1:8631/ipp/print");

  EXPECT_EQ(printers[3].kind, DeviceKind::kCups);
  EXPECT_EQ(printers[3].target, "office");
}

TEST(PrinterTable, AMalformedLineIsAnErrorNamingTheLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"Laser | 0 | c | l", "found 4 fields"},
      {"Laser | 0 | c | l | dir:x | default | more", "found 7 fields"},
      {" | 0 | c | l | dir:x", "no name"},
      {"Laser | ready | c | l | dir:x", "not a number"},
      {"Laser | 0x | c | l | dir:x", "not a number"},
      {"Laser | -1 | c | l | dir:x", "not a number"},
      {"Laser | 99999999999 | c | l | dir:x", "not a number"},
      {"Laser | 0 | c | l | dir:", "folder is empty"},
      {"Laser | 0 | c | l | cups:", "queue is empty"},
      {"Laser | 0 | c | l | ipp://host", "ipp://HOST:PORT/PATH"},
      {"Laser | 0 | c | l | ipp://:631/ipp", "ipp://HOST:PORT/PATH"},
      {"Laser | 0 | c | l | ipp://host:0/ipp", "ipp://HOST:PORT/PATH"},
      {"Laser | 0 | c | l | ipp://host:99999/ipp", "ipp://HOST:PORT/PATH"},
      {"Laser | 0 | c | l | ipp://[::1]:x/ipp", "ipp://HOST:PORT/PATH"},
      {"Laser | 0 | c | l | lpt1:", "not dir:PATH"},
      {"Laser | 0 | c | l | dir:x | yes", "\"default\" or empty"},
      {"First | 0 | c | l | dir:x | default", "a second printer named \"First\""},
      {"Third | 0 | | | dir:y | default", "a second default"},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string("# printers\nFirst | 0 | | | dir:a | default\n") + c.line + "\n";
    // The output vector starts with one element, so the size check below shows that a failed parse
    // neither appends nor clears.
    std::vector<Printer> printers{Printer{}};
    std::string error;
    EXPECT_FALSE(parse_printer_table(text, "", &printers, &error)) << c.line;
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    EXPECT_EQ(printers.size(), 1u) << "the output is left alone on an error";
  }
}

TEST(JobFiles, NumbersFollowTheHighestJobInTheFolder) {
  struct Case {
    std::vector<std::string> names;
    unsigned next;
  };
  // In these cases only names made of at least four digits with a .pdf, .raw or .json extension
  // count. The next number is the highest such number plus 1, or 1 when there is none.
  const Case cases[] = {
      {{}, 1},
      {{".", "..", "notes.txt", ".job-AbC123"}, 1},
      {{"0001.pdf", "0001.json"}, 2},
      {{"0001.pdf", "0007.raw", "0003.json"}, 8},
      {{"0009.json"}, 10},  // a record alone still takes its number
      {{"9999.pdf", "9999.json"}, 10000},
      {{"12.pdf", "0002.txt", "x0005.pdf", "+005.pdf", "0004.pdf.tmp"}, 1},
      {{"10000.raw"}, 10001},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& n : c.names) label += n + " ";
    EXPECT_EQ(next_job_number(c.names), c.next) << label;
  }
  // job_stem pads to four digits with zeros and leaves longer numbers as they are, the same form
  // that next_job_number counts.
  EXPECT_EQ(job_stem(1), "0001");
  EXPECT_EQ(job_stem(42), "0042");
  EXPECT_EQ(job_stem(12345), "12345");
}

}  // namespace
}  // namespace twwin::print
