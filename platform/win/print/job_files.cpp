// Numbering and describing the jobs of a file printer.
#include <charconv>
#include <cstdio>

#include "platform/win/print/printers.h"

namespace twwin::print {

unsigned next_job_number(const std::vector<std::string>& names) {
  unsigned highest = 0;
  for (const std::string& name : names) {
    const auto dot = name.find('.');
    // Skips names without a dot and names whose part before the first dot is shorter than four
    // characters, such as ".", ".." and ".job-" temp files.
    if (dot < 4 || dot == std::string::npos) continue;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    // Everything after the first dot must match exactly, so "0005.pdf.bak" is not counted.
    if (ext != "pdf" && ext != "raw" && ext != "json") continue;
    unsigned n = 0;
    // The whole stem must be digits: "0007.pdf" counts as 7, while "12ab.pdf" is skipped.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dot, n);
    if (ec != std::errc() || end != name.data() + dot) continue;
    if (n > highest) highest = n;
  }
  return highest + 1;
}

std::string job_stem(unsigned number) {
  char buf[16];
  // %04u pads to four digits but never truncates: 42 gives "0042" and 12345 gives "12345".
  std::snprintf(buf, sizeof buf, "%04u", number);
  return buf;
}

}  // namespace twwin::print
