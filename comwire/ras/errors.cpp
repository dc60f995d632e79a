/*
 * Maps a failure number to the sentence RasGetErrorStringA copies out, by a linear search of one
 * fixed table. Numbers that are not in the table, kNone and kCancelled among them, give nothing.
 */
#include "comwire/ras/errors.h"

namespace comwire::ras {

std::optional<std::string_view> error_text(std::uint32_t number) {
  struct Text {
    std::uint32_t number;
    std::string_view text;
  };
  // Each number appears once, so the first match is the only one. A new failure number needs a row
  // here, or RasGetErrorStringA refuses it as an invalid parameter.
  static constexpr Text kTexts[] = {
      {error::kInvalidHandle, "The connection is not there any more."},
      {error::kNotEnoughMemory, "Not enough memory for the dial-up entry."},
      {error::kInvalidParameter, "A phone number or area code is too long for the entry."},
      {error::kAlreadyExists, "The dial-up entry already exists."},
      {error::kBufferTooSmall, "The buffer given is too small."},
      {error::kNoModem, "No modem is installed."},
      {error::kNoDialer, "No dialer is configured for the dial-up stand-in."},
      {error::kDialFailed, "The dial command did not bring the line up."},
      {error::kFolderUnusable, "The dial-up folder is missing or cannot be used."},
      {error::kPhoneBookDamaged, "The phone book is damaged; it was left as it is."},
      {error::kEntryNotFound, "The dial-up entry does not exist."},
      {error::kWrongRecordSize, "A record's size field does not match the record."},
      {error::kBadEntryName, "The entry name is not valid."},
      {error::kDevicesDamaged, "The device list is damaged."},
      {error::kWriteFailed, "The phone book could not be written."},
  };
  for (const auto& t : kTexts)
    if (t.number == number) return t.text;
  return std::nullopt;
}

}  // namespace comwire::ras
