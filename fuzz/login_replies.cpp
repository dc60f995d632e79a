// The whole input is what the server sends, handed out in the pieces the
// client asks for.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comwire/login/handshake.h"

namespace {

struct Replies final : comwire::Channel {
  const std::uint8_t* data;
  std::size_t left;
  int sent = 0;
  long send(std::span<const std::uint8_t> bytes) override {
    ++sent;
    return static_cast<long>(bytes.size());
  }
  long waiting() override { return static_cast<long>(left); }
  long receive(std::span<std::uint8_t> out, int) override {
    const std::size_t n = std::min(out.size(), left);
    if (n == 0) return 0;  // an empty input may come as a null pointer
    std::memcpy(out.data(), data, n);
    data += n;
    left -= n;
    return static_cast<long>(n);
  }
};

bool fixed(std::span<std::uint8_t, 128> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i + 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Replies replies;
  replies.data = data;
  replies.left = size;
  const comwire::Identity id = {'F', 'U', 'Z', 'Z', '0', '1'};
  const comwire::PasswordStore pw{};
  const auto result = comwire::run_login(replies, id, pw, &fixed, 0);
  if (result.code < 0 || result.code > 7 || replies.sent > 3) std::abort();
  return 0;
}
