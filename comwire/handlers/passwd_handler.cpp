// TcpPasswd: the password the next login proves.
#include <algorithm>

#include "addon/handler.h"
#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"

namespace comwire {

std::int32_t TcpPasswd(addon::CallRecord* record) {
  // Spaces, with the first 16 bytes of the value over the start.
  const auto value = addon::value_bytes(*record);
  PasswordStore& store = state().password;
  store.fill(' ');
  std::copy_n(value.begin(), std::min<std::size_t>(value.size(), store.size()), store.begin());
  return addon::kCompleted;
}

}  // namespace comwire
