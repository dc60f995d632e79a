// The services of the communication and window add-ons: a formatted
// print, the clock, the CRC register, the integer argument, the call's text
// result, host lists, handle objects, the number readers over a value,
// stored values and resource modules.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "codec/crc32.h"
#include "host/host_state.h"
#include "platform/win/modules.h"

namespace host {
namespace {

// --- slots 45, 46, 47 ----------------------------------------------------------

bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// Maps a hex or decimal digit character to its value, then rejects any value not below base. In
// base 10 'a' gives -1, in base 16 'f' gives 15, and any other byte gives -1.
int digit_value(std::uint8_t c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d < base ? d : -1;
}

// The bytes a cursor has left, read as they are taken.
struct Scan {
  // The next unread byte. skip moves it in step with n and relies on k never exceeding n.
  std::uint8_t* p;
  std::uint32_t n;
  // False on an empty scan, so callers can test a byte before reading it.
  bool at(char c) const { return n > 0 && p[0] == static_cast<std::uint8_t>(c); }
  void skip(std::uint32_t k) {
    p += k;
    n -= k;
  }
  void skip_blanks() {
    while (n > 0 && is_blank(*p)) skip(1);
  }
};

}  // namespace

// Reads optional blanks, a sign, an optional 0x prefix and digits. The cursor moves only when a
// digit was read; otherwise it stays as it was and the result is 0. The value wraps modulo 2^32
// and a minus sign negates it the same way, so "-5" gives 4294967291.
std::uint32_t read_cursor_number(addon::TextCursor& cursor) {
  if (cursor.text == nullptr) return 0;
  Scan s{cursor.text, cursor.remaining};
  s.skip_blanks();
  const bool negative = s.at('-');
  if (negative || s.at('+')) s.skip(1);
  int base = 10;
  // The prefix counts only when a hex digit follows it, so "0xg" reads as decimal 0 and stops at
  // the x.
  if (s.n > 2 && s.p[0] == '0' && (s.p[1] == 'x' || s.p[1] == 'X') &&
      digit_value(s.p[2], 16) >= 0) {
    base = 16;
    s.skip(2);
  }
  std::uint32_t value = 0;
  bool any = false;
  for (int d; s.n > 0 && (d = digit_value(*s.p, base)) >= 0; s.skip(1), any = true)
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  if (!any) return 0;
  // The cursor is written back only after a successful read.
  cursor = {s.n, s.p};
  return negative ? 0u - value : value;
}

namespace {

using addon::CallRecord;

// 65536 bytes; larger payload requests are refused.
constexpr std::uint32_t kMaxPayload = 1 << 16;

// Appends to the call's fault list; the service then returns its failure value.
void fault(CallState& call, std::string what) {
  call.outcome.memory_faults.push_back(std::move(what));
}

// --- slot 1 --------------------------------------------------------------------

// A format the host can print with one int: text, %% and at most one
// integer or character conversion with flags, width and precision.
bool printable_with_one_int(const char* format) {
  // Each %% is plain text. Any other % must be followed by flags, a width, an optional precision
  // and one of d i o u x X c; any other letter, or a second conversion, rejects the format.
  // "%5d%%" passes, while "%d %d" and "%s" fail.
  int conversions = 0;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 0 || std::strchr("diouxXc", *p) == nullptr) return false;
    if (++conversions > 1) return false;
  }
  return true;
}

// Measures the output with a null snprintf, prints into a string of n+1 bytes and copies all of
// them, NUL included, to buffer. Returns the character count, or -1 for a null argument or a
// rejected format: "%04x" with 26 gives "001a" and 4.
std::int32_t format_print(char* buffer, const char* format, std::int32_t value) {
  if (buffer == nullptr || format == nullptr || !printable_with_one_int(format)) return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(nullptr, 0, format, value);
  if (n < 0) return -1;
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, value);
#pragma GCC diagnostic pop
  std::memcpy(buffer, out.data(), out.size());
  return n;
}

// --- slots 3, 28, 42 -----------------------------------------------------------

std::uint32_t current_time() { return served().clock(); }

std::uint32_t crc32_register(const std::uint8_t* bytes, std::uint32_t count,
                             std::uint32_t initial) {
  // The CRC starts from the caller's register, so chained calls continue one running CRC; a null
  // bytes pointer returns the register unchanged.
  codec::Crc32 crc(initial);
  if (bytes != nullptr) crc.update({bytes, count});
  return crc.register_value();
}

std::int32_t read_integer_argument(CallRecord* record) {
  // call_of aborts the process for a record the host did not issue.
  return served().call_of(record).inputs.argument_integer;
}

// --- slots 90, 96, 98 ----------------------------------------------------------

