// The whole input is a printer table.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/print/printers.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A heap copy of exactly the input's size, so that any overrun is caught.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<twwin::print::Printer> printers;
  std::string error;
  if (twwin::print::parse_printer_table(text, "/base", &printers, &error)) {
    require(error.empty());
    int defaults = 0;
    for (std::size_t i = 0; i < printers.size(); ++i) {
      const twwin::print::Printer& p = printers[i];
      require(!p.name.empty() && !p.target.empty());
      require(p.name.find('|') == std::string::npos && p.name.find('\n') == std::string::npos);
      for (std::size_t j = 0; j < i; ++j) require(printers[j].name != p.name);
      defaults += p.is_default ? 1 : 0;
    }
    require(defaults <= 1);
  } else {
    require(error.rfind("line ", 0) == 0);
    require(printers.empty());
  }
  return 0;
}
