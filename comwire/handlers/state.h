// comwire's library-wide state: one object, changed only through guards
// that put the outer call's values back when a nested block ends.
#pragma once

#include <array>
#include <cstdint>

#include "comwire/link/context.h"
#include "comwire/login/handshake.h"
#include "comwire/net/sockets.h"

namespace comwire {

struct LibraryState {
  int socket = net::kNoSocket;                   // the current socket of the stream subroutines
  PasswordStore password{};                      // 16 zero bytes until TcpPasswd
  std::array<std::uint32_t, 44> key_schedule{};  // the session key, expanded
  link::Context* transfer = nullptr;             // the transfer context of the current TcpConnect
};

LibraryState& state();

// The host writes the library's module handle here (kind 0x14).
extern void* module_handle;

}  // namespace comwire
