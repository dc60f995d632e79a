// The whole input is a script file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "host/script_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = host::script::parse("fuzz.tws", text);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    // Every error names the file and a line.
    if (error->rfind("fuzz.tws:", 0) != 0) std::abort();
  }
  return 0;
}