// Writes `count` fill characters at `at`; null past the capacity.
char* fill_text(CallRecord* record, std::uint32_t at, std::uint32_t count, std::int32_t fill) {
  // Null when record->text no longer points at the call's own text, or when the fault plan refuses
  // text.
  auto& call = served().call_of(record);
  if (record->text != &call.text || served().faults.text_refused) return nullptr;
  const std::uint32_t capacity = call.text_capacity;
  // The subtraction form keeps at+count from overflowing: with capacity 10, at 8 and count 3, 3
  // exceeds 10-8 and the result is null.
  if (at > capacity || count > capacity - at) return nullptr;
  char* start = call.text_storage.data() + at;
  std::memset(start, static_cast<unsigned char>(fill), count);
  // The length becomes the end of the fill, so any text past it is dropped.
  call.text.length = at + count;
  call.text_made = true;
  return start;
}

// Starts at 0, so the whole text is replaced.
char* set_text_result(CallRecord* record, std::uint32_t count, std::int32_t fill) {
  return fill_text(record, 0, count, fill);
}

char* append_text(CallRecord* record, std::uint32_t count, std::int32_t fill) {
  // Continues at the current length, so two appends of 3 give a length of 6.
  return fill_text(record, served().call_of(record).text.length, count, fill);
}

std::uint32_t text_capacity(CallRecord* record) {
  const auto& call = served().call_of(record);
  // 0 once the handler has pointed record->text elsewhere.
  return record->text == &call.text ? call.text_capacity : 0;
}

// --- slots 60, 61 --------------------------------------------------------------

HostListData* list_of(addon::HostList* list) {
  // The cast pointer is used only if the host owns such a list; any other pointer gives null.
  auto* data = reinterpret_cast<HostListData*>(list);
  return served().owner.knows_list(data) ? data : nullptr;
}

// The index of `entry` in `list`, or -1.
long index_of(const HostListData& list, const addon::HostListEntry* entry) {
  // A linear search comparing each entry's string address with the opaque entry pointer.
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (reinterpret_cast<const addon::HostListEntry*>(list.entries[i].get()) == entry)
      return static_cast<long>(i);
  return -1;
}

// name is cleared first, so an unknown list or entry leaves it empty; otherwise it points at the
// host's string, which lives as long as the list.
void list_entry_name(addon::HostList* list, std::int32_t, addon::TextDescriptor* name,
                     addon::HostListEntry* entry) {
  if (name == nullptr) return;
  *name = {0, nullptr};
  const HostListData* data = list_of(list);
  if (data == nullptr) return;
  const long i = index_of(*data, entry);
  if (i < 0) return;
  const std::string& text = *data->entries[static_cast<std::size_t>(i)];
  *name = {static_cast<std::uint32_t>(text.size()), text.c_str()};
}

// A null previous starts at the first entry; an unknown previous or the last entry gives null,
// which ends the walk.
addon::HostListEntry* next_list_entry(addon::HostList* list, addon::HostListEntry* previous) {
  const HostListData* data = list_of(list);
  if (data == nullptr) return nullptr;
  std::size_t next = 0;
  if (previous != nullptr) {
    const long i = index_of(*data, previous);
    if (i < 0) return nullptr;
    next = static_cast<std::size_t>(i) + 1;
  }
  if (next >= data->entries.size()) return nullptr;
  return reinterpret_cast<addon::HostListEntry*>(data->entries[next].get());
}

// --- slots 81, 83, 84 ----------------------------------------------------------

void* find_handle_object(CallRecord*, const std::uint32_t* handle, std::int32_t kind) {
  // Found only when the handle exists and its kind matches the one it was created with.
  if (handle == nullptr) return nullptr;
  auto& objects = served().handle_objects;
  const auto it = objects.find(*handle);
  if (it == objects.end() || it->second.kind != kind) return nullptr;
  return it->second.payload.data();
}

void* create_handle_object(CallRecord* record, std::int32_t kind, std::uint32_t payload_size,
                           void* owner_list) {
  auto& call = served().call_of(record);
  // The list belongs to the call's owner, 44 bytes into it.
  if (record->owner == nullptr || owner_list != static_cast<std::uint8_t*>(record->owner) + 44) {
    fault(call, "slot 83: the owner list is not the call's owner + 44");
    return nullptr;
  }
  // Handle objects carry a few words (a socket, a context pointer).
  if (payload_size > kMaxPayload) {
    fault(call, "slot 83: a payload of " + std::to_string(payload_size) + " bytes");
    return nullptr;
  }
  // Every handle comes from one host-wide counter, so no two objects share one.
  const std::uint32_t handle = served().next_handle++;
  HandleObject object;
  object.kind = kind;
  // At least one byte, so even an empty payload has an address to return and later to release by.
  object.payload.assign(std::max<std::uint32_t>(payload_size, 1), 0);
  object.creator = &call;
  // The call lists the handle in its outcome; collect_results removes any of its objects still
  // alive when the call ends.
  auto& stored = served().handle_objects[handle] = std::move(object);
  call.outcome.handles.push_back(handle);
  return stored.payload.data();
}

