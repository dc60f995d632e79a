// Dial-up networking over the remote access calls: writing the entry of the
// maker's dial-in service, and dialing it for the length of a block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "comwire/dialup/connecting_dialog.h"

namespace comwire::dialup {

inline constexpr std::string_view kEntryName = "VindrelEnterprises";
inline constexpr std::string_view kUserName = "dialer";
inline constexpr std::string_view kPassword = "qhvz";
inline constexpr std::string_view kModemType = "modem";
inline constexpr std::string_view kCancelledText = "The operation was canceled by the user.";
inline constexpr std::uint32_t kEntryOptions = 0x04000109;
inline constexpr std::uint32_t kIpProtocol = 4;
inline constexpr std::uint32_t kCountry = 1;
inline constexpr std::uint32_t kHangUpWaitMs = 10000;
inline constexpr std::uint32_t kHangUpPollMs = 50;

// Host memory for the lists (slots 27 and 23).
struct Memory {
  std::function<void*(std::uint32_t)> allocate;
  std::function<void(void*)> release;
};

// RasPhBook: 0, or the first failure number.
std::uint32_t write_entry(std::string_view local_number, std::string_view area_code,
                          const Memory& memory);

struct Timing {
  std::function<std::uint32_t()> now_ms;
  std::function<void(std::uint32_t)> sleep_ms;
};

struct ConnectCalls {
  void* owner_window = nullptr;
  std::function<std::int32_t()> run_block;             // slot 143; the status it left
  std::function<void(std::string_view)> failure_text;  // the text result on a failed dial
  ConnectingDialogView* dialog = nullptr;
};

// RasConnect: the block's status, or 0 when it did not run.
std::int32_t connect(const ConnectCalls& calls, const Timing& timing, const Memory& memory);

}  // namespace comwire::dialup
