// Moves the same files three ways and prints MB/s of file bytes, wall clock:
//   bench_transfer tcp FILE...                       a plain TCP copy over loopback
//   bench_transfer cores FILE...                     two link cores back to back in memory
//   bench_transfer peer ADDRESS ID PASSWORD FILE...  a link core against transfer_peer on
//                                                    ADDRESS:443, pumped without pauses
// The ready script's row is timed by bench/run_transfer.sh around tarnhost.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "blockio32/aes128.h"
#include "codec/crc32.h"
#include "comwire/link/link.h"
#include "comwire/login/handshake.h"
#include "comwire/net/socket_channel.h"
#include "comwire/net/sockets.h"
#include "comwire/tests/aes_environment.h"
#include "platform/file_io.h"

namespace {

using namespace comwire::link;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A file to move. Path and bytes are read once in main, and removed is set when the sending core
// deletes the file through MemoryFiles::remove.
struct File {
  std::string path;
  Bytes data;
  bool removed = false;
};

std::size_t total_bytes(const std::vector<File>& files) {
  std::size_t n = 0;
  for (const File& f : files) n += f.data.size();
  return n;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adapts pointer, count and starting register to codec::Crc32, in the shape that LinkPorts and
// finish_frame take as &crc_register.
std::uint32_t crc_register(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t initial) {
  codec::Crc32 crc(initial);
  crc.update({bytes, count});
  return crc.register_value();
}

// --- plain TCP ------------------------------------------------------------------

double tcp_copy(const std::vector<File>& files) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The zeroed address has port 0, so the system picks a port and getsockname writes it back into
  // a for the connect below. A failure here returns 0, which main reports as not completed.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener, 1) != 0)
    return 0;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::size_t received = 0;
  // The receiver counts bytes until recv returns 0, which happens once the sender closes s.
  // received is read only after join.
  std::thread receiver([&] {
    const int c = ::accept(listener, nullptr, nullptr);
    std::vector<char> buffer(1 << 16);
    for (ssize_t n; (n = ::recv(c, buffer.data(), buffer.size(), 0)) > 0;) received += n;
    ::close(c);
  });
  // Timing starts before connect and stops after the receiver has drained everything, so it covers
  // the whole copy.
  const auto start = Clock::now();
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    for (const File& f : files)
      platform::write_all(s, {reinterpret_cast<const char*>(f.data.data()), f.data.size()});
  }
  ::close(s);
  receiver.join();
  const double t = seconds_since(start);
  ::close(listener);
  return received == total_bytes(files) ? t : 0;
}

// --- link cores -------------------------------------------------------------------

class MemoryFiles final : public FileSource {
 public:
  explicit MemoryFiles(std::vector<File>& files) : files_(files) {}
  // Entries are numbered from 1. Entry 0 asks for the first file, the last entry gives 0 to end
  // the list, and an empty list gives 0 at once.
  ListEntry next_entry(ListEntry previous) override {
    return previous < files_.size() ? previous + 1 : 0;
  }
  std::string_view path(ListEntry e) override { return files_[e - 1].path; }
  // The handle is the entry number itself, or 0 for a file already removed. One position_ serves
  // every handle and open resets it, so only one file is read at a time.
  FileHandle open(ListEntry e) override {
    position_ = 0;
    return files_[e - 1].removed ? 0 : e;
  }
  // Origin 2 counts from the end and any other origin from the start: with 5000 bytes, seek(f,
  // -100, 2) gives 4900.
  std::uint32_t seek(FileHandle f, std::int32_t offset, int origin) override {
    const auto size = static_cast<std::uint32_t>(files_[f - 1].data.size());
    return position_ = origin == 2 ? size + offset : static_cast<std::uint32_t>(offset);
  }
  // Copies count bytes from the shared position and always reports all of them as read.
  long read(FileHandle f, std::uint8_t* out, std::uint32_t count) override {
    std::memcpy(out, files_[f - 1].data.data() + position_, count);
    position_ += count;
    return count;
  }
  std::uint32_t modified(FileHandle) override { return 0; }
  void close(FileHandle) override {}
  void remove(ListEntry e) override { files_[e - 1].removed = true; }
  bool all_removed() const {
    for (const File& f : files_)
      if (!f.removed) return false;
    return true;
  }

