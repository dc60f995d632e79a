// comwire.so driven by tarnhost scripts against loopback servers: nested
// connections and TcpSpec by $handle, exit from inside a block, the sample,
// and a socket on standard input that stream calls outside a block leave
// alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "comwire/tests/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using comwire_test::LoopbackServer;
using testsupport::run_process;

const std::string kTarnhost = TW_BIN_DIR "/tarnhost";

// Each run writes the script text to s.tws in the scratch directory, passes every sets entry as
// its own --set, and starts tarnhost with empty stdin in that directory.
class ComwireScript : public ::testing::Test {
 protected:
  testsupport::ProcessResult run(const std::string& text, std::vector<std::string> sets = {}) {
    testsupport::write_file(dir / "s.tws", text);
    std::vector<std::string> argv = {kTarnhost, "--script", (dir / "s.tws").string()};
    for (const auto& s : sets) argv.insert(argv.end(), {"--set", s});
    return run_process(argv, "", dir.path().string());
  }
  testsupport::ScratchDir dir;
};

TEST_F(ComwireScript, NestedConnectionsAndTcpSpecByHandle) {
  // The server threads write these strings. They are read only after join().
  std::string outer_got, inner_got;
  LoopbackServer outer([&](int fd) { outer_got = comwire_test::read_to_end(fd); });
  LoopbackServer inner([&](int fd) {
    inner_got = comwire_test::read_to_end(fd);
    comwire_test::send_text(fd, "inner done");
  });
  // $outer_handle is saved because inside the inner block $handle names the inner connection.
  // TcpShutdown --int 1 ends the inner connection's sending side, so the inner server's
  // read_to_end returns and it can reply before TcpRead. The block for handle 999 is skipped, so
  // "never" is not printed.
  const auto r =
      run(R"(load "$libdir/comwire.so"
Connect --text 127.0.0.1 --arg-int $outer {
  set outer_handle $handle
  Connect --text localhost --arg-int $inner {
    TcpWrt --value "one,"
    TcpSpec --second $outer_handle {
      TcpWrt --value "to outer,"
    }
    TcpWrt --value "two"
    TcpShutdown --int 1
    TcpRead --buffer-capacity 100
    print "inner says: $buffer"
  }
  TcpWrt --value "back in outer"
  TcpSpec --second 999 {
    print never
  }
  print "unknown handle: status $status"
  TcpSpec --second 0
  print "handle 0: status $status errors $errors"
}
print "outer status $status handle $handle"
)",
          {"outer=" + std::to_string(outer.port()), "inner=" + std::to_string(inner.port())});
  // Both joins must come before the checks, because the captures are written on the server
  // threads.
  outer.join();
  inner.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no leaks, faults or handle objects left
  // Line by line: the inner reply, then status 0 for the unknown handle 999, then status 2 with
  // errors 15 for handle 0, and finally the outer connection's status 0 with handle 1 after its
  // block.
  EXPECT_EQ(r.out,
            "inner says: inner done\nunknown handle: status 0\nhandle 0: status 2 errors 15\n"
            "outer status 0 handle 1\n");
  // The write inside TcpSpec did not reach the inner server: only "one," and "two" did.
  EXPECT_EQ(inner_got, "one,two");
  // The outer server got the TcpSpec write first and the later outer write second, in script
  // order.
  EXPECT_EQ(outer_got, "to outer,back in outer");
}

TEST_F(ComwireScript, ExitInsideAConnectionClosesIt) {
  std::string got;
  LoopbackServer server([&](int fd) { got = comwire_test::read_to_end(fd); });
  const auto r = run(R"(load "$libdir/comwire.so"
Connect --text 127.0.0.1 --arg-int $port {
  TcpWrt --value "bye"
  exit 3
}
)",
                     {"port=" + std::to_string(server.port())});
  server.join();  // returns only because the connection was closed
  // The exit code given to exit inside the block becomes the process exit code.
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got, "bye");
}

// The sample script comes from the source tree. The server sends a minimal response and records
// the whole request.
TEST_F(ComwireScript, SampleFetchesTheStatusLine) {
  std::string request;
  LoopbackServer server([&](int fd) {
    request = comwire_test::read_to_end(fd);
    comwire_test::send_text(fd, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi");
  });
  const std::string sample = TW_SOURCE_DIR "/samples/tcp/http-get.tws";
  auto r = run_process({kTarnhost, "--script", sample, "--set", "host=127.0.0.1", "--set",
                        "port=" + std::to_string(server.port())});
  server.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "HTTP/1.0 200 OK\n");
  // rfind with position 0 works as a prefix test: the request must begin with this request line
  // and Host header.
  EXPECT_EQ(request.rfind("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n", 0), 0u);

  // Connecting to the closed port fails. The sample is expected to print its message on stdout and
  // exit with 1.
  const int closed = comwire_test::closed_port();
  r = run_process({kTarnhost, "--script", sample, "--set", "host=127.0.0.1", "--set",
                   "port=" + std::to_string(closed)});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "cannot connect to 127.0.0.1:" + std::to_string(closed) + ": error 10061\n");
}

