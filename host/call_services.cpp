// The services of the communication and window add-ons: a formatted
// print, the clock, the CRC register, the integer argument, the call's text
// result, host lists and handle objects.
#include <cstdio>
#include <cstring>
#include <string>

#include "codec/crc32.h"
#include "host/host_state.h"

namespace host {
namespace {

using addon::CallRecord;

constexpr std::uint32_t kMaxPayload = 1 << 16;

void fault(CallState& call, std::string what) {
  call.outcome.memory_faults.push_back(std::move(what));
}

// --- slot 1 --------------------------------------------------------------------

// A format the host can print with one int: text, %% and at most one
// integer or character conversion with flags, width and precision.
bool printable_with_one_int(const char* format) {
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
  codec::Crc32 crc(initial);
  if (bytes != nullptr) crc.update({bytes, count});
  return crc.register_value();
}

std::int32_t read_integer_argument(CallRecord* record) {
  return served().call_of(record).inputs.argument_integer;
}

// --- slots 90, 96, 98 ----------------------------------------------------------

// Writes `count` fill characters at `at`; null past the capacity.
char* fill_text(CallRecord* record, std::uint32_t at, std::uint32_t count, std::int32_t fill) {
  auto& call = served().call_of(record);
  if (record->text != &call.text || served().faults.text_refused) return nullptr;
  const std::uint32_t capacity = call.text_capacity;
  if (at > capacity || count > capacity - at) return nullptr;
  char* start = call.text_storage.data() + at;
  std::memset(start, static_cast<unsigned char>(fill), count);
  call.text.length = at + count;
  call.text_made = true;
  return start;
}

char* set_text_result(CallRecord* record, std::uint32_t count, std::int32_t fill) {
  return fill_text(record, 0, count, fill);
}

char* append_text(CallRecord* record, std::uint32_t count, std::int32_t fill) {
  return fill_text(record, served().call_of(record).text.length, count, fill);
}

std::uint32_t text_capacity(CallRecord* record) {
  const auto& call = served().call_of(record);
  return record->text == &call.text ? call.text_capacity : 0;
}

// --- slots 60, 61 --------------------------------------------------------------

HostListData* list_of(addon::HostList* list) {
  auto* data = reinterpret_cast<HostListData*>(list);
  return served().owner.knows_list(data) ? data : nullptr;
}

// The index of `entry` in `list`, or -1.
long index_of(const HostListData& list, const addon::HostListEntry* entry) {
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (reinterpret_cast<const addon::HostListEntry*>(list.entries[i].get()) == entry)
      return static_cast<long>(i);
  return -1;
}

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
  const std::uint32_t handle = served().next_handle++;
  HandleObject object;
  object.kind = kind;
  object.payload.assign(std::max<std::uint32_t>(payload_size, 1), 0);
  object.creator = &call;
  auto& stored = served().handle_objects[handle] = std::move(object);
  call.outcome.handles.push_back(handle);
  return stored.payload.data();
}

void release_handle_object(CallRecord* record, void* payload) {
  auto& objects = served().handle_objects;
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if (it->second.payload.data() == payload) {
      objects.erase(it);
      return;
    }
  fault(served().call_of(record), "slot 84: no handle object has that payload");
}

}  // namespace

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
}

}  // namespace host