 private:
  std::vector<File>& files_;
  std::uint32_t position_ = 0;
};

// One direction of a connection in memory.
struct Pipe {
  // Sent bytes are appended, and head marks how far the reader has taken. receive clears both once
  // head reaches the end, so the buffer does not grow for the whole run.
  Bytes bytes;
  std::size_t head = 0;
};

class MemoryChannel final : public comwire::Channel {
 public:
  // One Pipe is this side's out and the other is its in, so two channels built crosswise, as in
  // cores_back_to_back, form one connection.
  MemoryChannel(Pipe& out, Pipe& in) : out_(out), in_(in) {}
  long send(std::span<const std::uint8_t> b) override {
    out_.bytes.insert(out_.bytes.end(), b.begin(), b.end());
    return static_cast<long>(b.size());
  }
  long waiting() override { return static_cast<long>(in_.bytes.size() - in_.head); }
  // Copies exactly to.size() bytes and ignores the last argument, so callers must ask for no more
  // than waiting() reports.
  long receive(std::span<std::uint8_t> to, int) override {
    std::uint8_t* out = to.data();
    const std::size_t n = to.size();
    std::memcpy(out, in_.bytes.data() + in_.head, n);
    in_.head += n;
    if (in_.head == in_.bytes.size()) in_.bytes.clear(), in_.head = 0;
    return static_cast<long>(n);
  }

 private:
  Pipe& out_;
  Pipe& in_;
};

// A core with its context and chunk buffers.
struct Side {
  // files_ is declared before ports, so it exists when ports takes it. context and buffers are
  // made by their initializers before this body uses them.
  Side(comwire::Channel& channel, LinkEnvironment& environment, std::vector<File>& files,
       const std::uint32_t* schedule)
      : files_(files), ports{channel, environment, files_, &crc_register} {
    prepare_context(*context, environment.now());
    std::uint8_t* chunks[20];
    for (int i = 0; i < 20; ++i) chunks[i] = buffers[i].data();
    // begin_session gets this value, the 20 chunk buffers and the shared key schedule.
    // core_against_peer later rewrites the value in the control frame.
    const std::string value = "BENCH1SRP-OPS ";
    (void)link().begin_session({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()},
                               chunks, schedule);
    context->session.remote_status = 10;  // as after the server's go-ahead
  }
  Link link() { return Link(*context, ports); }
  // One round of the script: poll, step every slot, accept complete chunks.
  std::size_t round() {
    std::size_t received = 0;
    char text[kStatusTextBytes];
    link().poll();
    for (int k = 0; k < 20; ++k) {
      link().step_slot(k, text);
      // Only slots 10 to 19 are checked. A status text starting with '3' adds that slot's chunk
      // size to received before accept is called.
      if (k >= 10 && text[0] == '3') {
        received += link().chunk_of(k).size();
        link().accept(k);
      }
    }
    return received;
  }

  MemoryFiles files_;
  LinkPorts ports;
  std::unique_ptr<Context> context = std::make_unique<Context>();
  std::vector<Bytes> buffers = std::vector<Bytes>(20, Bytes(kChunkBytes));
};

