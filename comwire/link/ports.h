// What the link core needs from outside: the connection, the clock, the
// block cipher and the files to send. The handlers bind these to the socket
// and the host's services; tests bind them to memory and a fake clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "comwire/link/context.h"
#include "comwire/net/channel.h"

namespace comwire::link {

using comwire::Channel;

class LinkEnvironment {
 public:
  virtual ~LinkEnvironment() = default;
  virtual std::uint32_t now() = 0;  // milliseconds, wrapping
  virtual void sleep(std::uint32_t ms) = 0;
  // One 16-byte block through the expanded session key.
  virtual void encrypt(const std::uint8_t* in, const std::uint32_t* schedule,
                       std::uint8_t* out) = 0;
  virtual void decrypt(const std::uint8_t* in, const std::uint32_t* schedule,
                       std::uint8_t* out) = 0;
};

using FileHandle = std::uintptr_t;  // 0 = failure
inline constexpr std::uint32_t kSeekFailed = 0xFFFFFFFFu;

// The host list of files to send, and the files behind its entries.
class FileSource {
 public:
  virtual ~FileSource() = default;
  virtual ListEntry next_entry(ListEntry previous) = 0;  // 0 = before the first / after the last
  // The entry's path; valid until the next call.
  virtual std::string_view path(ListEntry entry) = 0;
  virtual FileHandle open(ListEntry entry) = 0;  // read-only
  // The new position; kSeekFailed on failure. Origin 0 start, 2 end.
  virtual std::uint32_t seek(FileHandle file, std::int32_t offset, int origin) = 0;
  virtual long read(FileHandle file, std::uint8_t* out, std::uint32_t count) = 0;
  // The file's modification time in whole seconds; 0 where none is known.
  virtual std::uint32_t modified(FileHandle file) = 0;
  virtual void close(FileHandle file) = 0;
  virtual void remove(ListEntry entry) = 0;
};

struct LinkPorts {
  Channel& channel;  // the link receives only what has arrived
  LinkEnvironment& environment;
  FileSource& files;
  CrcRegister crc;
};

}  // namespace comwire::link
