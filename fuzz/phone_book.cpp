// The whole input is read as a phone book and as a device list.
#include "comwire/ras/phone_book.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comwire/ras/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto book = comwire::ras::read_phone_book(text)) {
    // What was read is written back and read to the same entries.
    const auto again = comwire::ras::read_phone_book(comwire::ras::write_phone_book(*book));
    if (!again || *again != *book) std::abort();
  }
  if (const auto devices = comwire::ras::read_devices(text))
    for (const auto& d : *devices)
      if (d.type.size() > comwire::ras::kMaxDeviceType ||
          d.name.size() > comwire::ras::kMaxDeviceName)
        std::abort();
  return 0;
}