// files is taken by value, so the removed flags set here leave main's copy, whose total main
// divides by, untouched.
double cores_back_to_back(std::vector<File> files) {
  blockio::Aes128::Schedule schedule;
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  blockio::Aes128::expand_key(key, schedule);
  comwire_test::AesEnvironment environment(comwire_test::AesEnvironment::Clock::kPolls);
  Pipe a_to_b, b_to_a;
  MemoryChannel a_channel(a_to_b, b_to_a), b_channel(b_to_a, a_to_b);
  std::vector<File> none;
  Side sender(a_channel, environment, files, schedule.data());
  // Both sides share one key schedule. The receiver has no files of its own and only takes chunks.
  Side receiver(b_channel, environment, none, schedule.data());
  const std::size_t total = total_bytes(files);
  std::size_t received = 0;
  const auto start = Clock::now();
  // Runs one round of each side per pass, with no pause, and stops once the sender has removed
  // every file and the receiver has counted every byte.
  while (!(sender.files_.all_removed() && received == total)) {
    sender.round();
    received += receiver.round();
  }
  return seconds_since(start);
}

double core_against_peer(const std::string& address, const std::string& identity,
                         const std::string& password, std::vector<File> files) {
  in_addr to{};
  int socket = comwire::net::kNoSocket;
  if (comwire::net::resolve_ipv4(address, to) != 0 ||
      comwire::net::open_connection(to, 443, socket) != 0)
    return 0;
  comwire::Identity id{};
  // The identity is cut to 6 bytes and the password to 16, padded with spaces. The login then runs
  // on the same socket that the link uses afterwards.
  std::memcpy(id.data(), identity.data(), std::min<std::size_t>(identity.size(), 6));
  comwire::PasswordStore store;
  store.fill(' ');
  std::memcpy(store.data(), password.data(), std::min<std::size_t>(password.size(), 16));
  comwire::SocketChannel login_channel(socket);
  const auto login = comwire::run_login(login_channel, id, store, &comwire::system_random);
  if (login.code != 0) return 0;
  blockio::Aes128::Schedule schedule;
  // The link encrypts with the key the login produced, not a fixed one.
  blockio::Aes128::expand_key(login.key, schedule);

  comwire_test::AesEnvironment environment(comwire_test::AesEnvironment::Clock::kWall);
  comwire::SocketChannel channel(socket);
  Side client(channel, environment, files, schedule.data());
  client.context->session.remote_status = 0;  // this time a real server answers the login
  std::string value = identity + "SRP-OPS ";
  // Replaces the value begin_session wrote after the frame header with this identity's value, then
  // has finish_frame close the frame again with crc_register.
  std::memcpy(client.context->session.control->frame + kHeaderBytes, value.data(), value.size());
  finish_frame(client.context->session.control->frame, &crc_register);
  const auto start = Clock::now();
  while (!client.files_.all_removed()) client.round();
  const double t = seconds_since(start);
  ::close(socket);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string mode = args.empty() ? "" : args[0];
  // args leaves out the program name. In peer mode ADDRESS, ID and PASSWORD come before the files,
  // and at least one file is required.
  const std::size_t first_file = mode == "peer" ? 4 : 1;
  if (args.size() <= first_file || (mode != "tcp" && mode != "cores" && mode != "peer")) {
    std::fprintf(stderr,
                 "usage: bench_transfer tcp|cores FILE... | peer ADDRESS ID PASSWORD FILE...\n");
    return 2;
  }
  std::vector<File> files;
  for (std::size_t i = first_file; i < args.size(); ++i) {
    const platform::FileContent content = platform::read_file(args[i]);
    if (!content.read()) {
      std::fprintf(stderr, "bench_transfer: cannot read %s\n", args[i].c_str());
      return 1;
    }
    files.push_back({args[i], Bytes(content.bytes.begin(), content.bytes.end()), false});
  }
  const double t = mode == "tcp"     ? tcp_copy(files)
                   : mode == "cores" ? cores_back_to_back(files)
                                     : core_against_peer(args[1], args[2], args[3], files);
  if (t <= 0) {
    std::fprintf(stderr, "bench_transfer: %s did not complete\n", mode.c_str());
    return 1;
  }
  // Prints MB/s of file bytes: 50,000,000 bytes in 0.5 s prints 100.00.
  std::printf("%.2f\n", static_cast<double>(total_bytes(files)) / 1e6 / t);
  return 0;
}
