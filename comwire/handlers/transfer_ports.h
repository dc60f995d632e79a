// The transfer link's core bound to the host for one call: the context's
// socket, the clock, cipher and CRC of the library's own services vector, and
// the files of the call's host list.
#pragma once

#include "addon/abi.h"
#include "addon/services.h"
#include "comwire/link/link.h"
#include "comwire/net/socket_channel.h"

namespace comwire {

// The vector the host wrote into OvlSubr, where the clock, the cipher and the
// CRC register are reached; the call's own before the host wrote one.
const addon::ServiceVector& library_services(const addon::CallRecord& record);

// Whether the library's vector has what a session cannot run without: the
// cipher of slots 8-10 (contributed by blockio32), the clock and the CRC.
bool can_run_sessions(const addon::CallRecord& record);

class HostEnvironment final : public link::LinkEnvironment {
 public:
  explicit HostEnvironment(const addon::ServiceVector& services) : services_(services) {}
  std::uint32_t now() override;
  void sleep(std::uint32_t ms) override;
  void encrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override;
  void decrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override;

 private:
  const addon::ServiceVector& services_;
};

// The host list at offset 60 and the files it names. Opening a file makes
// its path the call's current value, as the host's open-the-value service
// expects.
class HostFiles final : public link::FileSource {
 public:
  explicit HostFiles(addon::CallRecord& record) : record_(record) {}
  link::ListEntry next_entry(link::ListEntry previous) override;
  std::string_view path(link::ListEntry entry) override;
  link::FileHandle open(link::ListEntry entry) override;
  std::uint32_t seek(link::FileHandle file, std::int32_t offset, int origin) override;
  long read(link::FileHandle file, std::uint8_t* out, std::uint32_t count) override;
  std::uint32_t modified(link::FileHandle file) override;
  void close(link::FileHandle file) override;
  void remove(link::ListEntry entry) override;

 private:
  addon::CallRecord& record_;
};

// The current context's link with its ports, for the length of one call.
class BoundLink {
 public:
  BoundLink(addon::CallRecord& record, link::Context& context);
  link::Link& operator*() { return link_; }
  link::Link* operator->() { return &link_; }

 private:
  SocketChannel channel_;
  HostEnvironment environment_;
  HostFiles files_;
  link::Link link_;
};

// The current transfer context while a login's block runs; null outside one.
link::Context* active_session();

}  // namespace comwire
