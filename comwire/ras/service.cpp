/*
 * Carries out the dial-up calls against a folder that holds a phone book and a device list, plus a
 * dialer that brings the line up. Each call that touches entries reloads the phone book from disk
 * and edits that copy; the two setters write the whole file back through a temporary file, so no
 * entry is cached between calls. One process-wide Service, made on first use or installed by a
 * test, holds the folder, the dialer, the optional system dialog and the record of the single
 * connection. RasDialA or RasDialDlgA set that record, RasHangUpA clears it, and
 * RasEnumConnectionsA reads it.
 */
#include "comwire/ras/service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "comwire/ras/errors.h"
#include "comwire/ras/phone_book.h"
#include "platform/file_io.h"

namespace comwire::ras {
namespace {

// This is the only handle ever handed out; RasHangUpA and RasGetConnectStatusA refuse any other
// number as an invalid handle.
constexpr HRASCONN kTheConnection = 1;  // one line at a time

// A function-local static, so service() and install_service share one slot whatever the order of
// static initialisation.
std::unique_ptr<Service>& installed() {
  static std::unique_ptr<Service> current;
  return current;
}

// The bounded text of a NUL-terminated field.
std::string field(const char* text, std::size_t size) {
  // strnlen stops at `size`, so a field with no NUL in its array still yields at most `size`
  // characters and is never read past.
  return std::string(text, strnlen(text, size));
}

template <std::size_t N>
void copy_field(char (&to)[N], const std::string& from) {
  // Truncates to N - 1 characters and always terminates: a 20-character type copied into
  // szDeviceType[17] keeps 16.
  const std::size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;  // no phone book is this large

enum class Read { kOk, kMissing, kFailed };

Read read_file(const std::string& path, std::string& text) {
  // The size cap is passed to the platform reader; whatever it reports as not read is sorted by
  // its errno below.
  platform::FileContent file = platform::read_file(path, platform::Links::kFollow, kMaxFileSize);
  if (file.read()) {
    text = std::move(file.bytes);
    return Read::kOk;
  }
  // Only a file that is not there counts as empty; one that is there and
  // cannot be read is a failure, never a reason to write a new one.
  return file.error == ENOENT ? Read::kMissing : Read::kFailed;
}

// stat follows links and the result must be a directory, so a plain file at the folder's path
// makes the folder unusable.
bool folder_usable(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file of the folder: its text, or "" when it is not there; a number
// when the folder or the file cannot be read.
DWORD read_folder_file(const char* name, std::string& text) {
  const Service& s = service();
  if (!folder_usable(s.folder)) return error::kFolderUnusable;
  switch (read_file(s.folder + "/" + name, text)) {
    case Read::kMissing:
      text.clear();
      return error::kNone;
    case Read::kFailed:
      return error::kFolderUnusable;
    case Read::kOk:
      break;
  }
  return error::kNone;
}

DWORD load_book(PhoneBook& book) {
  std::string text;
  // A missing phonebook file reads as empty text, which parses to an empty book, so an existing
  // but empty folder starts with no entries.
  if (const DWORD e = read_folder_file("phonebook", text)) return e;
  auto parsed = read_phone_book(text);
  if (!parsed) return error::kPhoneBookDamaged;
  book = std::move(*parsed);
  return error::kNone;
}

// Whole or not at all: a temporary file beside it, flushed, then renamed
// over the old one.
DWORD save_book(const PhoneBook& book) {
  const std::string path = service().folder + "/phonebook";
  const std::string temp = path + ".new";
  const std::string text = write_phone_book(book);
  // The file holds passwords, and mode 0600 leaves it readable by its owner only. O_TRUNC clears
  // any leftover .new file from an earlier failed save.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return error::kWriteFailed;
  const bool written = platform::write_all(fd, text) && ::fsync(fd) == 0;
  // close is tested first, so the descriptor is closed on every path. On any failure the temporary
  // file is removed and the old phonebook stays as it was.
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return error::kWriteFailed;
  }
  return error::kNone;
}

DWORD load_devices(std::vector<Device>& devices) {
  std::string text;
  // A missing devices file gives an empty list, which RasEnumDevicesA reports as zero devices.
  if (const DWORD e = read_folder_file("devices", text)) return e;
  auto parsed = read_devices(text);
  if (!parsed) return error::kDevicesDamaged;
  devices = std::move(*parsed);
  return error::kNone;
}

// Fields the phone book's own reader would refuse are refused before they
// are written: one such line would leave the whole book unreadable.
template <std::size_t N>
bool storable_field(const char (&text)[N], std::size_t max) {
  // Reads at most the array's full length N, so an unterminated array gives N characters, one more
  // than its max, and is refused.
  return storable(field(text, N), max);
}

bool valid_name(const std::string& name) {
  // The name becomes a "[name]" header line, so names the phone book reader would refuse are
  // refused here first, along with the characters listed below.
  if (name.empty() || name[0] == '.' || !storable(name, kMaxEntryName)) return false;
  for (const char c : name)
    if (c == '[' || c == ']' || c == '\\' || c == '/' || c == '=') return false;
  return true;
}

}  // namespace

std::string default_folder() {
  // An empty variable counts as unset. If HOME is unset too, the path becomes
  // "/.config/tarnwell/ras".
  if (const char* dir = std::getenv("TARNWELL_RAS_DIR"); dir != nullptr && *dir != 0) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != 0)
    return std::string(xdg) + "/tarnwell/ras";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/tarnwell/ras";
}

Service& service() {
  auto& current = installed();
  // Made lazily with only the folder set; the first RasDialA creates the dialer, and there is no
  // system dialog.
  if (!current) {
    current = std::make_unique<Service>();
    current->folder = default_folder();
  }
  return *current;
}

std::unique_ptr<Service> install_service(std::unique_ptr<Service> replacement) {
  // Swaps the slot, so the caller gets back the previous service, which is null if service() was
  // never called; the next service() call uses the replacement.
  std::swap(installed(), replacement);
  return replacement;
}

DWORD RasValidateEntryNameA(const char*, const char* entry_name) {
  // field reads up to 257 characters, so a name one character past the limit reaches valid_name
  // and is refused rather than cut to fit.
  if (entry_name == nullptr || !valid_name(field(entry_name, kMaxEntryName + 1)))
    return error::kBadEntryName;
  PhoneBook book;
  if (const DWORD e = load_book(book)) return e;
  // Damage or an unusable folder is returned before the lookup; after it, a taken name gives
  // kAlreadyExists and a free one gives kNone.
  return book.count(entry_name) != 0 ? error::kAlreadyExists : error::kNone;
}

DWORD RasEnumDevicesA(RASDEVINFOA* devices, DWORD* size, DWORD* count) {
  if (size == nullptr || count == nullptr) return error::kInvalidParameter;
  std::vector<Device> found;
  if (const DWORD e = load_devices(found)) return e;
  // Three devices need 3 * 152 = 456 bytes. *count is set even when the buffer turns out too
  // small.
  const DWORD needed = static_cast<DWORD>(found.size()) * kDevInfoSize;
  *count = static_cast<DWORD>(found.size());
  if (devices == nullptr || *size < needed) {
    *size = needed;
    // With no devices nothing needs writing, so even a null buffer succeeds, with *size 0.
    return needed == 0 ? error::kNone : error::kBufferTooSmall;
  }
  // Only the first record's dwSize is checked; every record written gets its dwSize set.
  if (devices[0].dwSize != kDevInfoSize) return error::kWrongRecordSize;
  for (std::size_t i = 0; i < found.size(); ++i) {
    devices[i].dwSize = kDevInfoSize;
    copy_field(devices[i].szDeviceType, found[i].type);
    copy_field(devices[i].szDeviceName, found[i].name);
  }
  *size = needed;
  return error::kNone;
}

DWORD RasGetEntryPropertiesA(const char*, const char* entry_name, RASENTRYA* entry,
                             DWORD* entry_size, void*, DWORD* device_info_size) {
  if (entry_size == nullptr) return error::kInvalidParameter;
  // No device needs settings of its own here.
  if (device_info_size != nullptr) *device_info_size = 0;
  // When the buffer is null or too small, *entry_size reports sizeof(RASENTRYA) for the caller to
  // retry with.
  if (entry == nullptr || *entry_size < sizeof(RASENTRYA)) {
    *entry_size = sizeof(RASENTRYA);
    return error::kBufferTooSmall;
  }
  if (entry->dwSize != sizeof(RASENTRYA)) return error::kWrongRecordSize;
  const std::string name = entry_name == nullptr ? "" : field(entry_name, kMaxEntryName + 1);
  // Clears everything after dwSize, so the caller's size survives and any field the book does not
  // set reads as zero.
  std::memset(reinterpret_cast<char*>(entry) + sizeof(DWORD), 0, sizeof(RASENTRYA) - sizeof(DWORD));
  // A null or empty name asks for the default properties, which are all zero.
  if (name.empty()) return error::kNone;  // the default properties
  PhoneBook book;
  if (const DWORD e = load_book(book)) return e;
  const auto it = book.find(name);
  if (it == book.end()) return error::kEntryNotFound;
  const StoredEntry& s = it->second;
  entry->dwfOptions = s.options;
  entry->dwCountryID = s.country_id;
  entry->dwCountryCode = s.country_code;
  copy_field(entry->szAreaCode, s.area_code);
  copy_field(entry->szLocalPhoneNumber, s.local_number);
  entry->dwfNetProtocols = s.net_protocols;
  copy_field(entry->szDeviceType, s.device_type);
  copy_field(entry->szDeviceName, s.device_name);
  return error::kNone;
}

DWORD RasSetEntryPropertiesA(const char*, const char* entry_name, const RASENTRYA* entry,
                             DWORD entry_size, const void*, DWORD) {
  if (entry_name == nullptr || entry == nullptr) return error::kInvalidParameter;
  if (entry->dwSize != sizeof(RASENTRYA) || entry_size < sizeof(RASENTRYA))
    return error::kWrongRecordSize;
  const std::string name = field(entry_name, kMaxEntryName + 1);
  if (!valid_name(name)) return error::kBadEntryName;
  if (!storable_field(entry->szAreaCode, kMaxAreaCode) ||
      !storable_field(entry->szLocalPhoneNumber, kMaxPhoneNumber) ||
      !storable_field(entry->szDeviceType, kMaxDeviceType) ||
      !storable_field(entry->szDeviceName, kMaxDeviceName))
    return error::kInvalidParameter;
  PhoneBook book;
  if (const DWORD e = load_book(book)) return e;
  // book[name] adds a new entry or updates an existing one. user, password and domain are not
  // touched, so dial parameters set earlier survive.
  StoredEntry& s = book[name];
  s.options = entry->dwfOptions;
  s.country_id = entry->dwCountryID;
  s.country_code = entry->dwCountryCode;
  s.area_code = field(entry->szAreaCode, sizeof entry->szAreaCode);
  s.local_number = field(entry->szLocalPhoneNumber, sizeof entry->szLocalPhoneNumber);
  s.net_protocols = entry->dwfNetProtocols;
  s.device_type = field(entry->szDeviceType, sizeof entry->szDeviceType);
  s.device_name = field(entry->szDeviceName, sizeof entry->szDeviceName);
  return save_book(book);
}

DWORD RasSetEntryDialParamsA(const char*, const RASDIALPARAMSA* params, int remove_password) {
  if (params == nullptr) return error::kInvalidParameter;
  if (params->dwSize != kDialParamsSize) return error::kWrongRecordSize;
  if (!storable_field(params->szUserName, kMaxUserName) ||
      !storable_field(params->szPassword, kMaxPassword) ||
      !storable_field(params->szDomain, kMaxDomain))
    return error::kInvalidParameter;
  PhoneBook book;
  if (const DWORD e = load_book(book)) return e;
  // The entry must already exist; dial parameters cannot create one.
  const auto it = book.find(field(params->szEntryName, sizeof params->szEntryName));
  if (it == book.end()) return error::kEntryNotFound;
  it->second.user = field(params->szUserName, sizeof params->szUserName);
  // A nonzero remove_password stores an empty password instead of the one given.
  it->second.password =
      remove_password ? std::string() : field(params->szPassword, sizeof params->szPassword);
  it->second.domain = field(params->szDomain, sizeof params->szDomain);
  return save_book(book);
}

DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* size, DWORD* count) {
  if (connections == nullptr || size == nullptr || count == nullptr)
    return error::kInvalidParameter;
  // The first record's size is checked even when there is no connection to report.
  if (connections[0].dwSize != kConnSize) return error::kWrongRecordSize;
  Service& s = service();
  // A line the dialer reports as gone is left out, though connected_entry stays set until
  // RasHangUpA.
  const bool up = s.connected_entry && s.dialer && s.dialer->status() == error::kNone;
  const DWORD needed = up ? kConnSize : 0;
  *count = up ? 1 : 0;
  // With no connection, needed is 0, so any *size passes and *count is 0.
  if (*size < needed) {
    *size = needed;
    return error::kBufferTooSmall;
  }
  if (up) {
    connections[0].hrasconn = kTheConnection;
    copy_field(connections[0].szEntryName, *s.connected_entry);
    copy_field(connections[0].szDeviceType, s.connected_device_type);
    copy_field(connections[0].szDeviceName, s.connected_device_name);
  }
  return error::kNone;
}

