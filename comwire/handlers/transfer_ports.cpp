#include "comwire/handlers/transfer_ports.h"

#include <chrono>
#include <string>
#include <thread>

#include "addon/handler.h"
#include "addon/linkage.h"
#include "comwire/handlers/state.h"

namespace comwire {

namespace slot = addon::slot;

const addon::ServiceVector& library_services(const addon::CallRecord& record) {
  return OvlSubr != nullptr ? *OvlSubr : *record.services;
}

bool can_run_sessions(const addon::CallRecord& record) {
  const addon::ServiceVector& s = library_services(record);
  return s.has<slot::AesExpandKey>() && s.has<slot::AesEncryptBlock>() &&
         s.has<slot::AesDecryptBlock>() && s.has<slot::CurrentTime>() &&
         s.has<slot::Crc32Register>();
}

// --- clock and cipher --------------------------------------------------------

std::uint32_t HostEnvironment::now() { return services_.call<slot::CurrentTime>(); }

void HostEnvironment::sleep(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HostEnvironment::encrypt(const std::uint8_t* in, const std::uint32_t* schedule,
                              std::uint8_t* out) {
  services_.call<slot::AesEncryptBlock>(in, schedule, out);
}

void HostEnvironment::decrypt(const std::uint8_t* in, const std::uint32_t* schedule,
                              std::uint8_t* out) {
  services_.call<slot::AesDecryptBlock>(in, schedule, out);
}

// --- the host list and its files ----------------------------------------------

namespace {

addon::HostListEntry* as_entry(link::ListEntry entry) {
  return reinterpret_cast<addon::HostListEntry*>(entry);
}

}  // namespace

link::ListEntry HostFiles::next_entry(link::ListEntry previous) {
  if (record_.host_list == nullptr) return 0;
  return reinterpret_cast<link::ListEntry>(
      record_.services->call<slot::NextListEntry>(record_.host_list, as_entry(previous)));
}

std::string_view HostFiles::path(link::ListEntry entry) {
  addon::TextDescriptor name{0, nullptr};
  if (record_.host_list != nullptr)
    record_.services->call<slot::ListEntryName>(record_.host_list, 0, &name, as_entry(entry));
  if (name.text == nullptr) return {};
  return {name.text, name.length};
}

link::FileHandle HostFiles::open(link::ListEntry entry) {
  const std::string_view p = path(entry);
  if (p.empty()) return 0;
  // The host opens whatever the current value names.
  record_.value = reinterpret_cast<std::uint8_t*>(const_cast<char*>(p.data()));
  record_.value_length = static_cast<std::uint32_t>(p.size());
  return record_.services->call<slot::OpenValueAsFile>(&record_, addon::kReadOnly);
}

std::uint32_t HostFiles::seek(link::FileHandle file, std::int32_t offset, int origin) {
  return record_.services->call<slot::SeekFile>(file, offset, origin);
}

long HostFiles::read(link::FileHandle file, std::uint8_t* out, std::uint32_t count) {
  // The host's read gives all the bytes asked for or fails.
  return record_.services->call<slot::ReadFile>(file, out, count) == 0 ? static_cast<long>(count)
                                                                       : -1;
}

std::uint32_t HostFiles::modified(link::FileHandle file) {
  // A host without the service: the size alone tells a changed file.
  if (!record_.services->has<slot::GetFileTime>()) return 0;
  return record_.services->call<slot::GetFileTime>(static_cast<addon::FileHandle>(file));
}

void HostFiles::close(link::FileHandle file) { record_.services->call<slot::CloseFile>(file); }

void HostFiles::remove(link::ListEntry entry) {
  const std::string_view p = path(entry);
  if (p.empty()) return;
  // The list's text need not end in a NUL; the removal needs one.
  addon::HostMemoryResource memory(*record_.services, addon::HostHeap::kWorking);
  const std::pmr::string name(p, &memory);
  record_.services->call<slot::RemoveFile>(name.c_str());
}

// --- the bound link ------------------------------------------------------------

BoundLink::BoundLink(addon::CallRecord& record, link::Context& context)
    : channel_(context.session.socket),
      environment_(library_services(record)),
      files_(record),
      link_(context, link::LinkPorts{channel_, environment_, files_,
                                     library_services(record).get<slot::Crc32Register>()}) {
  // Sends wait for room no longer than until the peer would count as silent:
  // past that, each call takes what fits and the poll reports the silence.
  const link::ContextFields& f = context.session;
  const std::uint32_t quiet = environment_.now() - f.last_valid_frame;
  channel_.wait_at_most(quiet < f.receive_timeout_ms ? f.receive_timeout_ms - quiet : 0);
}

link::Context* active_session() {
  link::Context* c = state().transfer;
  return c != nullptr && (c->session.flags & link::kInSession) ? c : nullptr;
}

}  // namespace comwire
