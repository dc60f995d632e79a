// The whole input is a script file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "host/script_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t steps = 0;
  const auto parsed = host::script::parse("fuzz.tws", text, &steps);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    // Every error names the file and a line.
    if (error->rfind("fuzz.tws:", 0) != 0) std::abort();
  }
  // However the blocks nest, the parser does a bounded amount of work a line.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (steps > 2 * lines) std::abort();
  return 0;
}
