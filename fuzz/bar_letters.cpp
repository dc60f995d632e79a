// The whole input as the value of SbOpen, TbCtrlSize, TbItemSize and TbBarMsg,
// copied into a buffer of its own size so that a read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "winbars32/core/letter_values.h"
#include "winbars32/testing/plain_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace winbars;
  const auto value = std::make_unique<char[]>(size == 0 ? 1 : size);
  std::memcpy(value.get(), data, size);
  const Cursor whole{static_cast<std::uint32_t>(size), value.get()};
  PlainNumbers numbers;

  std::int32_t widths[4];
  if (scan_part_widths(whole, numbers, widths) > 4) std::abort();

  Cursor cursor = whole;
  const ControlSettings settings = scan_control_settings(cursor, numbers, {7, 16});
  if (!cursor.empty() && settings.has_class_name) std::abort();
  if (std::strlen(settings.class_name) >= ControlSettings::kClassNameSize) std::abort();

  scan_item_size(whole, numbers, {7, 16});
  scan_message(whole, numbers);
  return 0;
}