TEST_F(ComwireScript, StreamCallsOutsideABlockLeaveStandardInputAlone) {
  testsupport::write_file(dir / "s.tws", R"(load "$libdir/comwire.so"
TcpWrt --value "must not be sent"
print "write $status"
TcpRead --buffer-capacity 10
print "read $status"
TcpShutdown --int 2
TcpStrm
)");
  // pair[0] becomes tarnhost's stdin. The 11 bytes are queued before the fork, so they sit unread
  // on that socket for the whole run.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  ASSERT_EQ(::send(pair[1], "stdin bytes", 11, 0), 11);
  int out_pipe[2];
  // O_CLOEXEC keeps the parent's own ends out of tarnhost. The dup2 copies at fds 0 and 1 do not
  // carry the flag, so only those survive exec.
  ASSERT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  const std::string script = (dir / "s.tws").string();
  // In the child, stdin and stdout are redirected and tarnhost is executed. Exit code 127 is left
  // only if execl fails.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pair[0], 0);
    ::dup2(out_pipe[1], 1);
    ::execl(kTarnhost.c_str(), kTarnhost.c_str(), "--script", script.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pair[0]);
  ::close(out_pipe[1]);
  std::string out;
  char buffer[256];
  // The loop ends at EOF. EOF comes only when tarnhost's stdout closes, because the parent has
  // already closed its own write end.
  for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Both stream calls outside a block report status 2. TcpShutdown and TcpStrm print nothing.
  EXPECT_EQ(out, "write 2\nread 2\n");
  // Nothing was written into standard input's socket, and nothing was read
  // from it: its bytes were still unread when tarnhost ended, so the close
  // comes as a reset.
  const ssize_t got = ::recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(errno, ECONNRESET);
  ::close(pair[1]);
}

}  // namespace

namespace {

// Dial-up through tarnhost with a scratch stand-in folder.
class DialupThroughTarnhost : public ::testing::Test {
 protected:
  // /usr/bin/env sets TARNWELL_RAS_DIR so the library uses dir/ras. tarnhost runs with dir as its
  // working directory.
  testsupport::ProcessResult tarnhost(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/env", "TARNWELL_RAS_DIR=" + (dir / "ras").string(),
                                     kTarnhost};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, "", dir.path().string());
  }
  testsupport::ScratchDir dir;
  std::string lib = TW_LIB_DIR "/comwire.so";
};

TEST_F(DialupThroughTarnhost, PhoneBookEntry) {
  std::filesystem::create_directory(dir / "ras");
  // The whole record line, with its fields in this order: a ras folder without a devices file
  // gives numeric [10001], and no phone book is written.
  auto r = tarnhost({lib, "RasPhBook", "--value", "5551234", "--further", "555"});
  EXPECT_EQ(r.out, R"({"call":"RasPhBook","status":0,"errors":[],"numeric":[10001],"handoffs":0,)"
                   R"("int":0,"int2":0,"leaked":0})"
                   "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ras" / "phonebook"));
  testsupport::write_file(dir / "ras" / "devices", "modem Hayes Optima\n");
  // Once the devices file exists, the same entry succeeds with an empty numeric list and writes
  // the phone book.
  r = tarnhost({lib, "RasPhBook", "--value", "5551234", "--further", "555"});
  EXPECT_NE(r.out.find(R"("numeric":[],)"), std::string::npos);
  const std::string book = testsupport::read_text(dir / "ras" / "phonebook");
  EXPECT_NE(book.find("[VindrelEnterprises]\n"), std::string::npos);
  EXPECT_NE(book.find("local_number=5551234\n"), std::string::npos);
  // A 12-digit area code is refused with numeric [87].
  r = tarnhost({lib, "RasPhBook", "--value", "1", "--further", "123456789012"});
  EXPECT_NE(r.out.find(R"("numeric":[87])"), std::string::npos);
  // No folder at all: a number of the stand-in's own, nothing created.
  std::filesystem::remove_all(dir / "ras");
  r = tarnhost({lib, "RasPhBook", "--value", "1", "--further", "2"});
  EXPECT_NE(r.out.find(R"("numeric":[762])"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "ras"));
}

