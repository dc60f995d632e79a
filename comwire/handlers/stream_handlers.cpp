// The TCP stream subroutines: Connect opens a socket for its block, the
// others act on whichever socket is current.
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstring>
#include <string>

#include "addon/handler.h"
#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"
#include "comwire/net/sockets.h"

namespace comwire {
namespace {

using addon::CallRecord;
namespace slot = addon::slot;

constexpr std::int32_t kSocketObject = 17;
constexpr std::int32_t kNoStreamBlock = 12;
constexpr std::int32_t kNoHandle = 15;
constexpr std::size_t kOwnerListOffset = 44;

// The text argument within its length, up to the first NUL.
std::string text_argument(const CallRecord& r) {
  if (r.text == nullptr || r.text->text == nullptr) return {};
  const char* p = r.text->text;
  return std::string(p, strnlen(p, r.text->length));
}

void report_number(CallRecord& r, std::int32_t number) {
  r.services->call<slot::SetNumericResult>(&r, number, 0);
}

// Every connection starts and cleans up its own socket layer.
struct SocketLayer {
  explicit SocketLayer(std::uint16_t version) { net::WSAStartup(version); }
  ~SocketLayer() { net::WSACleanup(); }
};

struct SocketCloser {
  int socket;
  ~SocketCloser() { net::close_socket(socket); }
};

// The handle object that lets TcpSpec find this connection from a nested
// block; released through slot 84 on every way out.
class SocketObject {
 public:
  SocketObject(CallRecord& r, int socket) : record_(r) {
    if (r.owner == nullptr) return;
    void* list = static_cast<std::uint8_t*>(r.owner) + kOwnerListOffset;
    payload_ = r.services->call<slot::CreateHandleObject>(&r, kSocketObject, 4u, list);
    if (payload_ != nullptr) {
      const std::int32_t s = socket;
      std::memcpy(payload_, &s, sizeof s);
    }
  }
  ~SocketObject() {
    if (payload_ != nullptr) record_.services->call<slot::ReleaseHandleObject>(&record_, payload_);
  }
  SocketObject(const SocketObject&) = delete;
  SocketObject& operator=(const SocketObject&) = delete;

 private:
  CallRecord& record_;
  void* payload_ = nullptr;
};

std::int32_t run_block(CallRecord& r) {
  r.services->call<slot::RunWithResult>(&r);
  return r.status;
}

// One send of all the bytes; 2 when fewer went.
std::int32_t send_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return addon::kCompleted;
  const long sent = net::send_once(state().socket, bytes);
  return sent == static_cast<long>(bytes.size()) ? addon::kCompleted : addon::kFailed;
}

}  // namespace

std::int32_t Connect(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    addon::ScopedRestore<int> outer(state().socket);
    SocketLayer layer(net::kVersion20);
    in_addr address{};
    // A failure reaches the script as its number; the block does not run.
    if (const int error = net::resolve_ipv4(text_argument(r), address)) {
      report_number(r, error);
      return addon::kCompleted;
    }
    const long port = r.services->call<slot::ReadIntegerArgument>(&r);
    int socket = net::kNoSocket;
    if (const int error = net::open_connection(address, port, socket)) {
      report_number(r, error);
      return addon::kCompleted;
    }
    SocketCloser closer{socket};
    state().socket = socket;
    SocketObject object(r, socket);
    return run_block(r);
  });
}

std::int32_t TcpStrm(CallRecord* record) {
  CallRecord& r = *record;
  if (r.stream_block == nullptr) return addon::raise_error(r, kNoStreamBlock);
  r.stream_block->handle = state().socket;
  r.stream_block->counter4 = 0;
  r.stream_block->counter16 = 0;
  r.stream_block->limit = INT_MAX;
  return addon::kCompleted;
}

std::int32_t TcpWrt(CallRecord* record) { return send_bytes(addon::value_bytes(*record)); }

std::int32_t TcpBuff(CallRecord* record) {
  CallRecord& r = *record;
  if (r.buffer == nullptr) return addon::raise_error(r, addon::error::kNoBuffer);
  const addon::BufferDescriptor& d = *r.buffer;
  if (d.length == 0) return addon::kCompleted;
  if (d.data == nullptr || d.length > d.capacity) return addon::kFailed;
  return send_bytes({d.data, d.length});
}

std::int32_t TcpRead(CallRecord* record) {
  CallRecord& r = *record;
  if (r.buffer == nullptr) return addon::raise_error(r, addon::error::kNoBuffer);
  addon::BufferDescriptor& d = *r.buffer;
  d.length = 0;
  if (d.data == nullptr) return addon::kFailed;
  // Until the peer closes, an error, or the buffer is full; what does not
  // fit stays in the socket.
  long n = net::receive_once(state().socket, {d.data, d.capacity});
  while (n > 0) {
    d.length += static_cast<std::uint32_t>(n);
    if (d.length == d.capacity) break;
    n = net::receive_once(state().socket, {d.data + d.length, d.capacity - d.length});
  }
  return d.length != 0 ? addon::kCompleted : addon::kFailed;
}

std::int32_t TcpShutdown(CallRecord* record) {
  if (state().socket != net::kNoSocket) (void)::shutdown(state().socket, record->integer);
  return addon::kCompleted;
}

std::int32_t TcpSpec(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    addon::ScopedRestore<int> outer(state().socket);
    // The raised error's own status: a host that does not store it at
    // offset 32 must not see it come back as success.
    if (r.second_length == 0) return addon::raise_error(r, kNoHandle);
    const void* payload =
        r.services->call<slot::FindHandleObject>(&r, &r.second_length, kSocketObject);
    if (payload == nullptr) {
      r.status = 0;
      return addon::kCompleted;
    }
    std::int32_t socket;
    std::memcpy(&socket, payload, sizeof socket);
    state().socket = socket;
    return run_block(r);
  });
}

}  // namespace comwire