DWORD RasDialA(const void*, const char*, const RASDIALPARAMSA* params, DWORD, void*,
               HRASCONN* connection) {
  if (params == nullptr || connection == nullptr) return error::kInvalidParameter;
  if (params->dwSize != kDialParamsSize) return error::kWrongRecordSize;
  *connection = 0;
  PhoneBook book;
  if (const DWORD e = load_book(book)) return e;
  const std::string name = field(params->szEntryName, sizeof params->szEntryName);
  const auto it = book.find(name);
  if (it == book.end()) return error::kEntryNotFound;
  Service& s = service();
  // The command dialer is made only on the first dial, from the folder, and is kept for later
  // calls.
  if (!s.dialer) s.dialer = make_command_dialer(s.folder);
  if (const DWORD e = s.dialer->dial(name, it->second, *params)) return e;
  // The connection is recorded only after the dial succeeds; a failed dial leaves any earlier
  // record untouched.
  s.connected_entry = name;
  s.connected_device_type = it->second.device_type;
  s.connected_device_name = it->second.device_name;
  *connection = kTheConnection;
  return error::kNone;
}

DWORD RasHangUpA(HRASCONN connection) {
  Service& s = service();
  // A second hang-up finds connected_entry empty and gets kInvalidHandle.
  if (connection != kTheConnection || !s.connected_entry || !s.dialer) return error::kInvalidHandle;
  s.dialer->hang_up();
  // Only the entry is reset; the device strings stay, but RasEnumConnectionsA reads them only
  // while connected_entry is set.
  s.connected_entry.reset();
  return error::kNone;
}

