// The ready transfer script through tarnhost against the transfer_peer
// program on port 443 of loopback addresses of this test's own: files both
// ways, then one row per fault the server can throw at it. Rows run side by
// side, each on its own address, so the table takes as long as its slowest
// row (the ones that wait out the client's 25-second silence or the
// script's one minute without a login answer).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "comwire/tests/port_443_test.h"
#include "tests/support/background_process.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using FileSet = std::map<std::string, Bytes>;

const std::string kTarnhost = TW_BIN_DIR "/tarnhost";
const std::string kPeer = TW_BIN_DIR "/transfer_peer";
const std::string kScript = TW_SOURCE_DIR "/samples/transfer/session.tws";
constexpr char kPassword[] = "hunter22";

enum class Expect {
  kAllMoved,      // finished: outbox empty, both sides hold the other's files
  kNothingMoved,  // the session never started: every file where it was
  kNothingLost,   // cut short: each outbox file still there or received whole
  kChangedStays,  // a file changed while sent: in the outbox as it now is, never received whole
};

struct Row {
  std::string name;
  std::vector<std::string> peer_args;
  std::vector<std::string> sets;  // more --set for the script
  int exit_code;
  Expect expect;
  std::string said;  // a text the script prints
  FileSet outbox, server;
  // Run while the server holds its answer to the second chunk; returns the
  // outbox as it should be afterwards.
  std::function<FileSet(const fs::path& outbox)> change = {};
};

Bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 r(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<unsigned char>(r());
  return b;
}

FileSet files(char prefix, const std::vector<std::size_t>& sizes, std::uint32_t seed) {
  FileSet set;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string name = prefix + std::string(number.size() < 2 ? "0" : "") + number + ".bin";
    set[name] = random_bytes(sizes[i], seed + static_cast<std::uint32_t>(i));
  }
  return set;
}

// Chunks of zeros left as holes, so that large test files take no room.
void write_sparse(const fs::path& path, const Bytes& data) {
  constexpr std::size_t kChunk = 32768;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, data.size() - at);
    if (std::all_of(data.begin() + at, data.begin() + at + n, [](auto b) { return b == 0; })) {
      out.seekp(static_cast<std::streamoff>(n), std::ios::cur);
    } else {
      out.write(reinterpret_cast<const char*>(data.data() + at), static_cast<std::streamsize>(n));
    }
  }
  out.close();
  fs::resize_file(path, data.size());
}

FileSet folder(const fs::path& dir) {
  FileSet set;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.')
      set[e.path().filename().string()] = testsupport::read_file(e.path());
  return set;
}

FileSet without_empty(FileSet set) {
  std::erase_if(set, [](const auto& f) { return f.second.empty(); });
  return set;
}

// The peer on port 443 of a loopback address 127.X.17.`host`, with X
// chosen by the process and moved on when another run on the machine holds
// that address already.
std::unique_ptr<testsupport::BackgroundProcess> start_peer(const Row& row, const fs::path& dir,
                                                           int host, std::string& address) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    address = "127." + std::to_string(20 + (::getpid() + 37 * attempt) % 200) + ".17." +
              std::to_string(host);
    std::vector<std::string> argv = {kPeer,    "--listen",   address + ":443", "--identity",
                                     "ABCDEF", "--password", kPassword};
    for (const char* d :
         {"--send-dir", "served", "--receive-dir", "received", "--report", "report.json"})
      argv.push_back(d[0] == '-' ? std::string(d) : (dir / d).string());
    argv.insert(argv.end(), row.peer_args.begin(), row.peer_args.end());
    auto peer = std::make_unique<testsupport::BackgroundProcess>(argv);
    if (peer->read_line().value_or("") == "port 443") return peer;
  }
  return nullptr;
}

