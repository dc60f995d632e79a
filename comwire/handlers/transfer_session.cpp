// TcpConnect and Torvi: the connection to the transfer server with its
// context, and the login that runs the script's transfer block.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "addon/handler.h"
#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"
#include "comwire/handlers/transfer_ports.h"
#include "comwire/net/socket_channel.h"
#include "comwire/net/sockets.h"

namespace comwire {
namespace {

using addon::CallRecord;
namespace slot = addon::slot;

constexpr long kTransferPort = 443;
// Codes of a login that never reached the server, after the handshake's own 1-7.
constexpr std::int32_t kLoginValueOutOfRange = 8;
constexpr std::int32_t kNoCipher = 9;
const std::int32_t kNoMemory = net::winsock_error_from_errno(ENOMEM);

constexpr int kChunkBuffers = 2 * link::kSlotsPerSide;

void report_number(CallRecord& r, std::int32_t number) {
  r.services->call<slot::SetNumericResult>(&r, number, 0);
}

// A call that ends before its block: the number for the script, status 0.
std::int32_t refuse(CallRecord& r, std::int32_t number) {
  report_number(r, number);
  r.status = 0;
  return addon::kCompleted;
}

std::int32_t run_block(CallRecord& r) {
  r.services->call<slot::RunWithResult>(&r);
  return r.status;
}

// The host name: the current value up to its length or its first NUL.
std::string host_name(const CallRecord& r) {
  const auto value = addon::value_bytes(r);
  const auto end = std::find(value.begin(), value.end(), std::uint8_t{0});
  return std::string(value.begin(), end);
}

struct SocketLayer {
  SocketLayer() { net::WSAStartup(net::kVersion11); }
  ~SocketLayer() { net::WSACleanup(); }
};

// The transfer context in a zeroed result block, given back on every way out.
class ContextBlock {
 public:
  explicit ContextBlock(CallRecord& r)
      : record_(r), block_(r.services->call<slot::AllocateResult>(&r, sizeof(link::Context))) {
    // Zeroed memory is a context with nothing in it yet.
    if (block_ != nullptr) context_ = new (block_) link::Context;
  }
  ~ContextBlock() {
    if (block_ != nullptr)
      record_.services->call<slot::ReleaseResult>(&record_, block_, sizeof(link::Context));
  }
  ContextBlock(const ContextBlock&) = delete;
  ContextBlock& operator=(const ContextBlock&) = delete;

  link::Context* context() const { return context_; }  // null when the host had no memory

 private:
  CallRecord& record_;
  void* block_;
  link::Context* context_ = nullptr;
};

// The twenty chunk buffers of a session: all or none.
class ChunkBuffers {
 public:
  explicit ChunkBuffers(const addon::ServiceVector& services) : services_(services) {
    for (int i = kChunkBuffers - 1; i >= 0; --i) {
      buffers_[i] = static_cast<std::uint8_t*>(
          addon::host_allocate(services, addon::HostHeap::kBlock, link::kChunkBytes));
      if (buffers_[i] == nullptr) {
        release();
        return;
      }
    }
  }
  ~ChunkBuffers() { release(); }
  ChunkBuffers(const ChunkBuffers&) = delete;
  ChunkBuffers& operator=(const ChunkBuffers&) = delete;

  bool complete() const { return buffers_[0] != nullptr; }
  std::uint8_t* const (&all() const)[kChunkBuffers] { return buffers_; }
  std::uint8_t* (&all())[kChunkBuffers] { return buffers_; }

 private:
  void release() {
    for (std::uint8_t*& b : buffers_) {
      if (b != nullptr)
        addon::host_release(services_, addon::HostHeap::kBlock, b, link::kChunkBytes);
      b = nullptr;
    }
  }
  const addon::ServiceVector& services_;
  std::uint8_t* buffers_[kChunkBuffers] = {};
};

// Ends the session on every way out, so that no record points at a chunk
// buffer once it has been given back.
class SessionScope {
 public:
  SessionScope(link::Link& link, ChunkBuffers& buffers) : link_(link), buffers_(buffers) {}
  ~SessionScope() { link_.end_session(buffers_.all()); }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  link::Link& link_;
  ChunkBuffers& buffers_;
};

}  // namespace

std::int32_t TcpConnect(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    addon::ScopedRestore<link::Context*> outer(state().transfer);
    SocketLayer layer;
    in_addr address{};
    if (const int error = net::resolve_ipv4(host_name(r), address)) {
      report_number(r, error);
      return addon::kCompleted;
    }
    ContextBlock block(r);
    link::Context* context = block.context();
    if (context == nullptr) return refuse(r, kNoMemory);
    const addon::ServiceVector& services = library_services(r);
    link::prepare_context(*context, services.call<slot::CurrentTime>());

    int socket = net::kNoSocket;
    if (const int error = net::open_connection(address, kTransferPort, socket))
      return refuse(r, error);
    struct Closer {
      int socket;
      ~Closer() { net::close_socket(socket); }
    } closer{socket};
    // A peer that stops reading must not hold the host for longer than a
    // silent one would: this bounds the login's sends, and the link's own
    // sends wait only as long as the peer's silence allows (BoundLink).
    SocketChannel::limit_sends(socket, link::kReceiveTimeoutMs);
    SocketChannel::send_at_once(socket);
    context->session.socket = socket;
    context->session.session_start = services.call<slot::CurrentTime>();
    state().transfer = context;
    return run_block(r);
  });
}

std::int32_t Torvi(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = state().transfer;
    // Outside a connection, or inside a login that is running already.
    if (context == nullptr || active_session() != nullptr) return addon::kFailed;
    const auto value = addon::value_bytes(r);
    // The value must hold the identity and the marker, and fit the login frame.
    if (value.size() < link::kMinLoginValue || value.size() > link::kMaxLoginValue)
      return refuse(r, kLoginValueOutOfRange);
    if (!can_run_sessions(r)) return refuse(r, kNoCipher);

    // One key schedule serves every session: a nested login must leave the
    // outer session's key as it found it.
    addon::ScopedRestore<std::array<std::uint32_t, 44>> outer_key(state().key_schedule);
    ChunkBuffers buffers(*r.services);
    if (!buffers.complete()) return refuse(r, kNoMemory);

    std::memcpy(value.data() + link::kIdentityBytes, link::kLoginMarker, 8);
    BoundLink link(r, *context);
    (void)link->begin_session(value, buffers.all(), state().key_schedule.data());
    SessionScope session(*link, buffers);

    Identity identity;
    std::copy_n(value.begin(), identity.size(), identity.begin());
    SocketChannel channel(context->session.socket);
    LoginResult login = run_login(channel, identity, state().password, &system_random);
    if (login.code != login::kSuccess) return refuse(r, login.code);
    library_services(r).call<slot::AesExpandKey>(login.key.data(), state().key_schedule.data());
    std::fill_n(static_cast<volatile std::uint8_t*>(login.key.data()), login.key.size(), 0);
    return run_block(r);
  });
}

}  // namespace comwire
