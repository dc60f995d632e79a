// Numbers the dial-up calls answer with. The stand-in's own come from the
// remote access range and each has its own text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace comwire::ras {

namespace error {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kInvalidHandle = 6;  // the connection is gone
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kBufferTooSmall = 603;
inline constexpr std::uint32_t kCancelled = 1223;
inline constexpr std::uint32_t kNoModem = 10001;
// The stand-in's own.
inline constexpr std::uint32_t kNoDialer = 760;
inline constexpr std::uint32_t kDialFailed = 761;
inline constexpr std::uint32_t kFolderUnusable = 762;
inline constexpr std::uint32_t kPhoneBookDamaged = 763;
inline constexpr std::uint32_t kEntryNotFound = 764;
inline constexpr std::uint32_t kWrongRecordSize = 765;
inline constexpr std::uint32_t kBadEntryName = 766;
inline constexpr std::uint32_t kDevicesDamaged = 767;
inline constexpr std::uint32_t kWriteFailed = 768;
}  // namespace error

// The text for a number, or nothing for a number the stand-in does not know.
std::optional<std::string_view> error_text(std::uint32_t number);

}  // namespace comwire::ras
