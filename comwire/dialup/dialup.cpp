/*
 * Writes a phone-book entry for the dial-in service and dials it around one block run. write_entry
 * checks the number lengths, picks the first device of type modem, fills the default entry
 * properties with the number, device and options, then stores the entry and its dial credentials,
 * returning the first failure code. connect dials through the system dialog or directly behind the
 * connecting dialog, runs the block only on success, reports failure text otherwise, then hangs up
 * and waits for the line to drop.
 */
#include "comwire/dialup/dialup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "comwire/ras/errors.h"
#include "comwire/ras/service.h"

namespace comwire::dialup {
namespace {

using namespace ras;

// Copies at most N - 1 characters and ends with NUL; "12345" into char[4] gives "123".
template <std::size_t N>
void put(char (&to)[N], std::string_view from) {
  const std::size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// A host block released on every way out.
class Block {
 public:
  // The block is zeroed, so unset list and entry fields read as 0; a failed allocation leaves
  // data_ null, which callers test through operator bool.
  Block(const Memory& memory, std::uint32_t size) : memory_(memory) {
    data_ = memory.allocate(size);
    if (data_ != nullptr) std::memset(data_, 0, size);
  }
  ~Block() {
    if (data_ != nullptr) memory_.release(data_);
  }
  // Not copyable, so each block is released once.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  template <typename T>
  T* as() const {
    return static_cast<T*>(data_);
  }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  // Held by reference, so the Memory must outlive the Block.
  const Memory& memory_;
  void* data_ = nullptr;
};

RASDIALPARAMSA dial_params() {
  RASDIALPARAMSA p{};
  p.dwSize = kDialParamsSize;
  put(p.szEntryName, kEntryName);
  put(p.szUserName, kUserName);
  put(p.szPassword, kPassword);
  return p;
}

// A std::string, so c_str() gives the NUL-terminated name the calls take.
const std::string kEntry(kEntryName);

}  // namespace

std::uint32_t write_entry(std::string_view local_number, std::string_view area_code,
                          const Memory& memory) {
  // A number that does not fit its field would be cut into a wrong one.
  if (area_code.size() > kMaxAreaCode || local_number.size() > kMaxPhoneNumber)
    return error::kInvalidParameter;

  DWORD result = RasValidateEntryNameA(nullptr, kEntry.c_str());
  // An existing entry of this name is accepted and rewritten below.
  if (result != error::kNone && result != error::kAlreadyExists) return result;

  DWORD size = 0, count = 0;
  result = RasEnumDevicesA(nullptr, &size, &count);
  if (result != error::kNone && result != error::kBufferTooSmall) return result;
  // At least one record, so that its size field can be set.
  const DWORD list_size = std::max({size, count * kDevInfoSize, kDevInfoSize});
  Block devices(memory, list_size);
  if (!devices) return error::kNotEnoughMemory;
  devices.as<RASDEVINFOA>()[0].dwSize = kDevInfoSize;
  size = list_size;
  result = RasEnumDevicesA(devices.as<RASDEVINFOA>(), &size, &count);
  if (result != error::kNone) return result;
  const RASDEVINFOA* modem = nullptr;
  for (DWORD i = 0; i < count && modem == nullptr; ++i) {
    const RASDEVINFOA& d = devices.as<RASDEVINFOA>()[i];
    // strncmp stops at the field's size, so a type without NUL stays bounded; the first match ends
    // the loop.
    if (std::strncmp(d.szDeviceType, "modem", sizeof d.szDeviceType) == 0) modem = &d;
  }
  if (modem == nullptr) return error::kNoModem;

  DWORD entry_size = 0, device_size = 0;
  // An empty entry name asks for default properties; with no buffers, only their sizes come back.
  result = RasGetEntryPropertiesA(nullptr, "", nullptr, &entry_size, nullptr, &device_size);
  if (result != error::kNone && result != error::kBufferTooSmall) return result;
  // At least one RASENTRYA, so the field writes below stay inside the block even when a smaller
  // size is reported.
  Block entry_block(memory, std::max<DWORD>(entry_size, sizeof(RASENTRYA)));
  if (!entry_block) return error::kNotEnoughMemory;
  std::optional<Block> device_block;
  if (device_size != 0) {
    device_block.emplace(memory, device_size);
    if (!*device_block) return error::kNotEnoughMemory;
  }
  // Null when no device data was reported; the same pointer and size go back to
  // RasSetEntryPropertiesA.
  void* device_info = device_block ? device_block->as<void>() : nullptr;
  auto* entry = entry_block.as<RASENTRYA>();
  entry->dwSize = entry_size;
  result = RasGetEntryPropertiesA(nullptr, "", entry, &entry_size, device_info, &device_size);
  if (result != error::kNone) return result;

  entry->dwfOptions = kEntryOptions;
  entry->dwCountryID = kCountry;
  entry->dwCountryCode = kCountry;
  put(entry->szAreaCode, area_code);
  put(entry->szLocalPhoneNumber, local_number);
  entry->dwfNetProtocols = kIpProtocol;
  put(entry->szDeviceType, kModemType);
  std::memcpy(entry->szDeviceName, modem->szDeviceName, sizeof entry->szDeviceName);
  // Copied whole and then cut, so the name always ends in NUL.
  entry->szDeviceName[sizeof entry->szDeviceName - 1] = '\0';
  result =
      RasSetEntryPropertiesA(nullptr, kEntry.c_str(), entry, entry_size, device_info, device_size);
  if (result != error::kNone) return result;

  const RASDIALPARAMSA params = dial_params();
  // 0 as the last argument keeps the password stored with the entry.
  return RasSetEntryDialParamsA(nullptr, &params, 0);
}

namespace {

// The connection the system dialog brought up, found by its entry name.
HRASCONN find_connection(const Memory& memory) {
  RASCONNA probe{};
  probe.dwSize = kConnSize;
  DWORD size = kConnSize, count = 0;
  DWORD result = RasEnumConnectionsA(&probe, &size, &count);
  // Any failure other than a short buffer, any later failure, or no matching name yields 0.
  if (result != error::kNone && result != error::kBufferTooSmall) return 0;
  const DWORD list_size = std::max({size, count * kConnSize, kConnSize});
  Block list(memory, list_size);
  if (!list) return 0;
  list.as<RASCONNA>()[0].dwSize = kConnSize;
  size = list_size;
  if (RasEnumConnectionsA(list.as<RASCONNA>(), &size, &count) != error::kNone) return 0;
  for (DWORD i = 0; i < count; ++i) {
    const RASCONNA& c = list.as<RASCONNA>()[i];
    if (std::string_view(c.szEntryName, strnlen(c.szEntryName, sizeof c.szEntryName)) == kEntryName)
      return c.hrasconn;
  }
  return 0;
}

}  // namespace

std::int32_t connect(const ConnectCalls& calls, const Timing& timing, const Memory& memory) {
  DWORD result = error::kNone;
  bool cancelled = false;
  HRASCONN connection = 0;
  if (has_system_dialog()) {
    RASDIALDLG info{};
    info.dwSize = kDialDlgSize;
    info.hwndOwner = calls.owner_window;
    if (!RasDialDlgA(nullptr, kEntry.c_str(), nullptr, &info)) {
      // A false return with no error code is the user cancelling.
      cancelled = info.dwError == 0;
      result = cancelled ? error::kCancelled : info.dwError;
    }
    // Looked up by name whether or not the dialog reported success.
    connection = find_connection(memory);
  } else {
    const RASDIALPARAMSA params = dial_params();
    ConnectingDialogView& dialog = calls.dialog ? *calls.dialog : console_connecting_dialog();
    dialog.show(kConnectingDialog, calls.owner_window);
    result = RasDialA(nullptr, nullptr, &params, 0, nullptr, &connection);
    dialog.take_down();
  }

  std::int32_t status = 0;
  if (result == error::kNone && !cancelled) {
    status = calls.run_block();
  } else {
    char text[512] = "";
    if (cancelled)
      put(text, kCancelledText);
    else if (RasGetErrorStringA(result, text, sizeof text) != error::kNone)
      std::snprintf(text, sizeof text, "Dial-up error %u.", static_cast<unsigned>(result));
    calls.failure_text(text);
  }

  // Always hang up, then give the line time to drop.
  RasHangUpA(connection);
  const std::uint32_t start = timing.now_ms();
  for (;;) {
    RASCONNSTATUSA line{};
    line.dwSize = kConnStatusSize;
    if (RasGetConnectStatusA(connection, &line) == error::kInvalidHandle) break;
    // The unsigned difference stays right across a wrap of now_ms: a start of 4294967000 and a now
    // of 300 differ by 596.
    if (timing.now_ms() - start >= kHangUpWaitMs) break;
    timing.sleep_ms(kHangUpPollMs);
  }
  return status;
}

}  // namespace comwire::dialup

namespace comwire {

// One static instance serves every caller; %.*s bounds each string_view, which need not end in
// NUL.
ConnectingDialogView& console_connecting_dialog() {
  struct Console final : ConnectingDialogView {
    void show(const DialogTemplate& d, void*) override {
      std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(d.title.size()), d.title.data(),
                   static_cast<int>(d.controls[1].text.size()), d.controls[1].text.data());
    }
    void take_down() override {}
  };
  static Console console;
  return console;
}

}  // namespace comwire