// Finds the object by payload address, not by handle; an address no object has is recorded as a
// fault of the call.
void release_handle_object(CallRecord* record, void* payload) {
  auto& objects = served().handle_objects;
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if (it->second.payload.data() == payload) {
      objects.erase(it);
      return;
    }
  fault(served().call_of(record), "slot 84: no handle object has that payload");
}

// Reads numbers joined by '|' with optional blanks and ORs them: " 0x10 | 3" gives 0x13. Reading
// stops at the first non-blank that is not '|', with the cursor left before those blanks.
std::uint32_t read_flags(CallRecord* record) {
  addon::TextCursor& cursor = *addon::value_cursor(record);
  std::uint32_t value = read_cursor_number(cursor);
  for (;;) {
    if (cursor.text == nullptr) return value;
    Scan s{cursor.text, cursor.remaining};
    s.skip_blanks();
    if (!s.at('|')) return value;
    s.skip(1);
    cursor = {s.n, s.p};
    value |= read_cursor_number(cursor);
  }
}

std::int32_t read_number(addon::TextCursor* cursor) {
  // A null cursor gives 0; the unsigned result is reinterpreted, so "-1" gives -1.
  return cursor == nullptr ? 0 : static_cast<std::int32_t>(read_cursor_number(*cursor));
}

// Blanks, a sign, digits and a fraction; no digit gives 0 and takes nothing.
double read_real(CallRecord* record) {
  addon::TextCursor& cursor = *addon::value_cursor(record);
  if (cursor.text == nullptr) return 0;
  Scan s{cursor.text, cursor.remaining};
  s.skip_blanks();
  // start is taken after the blanks, so a sign is part of the text handed to from_chars.
  const std::uint8_t* start = s.p;
  if (s.at('-') || s.at('+')) s.skip(1);
  int digits = 0;
  for (; s.n > 0 && digit_value(*s.p, 10) >= 0; s.skip(1)) ++digits;
  if (s.at('.')) {
    s.skip(1);
    for (; s.n > 0 && digit_value(*s.p, 10) >= 0; s.skip(1)) ++digits;
  }
  // Digits on both sides of the point count, so ".5" is scanned, while "-" or "." alone give 0 and
  // leave the cursor untouched.
  if (digits == 0) return 0;
  // from_chars takes no "+"; a "." without fraction digits is left in.
  std::string text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(s.p - start));
  // The text is never empty here, because at least one digit was taken.
  if (text[0] == '+') text.erase(0, 1);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // The cursor moves past everything scanned, a trailing point included.
  cursor = {s.n, s.p};
  return value;
}

// --- slots 7, 99 ---------------------------------------------------------------

// Modules stay open for the process, one per file name.
void* module_for_value(CallRecord* record) {
  // Cache of opened modules keyed by name; a failed load is not cached and is tried again on the
  // next call.
  static std::map<std::string, twwin::HMODULE> opened;
  if (record->value == nullptr || record->value_length == 0) return nullptr;
  const std::string name(reinterpret_cast<const char*>(record->value), record->value_length);
  // A name with an embedded NUL is refused, since c_str would pass only its first part.
  if (name.find('\0') != std::string::npos) return nullptr;
  auto it = opened.find(name);
  if (it == opened.end()) {
    // Loaded as a data file.
    const twwin::HMODULE module =
        twwin::LoadLibraryExA(name.c_str(), 0, twwin::LOAD_LIBRARY_AS_DATAFILE);
    if (module == 0) return nullptr;
    it = opened.emplace(name, module).first;
  }
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(it->second));
}

void store_value(CallRecord* record, std::int32_t value, std::int32_t integer) {
  // Each call appends its pair to the outcome; repeats are kept, in order.
  served().call_of(record).outcome.stored.emplace_back(value, integer);
}

}  // namespace

// Puts each service function in its typed slot of the vector the libraries receive.
void install_call_services(addon::ServiceVector& services) {
  namespace s = addon::slot;
  services.set<s::FormatPrint>(&format_print);
  services.set<s::CurrentTime>(&current_time);
  services.set<s::Crc32Register>(&crc32_register);
  services.set<s::ReadIntegerArgument>(&read_integer_argument);
  services.set<s::SetTextResult>(&set_text_result);
  services.set<s::AppendText>(&append_text);
  services.set<s::TextCapacity>(&text_capacity);
  services.set<s::ListEntryName>(&list_entry_name);
  services.set<s::NextListEntry>(&next_list_entry);
  services.set<s::FindHandleObject>(&find_handle_object);
  services.set<s::CreateHandleObject>(&create_handle_object);
  services.set<s::ReleaseHandleObject>(&release_handle_object);
  services.set<s::ModuleForValue>(&module_for_value);
  services.set<s::ReadFlags>(&read_flags);
  services.set<s::ReadNumber>(&read_number);
  services.set<s::ReadReal>(&read_real);
  services.set<s::StoreValue>(&store_value);
}

}  // namespace host
