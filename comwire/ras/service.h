// The stand-in for the remote access service: the calls the dial-up
// subroutines make, in their shapes, over a folder of text files (the phone
// book and the device list) and a dialer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comwire/ras/records.h"

namespace comwire::ras {

struct StoredEntry;

// Brings a line up and down. Numbers are the stand-in's failure numbers.
class Dialer {
 public:
  virtual ~Dialer() = default;
  virtual DWORD dial(const std::string& entry_name, const StoredEntry& entry,
                     const RASDIALPARAMSA& params) = 0;
  virtual void hang_up() = 0;
  // 0 while the line is up, 6 once it is gone.
  virtual DWORD status() = 0;
};

// The system's own dialing dialog, when there is one: dials the entry and
// answers like RasDialDlgA.
using SystemDialog = std::function<bool(const std::string& entry_name, RASDIALDLG& info)>;

struct Service {
  std::string folder;              // holds `phonebook`, `devices` and `dialer`
  std::unique_ptr<Dialer> dialer;  // null: the commands named in `dialer`
  SystemDialog system_dialog;      // empty: none installed
  // The line the dialer brought up, for the connection list.
  std::optional<std::string> connected_entry;
  std::string connected_device_type, connected_device_name;
};

// The folder from $TARNWELL_RAS_DIR, else $XDG_CONFIG_HOME/tarnwell/ras,
// else ~/.config/tarnwell/ras.
std::string default_folder();

// The service the calls use. The first use makes the default one (the
// default folder, the command dialer, no system dialog); a test installs
// its own and gets the previous one back.
Service& service();
std::unique_ptr<Service> install_service(std::unique_ptr<Service> replacement);

// The dialer that runs the commands named in the folder's `dialer` file.
std::unique_ptr<Dialer> make_command_dialer(const std::string& folder);

// The calls. A null phone book is the default one, the only one there is.
DWORD RasValidateEntryNameA(const char* phone_book, const char* entry_name);
DWORD RasEnumDevicesA(RASDEVINFOA* devices, DWORD* size, DWORD* count);
DWORD RasGetEntryPropertiesA(const char* phone_book, const char* entry_name, RASENTRYA* entry,
                             DWORD* entry_size, void* device_info, DWORD* device_info_size);
DWORD RasSetEntryPropertiesA(const char* phone_book, const char* entry_name, const RASENTRYA* entry,
                             DWORD entry_size, const void* device_info, DWORD device_info_size);
DWORD RasSetEntryDialParamsA(const char* phone_book, const RASDIALPARAMSA* params,
                             int remove_password);
DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* size, DWORD* count);
DWORD RasDialA(const void* extensions, const char* phone_book, const RASDIALPARAMSA* params,
               DWORD notifier_type, void* notifier, HRASCONN* connection);
DWORD RasHangUpA(HRASCONN connection);
DWORD RasGetConnectStatusA(HRASCONN connection, RASCONNSTATUSA* status);
DWORD RasGetErrorStringA(DWORD number, char* buffer, DWORD size);
// What "rasdlg.dll" offers: false (with dwError, 0 when cancelled) or true.
// Present only when the service has a system dialog.
bool has_system_dialog();
int RasDialDlgA(const char* phone_book, const char* entry_name, const char* phone_number,
                RASDIALDLG* info);

}  // namespace comwire::ras