// One row: the peer, the script against it, then what is where afterwards.
void run_row(const Row& row, int host) {
  SCOPED_TRACE(row.name);
  testsupport::ScratchDir dir;
  for (const char* sub : {"outbox", "inbox", "served", "received"})
    fs::create_directories(dir / sub);
  for (const auto& [name, data] : row.outbox) write_sparse(dir / "outbox" / name, data);
  for (const auto& [name, data] : row.server) write_sparse(dir / "served" / name, data);
  Row with_hold = row;
  if (row.change)
    with_hold.peer_args.insert(with_hold.peer_args.end(),
                               {"--hold-answer", "2:" + dir.path().string()});
  std::string address;
  const auto peer_process = start_peer(with_hold, dir.path(), host, address);
  ASSERT_TRUE(peer_process) << "no loopback address to listen on";
  testsupport::BackgroundProcess& peer = *peer_process;

  std::vector<std::string> script = {"/usr/bin/timeout",
                                     "300",
                                     kTarnhost,
                                     "--script",
                                     kScript,
                                     "--set",
                                     "server=" + address,
                                     "--set",
                                     "identity=ABCDEF",
                                     "--set",
                                     "outbox=" + (dir / "outbox").string(),
                                     "--set",
                                     "inbox=" + (dir / "inbox").string()};
  bool password_given = false;
  for (const auto& s : row.sets) {
    script.insert(script.end(), {"--set", s});
    password_given = password_given || s.rfind("password=", 0) == 0;
  }
  if (!password_given) script.insert(script.end(), {"--set", std::string("password=") + kPassword});
  // The change, once the server holds its answer; then the server goes on.
  FileSet changed;
  std::thread changer;
  if (row.change) {
    changer = std::thread([&] {
      for (int i = 0; i < 12000 && !fs::exists(dir / "held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (fs::exists(dir / "held")) changed = row.change(dir / "outbox");
      testsupport::write_file(dir / "go", "");
    });
  }
  const auto run = testsupport::run_process(script);
  if (changer.joinable()) changer.join();
  EXPECT_EQ(run.exit_code, row.exit_code) << run.out << run.err;
  if (!row.said.empty()) {
    EXPECT_NE(run.out.find(row.said), std::string::npos) << run.out;
  }

  // The peer ends its session once the client has closed.
  std::string peer_said;
  while (auto line = peer.read_line(60)) peer_said += *line + "\n";
  peer.kill_now();  // if it is still there, it waits for a client that never came
  peer.wait();

  const FileSet outbox = folder(dir / "outbox");
  const FileSet inbox = folder(dir / "inbox");
  const FileSet received = folder(dir / "received");
  std::string report;
  std::getline(std::ifstream(dir / "report.json"), report, '\0');
  switch (row.expect) {
    case Expect::kAllMoved: {
      EXPECT_TRUE(outbox.empty()) << outbox.size() << " files left";
      EXPECT_TRUE(inbox == without_empty(row.server))
          << inbox.size() << " of " << row.server.size();
      // The link carries the first 8 bytes of a name; these names are shorter.
      EXPECT_TRUE(received == without_empty(row.outbox)) << received.size() << " received";
      EXPECT_NE(report.find("\"finished\": true"), std::string::npos) << report << peer_said;
      break;
    }
    case Expect::kNothingMoved:
      EXPECT_TRUE(outbox == row.outbox);
      EXPECT_TRUE(inbox.empty());
      EXPECT_TRUE(received.empty());
      break;
    case Expect::kChangedStays:
      EXPECT_TRUE(fs::exists(dir / "held")) << "the server never held an answer";
      EXPECT_TRUE(outbox == changed) << outbox.size() << " files in the outbox";
      for (const auto& [name, data] : changed) EXPECT_FALSE(received.count(name)) << name;
      break;
    case Expect::kNothingLost: {
      std::size_t kept = 0;
      for (const auto& [name, data] : row.outbox) {
        if (outbox.count(name)) {
          ++kept;
          EXPECT_TRUE(outbox.at(name) == data) << name;
        } else if (!data.empty()) {
          ASSERT_TRUE(received.count(name)) << name << " removed but never received whole";
          EXPECT_TRUE(received.at(name) == data) << name;
        }
      }
      EXPECT_GT(kept, 0u) << "the session was cut before the end";
      for (const auto& [name, data] : inbox) {
        const auto sent = row.server.find(name);
        EXPECT_TRUE(sent != row.server.end() && sent->second == data) << name;
      }
      break;
    }
  }
}

void run_rows(const std::vector<Row>& rows, int first_address) {
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int host = first_address + static_cast<int>(i);
    threads.emplace_back([&rows, i, host] { run_row(rows[i], host); });
  }
  for (auto& t : threads) t.join();
}

// Root serves here; anyone else runs each test again in a namespace of its own.
class TransferSession : public comwire_test::Port443Test {};

// Small sets for the fault rows: every chunk shape, a few seconds of work.
FileSet fault_outbox() { return files('u', {70000, 70010, 1000, 0, 40000, 5000}, 100); }
FileSet fault_server() { return files('d', {70000, 33000, 300, 65536}, 200); }

Row moving(std::string name, std::vector<std::string> peer_args) {
  return {std::move(name), std::move(peer_args), {}, 0, Expect::kAllMoved, "",
          fault_outbox(),  fault_server()};
}

TEST_F(TransferSession, TwentyFiveFilesEachWay) {
  if (!serving()) return;
  std::vector<std::size_t> sizes = {70000, 70010, 65536, 0,    1,     15,    16,    17,   241,
                                    255,   256,   257,   4464, 32767, 32768, 32769, 98304};
  std::mt19937 r(7);
  while (sizes.size() < 25) sizes.push_back(1 + r() % 150000);
  std::vector<std::size_t> down = sizes;
  down[3] = 5 * 1048576;  // a large file: its header words count 4 MiB units
  run_rows(
      {{"25 files", {}, {}, 0, Expect::kAllMoved, "", files('u', sizes, 1), files('d', down, 50)}},
      1);
}

TEST_F(TransferSession, RepairableFaults) {
  if (!serving()) return;
  run_rows({moving("corrupted frames", {"--corrupt-every", "23"}),
            moving("garbage between frames", {"--garbage-every", "3"}),
            moving("hold signals", {"--hold-every", "4"}),
            moving("dropped data frames", {"--drop-data-every", "9"}),
            moving("wrong sequences, repeated headers, slots 10-15",
                   {"--wrong-sequence", "--repeat-header", "--foreign-every", "5"}),
            moving("a stall of 3 s", {"--stall", "30:3"}),
            moving("B in two segments", {"--handshake", "split-b"})},
           10);
}

// The client notices only by the silence: 91 after 25 s, the script's exit 5.
Row lost(std::string name, std::vector<std::string> peer_args, FileSet outbox = fault_outbox()) {
  return {std::move(name),   std::move(peer_args), {}, 5, Expect::kNothingLost, "went silent",
          std::move(outbox), fault_server()};
}

TEST_F(TransferSession, LostConnections) {
  if (!serving()) return;
  run_rows({lost("connection dropped mid-chunk", {"--drop-after", "150"}),
            lost("cut inside a frame", {"--cut-frame", "60"}),
            lost("a peer that stops reading and answering", {"--stall", "40:forever"})},
           20);
}

// A peer that stops reading while the client still has a lot to send: the
// connection fills up, and the client's sends must give up rather than hold
// the script's every call.
TEST_F(TransferSession, APeerThatStopsReadingWhileTheClientSends) {
  if (!serving()) return;
  run_rows({lost("a full connection", {"--stall", "40:forever", "--receive-buffer", "4096"},
                 files('u', std::vector<std::size_t>(12, 40000), 300))},
           25);
}

// The server holds its answer to the second chunk of a 200,000-byte file
// while the test changes the file: the script leaves it, names it and ends
// with 6, and neither version is lost.
TEST_F(TransferSession, FilesThatChangeWhileSentStayInTheOutbox) {
  if (!serving()) return;
  auto changing = [](std::string name, std::function<Bytes(const Bytes&)> change) {
    const FileSet outbox = {{"changing.bin", random_bytes(200000, 400)}};
    return Row{std::move(name),
               {},
               {},
               6,
               Expect::kChangedStays,
               "changing.bin (changed while it was being sent)",
               outbox,
               {},
               [outbox, change](const fs::path& dir) {
                 const Bytes now = change(outbox.at("changing.bin"));
                 // Written beside it and renamed over it, as editors save; a
                 // few seconds later, so that a version of the same size
                 // differs in its time.
                 testsupport::write_file(dir / ".new", now);
                 fs::last_write_time(dir / ".new", fs::last_write_time(dir / "changing.bin") +
                                                       std::chrono::seconds(5));
                 fs::rename(dir / ".new", dir / "changing.bin");
                 return FileSet{{"changing.bin", now}};
               }};
  };
  run_rows({changing("grown by 5,000 bytes",
                     [](Bytes b) {
                       const Bytes more = random_bytes(5000, 401);
                       b.insert(b.end(), more.begin(), more.end());
                       return b;
                     }),
            changing("shrunk to 100,000 bytes",
                     [](Bytes b) {
                       b.resize(100000);
                       return b;
                     }),
            changing("replaced by a new version of the same size",
                     [](const Bytes& b) { return random_bytes(b.size(), 402); })},
           45);
}

// 30,000,000 bytes each way: the numbers in the status text need six digits
// and the name still arrives whole (sparse files, so nothing takes room).
TEST_F(TransferSession, LargeFilesArriveUnderTheirNames) {
  if (!serving()) return;
  auto large = [](std::uint32_t seed) {
    Bytes b(30000000, 0);
    const Bytes head = random_bytes(70000, seed), tail = random_bytes(5000, seed + 1);
    std::copy(head.begin(), head.end(), b.begin());
    std::copy(tail.begin(), tail.end(), b.end() - static_cast<long>(tail.size()));
    for (std::size_t at = 1 << 20; at < b.size(); at += 1 << 20)
      b[at] = static_cast<unsigned char>(at >> 20);
    return b;
  };
  run_rows({{"30 MB each way",
             {},
             {},
             0,
             Expect::kAllMoved,
             "received ",
             {{"bigfile1", large(500)}},
             {{"bigfile2", large(600)}}}},
           50);
}

TEST_F(TransferSession, LoginsThatFail) {
  if (!serving()) return;
  auto refused = [](std::string name, std::vector<std::string> peer_args,
                    std::vector<std::string> sets, int exit_code, std::string said) {
    // No empty file: the client removes one at its first step, server or not.
    return Row{std::move(name),
               std::move(peer_args),
               std::move(sets),
               exit_code,
               Expect::kNothingMoved,
               std::move(said),
               without_empty(fault_outbox()),
               fault_server()};
  };
  run_rows(
      {refused("wrong password", {}, {"password=wrong"}, 3, "login failed: code"),
       refused("bad check on the salt", {"--handshake", "bad-salt"}, {}, 3, "code 6"),
       refused("bad check on B", {"--handshake", "bad-b"}, {}, 3, "code 4"),
       refused("bad check on the proof", {"--handshake", "bad-proof"}, {}, 3, "code 7"),
       refused("login never answered", {"--no-login-answer"}, {"minutes=1"}, 5, "never answered"),
       refused("refused: P", {"--status", "P"}, {}, 4, "server: P"),
       refused("refused: U", {"--status", "U"}, {}, 4, "server: U"),
       refused("refused: V", {"--status", "V"}, {}, 4, "server: V"),
       refused("refused: S", {"--status", "S"}, {}, 4, "server: S")},
      30);
}

}  // namespace