DWORD RasGetConnectStatusA(HRASCONN connection, RASCONNSTATUSA* status) {
  if (status == nullptr) return error::kInvalidParameter;
  if (status->dwSize != kConnStatusSize) return error::kWrongRecordSize;
  Service& s = service();
  // Unlike RasEnumConnectionsA, this call does not need connected_entry; it asks the dialer
  // directly.
  if (connection != kTheConnection || !s.dialer) return error::kInvalidHandle;
  const DWORD state = s.dialer->status();
  // Status 6 means the line is gone and is returned as the call's failure; any other value is
  // passed on as rasconnstate.
  if (state == error::kInvalidHandle) return error::kInvalidHandle;
  status->rasconnstate = state;
  status->dwError = 0;
  return error::kNone;
}

DWORD RasGetErrorStringA(DWORD number, char* buffer, DWORD size) {
  if (buffer == nullptr) return error::kInvalidParameter;
  const auto text = error_text(number);
  // Numbers without text, kNone and kCancelled among them, are refused.
  if (!text) return error::kInvalidParameter;
  // The size counts the NUL: a 30-character text needs 31 bytes.
  if (size < text->size() + 1) return error::kBufferTooSmall;
  std::memcpy(buffer, text->data(), text->size());
  buffer[text->size()] = '\0';
  return error::kNone;
}

bool has_system_dialog() { return static_cast<bool>(service().system_dialog); }

int RasDialDlgA(const char*, const char* entry_name, const char*, RASDIALDLG* info) {
  Service& s = service();
  if (!s.system_dialog || info == nullptr || entry_name == nullptr) return 0;
  const std::string name = field(entry_name, kMaxEntryName + 1);
  // Cleared first, so dwError holds 0 unless the dialog sets it.
  info->dwError = 0;
  if (!s.system_dialog(name, *info)) return 0;
  // The dialog brought the line up: it is the connection from now on.
  PhoneBook book;
  // If the book cannot be read or lacks the name, the call still returns 1, but no connection is
  // recorded for RasEnumConnectionsA.
  if (load_book(book) == error::kNone && book.count(name) != 0) {
    s.connected_entry = name;
    s.connected_device_type = book[name].device_type;
    s.connected_device_name = book[name].device_name;
  }
  return 1;
}

}  // namespace comwire::ras