// A line break in the number or the area code would leave a phone book its
// own reader refuses: the entry is refused, the book stays byte for byte,
// and a good entry afterwards still goes in.
TEST_F(DialupThroughTarnhost, LineBreaksNeverReachThePhoneBook) {
  std::filesystem::create_directory(dir / "ras");
  testsupport::write_file(dir / "ras" / "devices", "modem Hayes Optima\n");
  // A good entry goes in first, so before holds a book with content that the refused entries must
  // leave alone.
  auto r = tarnhost({lib, "RasPhBook", "--value", "5550000", "--further", "555"});
  ASSERT_NE(r.out.find(R"("numeric":[],)"), std::string::npos) << r.out;
  const std::string before = testsupport::read_text(dir / "ras" / "phonebook");
  const struct {
    const char *number, *area;
  } cases[] = {{"5551234\nfoo", "555"}, {"5551234", "55\n5"}, {"5551234\r", "555"}};
  for (const auto& c : cases) {
    r = tarnhost({lib, "RasPhBook", "--value", c.number, "--further", c.area});
    EXPECT_EQ(r.exit_code, 0);
    // The call itself still succeeds with status 0; the refusal shows only as numeric [87].
    EXPECT_NE(r.out.find(R"("status":0,"errors":[],"numeric":[87],)"), std::string::npos)
        << c.number << " " << c.area << ": " << r.out;
    EXPECT_EQ(testsupport::read_text(dir / "ras" / "phonebook"), before);
  }
  r = tarnhost({lib, "RasPhBook", "--value", "5551234", "--further", "556"});
  EXPECT_NE(r.out.find(R"("numeric":[],)"), std::string::npos) << r.out;
  const std::string after = testsupport::read_text(dir / "ras" / "phonebook");
  // The area code line comes directly before the local number.
  EXPECT_NE(after.find("area_code=556\nlocal_number=5551234\n"), std::string::npos) << after;
}

// The script makes an entry, then dials with the text capacity given by --set. If the line comes
// up, the block prints and leave 4 sets the status to 4.
TEST_F(DialupThroughTarnhost, DialingRunsTheBlockOrGivesTheText) {
  std::filesystem::create_directory(dir / "ras");
  testsupport::write_file(dir / "ras" / "devices", "modem Hayes Optima\n");
  testsupport::write_file(dir / "s.tws", R"(load "$libdir/comwire.so"
RasPhBook --value 5551234 --further 555
RasConnect --text-capacity $capacity {
  print "line up"
  leave 4
}
print "status $status text [$text]"
)");
  const std::string script = (dir / "s.tws").string();
  // No dialer configured.
  auto r = tarnhost({"--script", script, "--set", "capacity=256"});
  // Without a dialer file the block does not run, the status stays 0 and $text holds the reason.
  // The progress lines go to stderr.
  EXPECT_EQ(r.out, "status 0 text [No dialer is configured for the dial-up stand-in.]\n");
  EXPECT_EQ(r.err, "VindrelEnterprises Connecting... Dialing...\n");
  // Capacity 10: nine characters.
  r = tarnhost({"--script", script, "--set", "capacity=10"});
  // "No dialer" is 9 characters: the text is cut to one less than the capacity of 10.
  EXPECT_EQ(r.out, "status 0 text [No dialer]\n");
  // A dialer whose commands work: the dialog comes first, then the dial.
  testsupport::write_file(
      dir / "ras" / "dialer",
      "dial echo \"dialing $RAS_AREA_CODE $RAS_NUMBER\" >&2\nhangup echo bye >&2\n");
  // The shell expands RAS_AREA_CODE and RAS_NUMBER, giving "dialing 555 5551234". The hangup
  // command's "bye" follows, after the block has run.
  r = tarnhost({"--script", script, "--set", "capacity=256"});
  EXPECT_EQ(r.out, "line up\nstatus 4 text []\n");
  EXPECT_EQ(r.err, "VindrelEnterprises Connecting... Dialing...\ndialing 555 5551234\nbye\n");
  // A dial command that fails.
  testsupport::write_file(dir / "ras" / "dialer", "dial false\n");
  r = tarnhost({"--script", script, "--set", "capacity=256"});
  // A dial command that exits with failure keeps the block from running; the status stays 0 with
  // its own message.
  EXPECT_EQ(r.out, "status 0 text [The dial command did not bring the line up.]\n");
}

}  // namespace
