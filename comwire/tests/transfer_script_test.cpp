// The ready transfer script run by tarnhost against a link server of the
// test's own on port 443: files both ways, and the exit status of each way a
// session ends early.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "port_443_test.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "transfer_server.h"

namespace {

using comwire_test::ServerOptions;
using comwire_test::TransferServer;
using linktest::Bytes;
namespace fs = std::filesystem;

// The fixed seed makes the same (n, seed) pair give the same bytes on every run, and each 32-bit
// draw keeps only its low byte.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(random());
  return b;
}

// Each test gets a fresh scratch directory holding an out and an in folder, which run() hands to
// the script as its outbox and inbox.
class TransferScript : public comwire_test::Port443Test {
 protected:
  void SetUp() override {
    Port443Test::SetUp();
    // When serving() is false the folders are not made, and every test returns at its first line
    // without checking anything.
    if (!serving()) return;
    fs::create_directory(dir / "out");
    fs::create_directory(dir / "in");
  }
  // The fixed settings come first, then each `name=value` in `more` follows as one more --set
  // pair; the result carries the exit code and both output streams.
  testsupport::ProcessResult run(const std::string& server, const std::string& password,
                                 std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {TW_BIN_DIR "/tarnhost",
                                     "--script",
                                     TW_SOURCE_DIR "/samples/transfer/session.tws",
                                     "--set",
                                     "server=" + server,
                                     "--set",
                                     "identity=AB1234",
                                     "--set",
                                     "password=" + password,
                                     "--set",
                                     "outbox=" + (dir / "out").string(),
                                     "--set",
                                     "inbox=" + (dir / "in").string()};
    // Inserting a two-element list appends "--set" and the setting as two separate arguments.
    for (const auto& m : more) argv.insert(argv.end(), {"--set", m});
    return testsupport::run_process(argv);
  }
  // Reads every entry of the named folder into a map keyed by the bare file name, so a whole
  // folder can be compared in one assertion.
  std::map<std::string, Bytes> folder(const std::string& name) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::directory_iterator(dir / name)) {
      const auto bytes = testsupport::read_file(e.path());
      files[e.path().filename().string()] = Bytes(bytes.begin(), bytes.end());
    }
    return files;
  }

  testsupport::ScratchDir dir;
};

// The sizes fall below, on and above whole multiples of 32768 bytes: 10, 255, 32768, 65536, 70010
// and 100000.
TEST_F(TransferScript, SendsTheOutboxAndFillsTheInbox) {
  if (!serving()) return;
  TransferServer server;
  // Only the part after the folder name arrives, cut to eight characters: "s/report.pdf" lands in
  // the inbox as "report.p".
  server.outbox.files = {{"s/report.pdf", random_bytes(100000, 1)},
                         {"s/tiny", random_bytes(10, 2)},
                         {"s/exact", random_bytes(32768, 3)}};
  const std::map<std::string, Bytes> sent = {{"ret.tax", random_bytes(70010, 4)},
                                             {"form2", random_bytes(255, 5)},
                                             {"sched.b", random_bytes(65536, 6)}};
  for (const auto& [name, bytes] : sent) testsupport::write_file(dir / "out" / name, bytes);
  // A file of the inbox keeps its name: the one received beside it gets "~1".
  testsupport::write_file(dir / "in" / "tiny", "mine");

  // The extra setting travels after the fixed ones, and the run must still succeed.
  const auto r = run(server.address(), "secret", {"extra=more login data"});
  // stop() joins the server's thread, so its inbox and outbox are read only after this.
  server.stop();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nfinished\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("00:00 state "), std::string::npos) << r.out;
  EXPECT_TRUE(folder("out").empty());
  EXPECT_TRUE(server.inbox == sent);
  const auto inbox = folder("in");
  // The three received files plus the local "tiny" make four, so nothing partial stays behind.
  EXPECT_EQ(inbox.size(), 4u);  // no part file left
  EXPECT_TRUE(inbox.at("report.p") == server.outbox.files[0].data);
  EXPECT_TRUE(inbox.at("tiny~1") == server.outbox.files[1].data);
  EXPECT_TRUE(inbox.at("exact") == server.outbox.files[2].data);
  EXPECT_EQ(inbox.at("tiny"), Bytes({'m', 'i', 'n', 'e'}));
}

// A file the link cannot carry stays, and the script says so instead of
// finishing as if the outbox were empty.
TEST_F(TransferScript, FilesLeftInTheOutboxEndWithTheirOwnStatus) {
  if (!serving()) return;
  TransferServer server;
  testsupport::write_file(dir / "out" / "small", random_bytes(100, 7));
  std::ofstream(dir / "out" / "huge").close();
  // 1 << 30 is exactly 1 GiB, the smallest size the expected message names as too large.
  fs::resize_file(dir / "out" / "huge", std::uintmax_t{1} << 30);  // a hole: no room taken
  const auto r = run(server.address(), "secret");
  server.stop();
  // Status 6 separates a finished session with files left over from a clean finish, which gives 0.
  EXPECT_EQ(r.exit_code, 6) << r.out << r.err;
  EXPECT_NE(r.out.find("finished, but these files stay in the outbox:\n  " +
                       (dir / "out" / "huge").string() + " (cannot be opened, or 1 GiB or more)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(fs::file_size(dir / "out" / "huge"), std::uintmax_t{1} << 30);
  // The small file still goes, so one large file does not hold back the others.
  EXPECT_FALSE(fs::exists(dir / "out" / "small"));
  EXPECT_EQ(server.inbox.size(), 1u);
}

TEST_F(TransferScript, EarlyEndsHaveTheirOwnExitStatus) {
  if (!serving()) return;
  const struct {
    const char* name;
    ServerOptions options;
    std::string password;
    int exit_code;
    std::string last_line;
  } cases[] = {
      {"wrong password", {}, "wrong", 3, "login failed: code 1"},
      {"refused", {.letter = 'V'}, "secret", 4, "refused by the server: V"},
      {"a status of the server's own",
       {.letter = 'L', .value = 6},
       "secret",
       4,
       "refused by the server: L 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransferServer server(c.options);
    // The file is made again for each case; the early end must leave it unsent and in place.
    testsupport::write_file(dir / "out" / "kept", "not sent");
    const auto r = run(server.address(), c.password);
    server.stop();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    // Searching back from size()-2 skips the final newline, so this is the last line with its
    // newline: for "a\nb\n", rfind gives 1 and substr(2) is "b\n"; with a single line, npos+1
    // wraps to 0 and the whole output is compared.
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), c.last_line + "\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "kept"));
  }
  // No server listens on this address, so the connection itself fails, giving status 5.
  const auto r = run(comwire_test::private_loopback_address(), "secret");
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_NE(r.out.find(": error 10061\n"), std::string::npos) << r.out;
  // The clock's text stops at 99:59: a longer limit would be none.
  for (const char* minutes : {"minutes=100", "minutes=ten", "minutes=0", "minutes=-5"}) {
    SCOPED_TRACE(minutes);
    // Nobody listens here either, so status 2 rather than 5 shows that the bad minutes value is
    // refused before any connection is tried.
    const auto usage = run(comwire_test::private_loopback_address(), "secret", {minutes});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_EQ(usage.out, "minutes is a whole number from 1 to 99\n");
  }
}

}  // namespace
