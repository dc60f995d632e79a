// tarnhost against scripts and options a script author can write by
// mistake: each one ends with its message and exit 2 (or runs, at the
// limits), never with a crash, a hang or an add-on's error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comwire/tests/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::run_process;

const std::string kTarnhost = TW_BIN_DIR "/tarnhost";
const std::string kTestAddon = TW_LIB_DIR "/testaddon.so";
const std::string kTooLarge = "value larger than 268435456 bytes";

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

std::string nested_ifs(int depth, const std::string& inside) {
  return repeated("if 1 == 1 {\n", depth) + inside + repeated("}\n", depth);
}

// 16 bytes doubled until the value passes the limit (at the 25th round).
const std::string kDoubling = "set a \"0123456789abcdef\"\nloop 40 {\n  set a \"$a$a\"\n}\n";

class HostileScripts : public ::testing::Test {
 protected:
  testsupport::ProcessResult script(const std::string& text, std::vector<std::string> extra = {},
                                    std::vector<std::string> prefix = {}) {
    testsupport::write_file(dir / "s.tws", text);
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {kTarnhost, "--script", "s.tws"});  // run in `dir`
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_process(argv, "", dir.path().string());
  }
  testsupport::ScratchDir dir;
};

TEST_F(HostileScripts, EndWithTheirMessageOrRunAtTheLimits) {
  const struct {
    const char* name;
    std::string text;
    int exit_code;
    std::string out;
    std::string err;  // the whole of standard error
  } cases[] = {
      {"257 nested blocks", "print before\n" + nested_ifs(257, "print inside\n"), 2, "",
       "tarnhost: s.tws:258: blocks nested too deeply\n"},
      {"256 nested blocks", nested_ifs(256, "print inside\n"), 0, "inside\n", ""},
      {"256 nested call blocks",
       "load $libdir/testaddon.so\n" + repeated("RunBlock {\n", 256) + "print inside\n" +
           repeated("}\n", 256),
       0, "inside\n", ""},
      {"100,000 flat statements", repeated("set x 1\n", 100000) + "print $x\n", 0, "1\n", ""},
      {"a value doubled past the limit", kDoubling + "print never\n", 2, "",
       "tarnhost: s.tws:3: " + kTooLarge + "\n"},
      {"a value file without end",
       "load $libdir/testaddon.so\nEchoValue --value-file /dev/zero\nprint never\n", 2, "",
       "tarnhost: s.tws:2: " + kTooLarge + " in /dev/zero\n"},
      {"for at the top of the number type",
       "for i 9223372036854775806 9223372036854775807 {\n  print $i\n}\n", 0,
       "9223372036854775806\n9223372036854775807\n", ""},
      {"for at the bottom of the number type",
       "for i -9223372036854775808 -9223372036854775807 {\n  print $i\n}\n", 0,
       "-9223372036854775808\n-9223372036854775807\n", ""},
      {"a one-round for at the top", "for i 9223372036854775807 9223372036854775807 {\n}\n", 0, "",
       ""},
      {"for beyond the number type", "for i 0 9223372036854775808 {\n}\n", 2, "",
       "tarnhost: s.tws:1: for needs integers\n"},
      {"loop beyond the number type", "loop 99999999999999999999 {\n}\n", 2, "",
       "tarnhost: s.tws:1: loop needs an integer\n"},
  };
  for (const auto& c : cases) {
    const auto r = script(c.text);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

// The script's own failure inside a call block is the script's: the block
// ends, the call returns and closes its connection as usual, and the
// script reports its message, not an error of the add-on's.
TEST_F(HostileScripts, AFailureInsideACallBlockIsTheScripts) {
  std::string got;
  comwire_test::LoopbackServer server([&](int fd) { got = comwire_test::read_to_end(fd); });
  const auto r = script(
      "load \"$libdir/comwire.so\"\n"
      "Connect --text 127.0.0.1 --arg-int $port {\n"
      "  TcpWrt --value \"hello\"\n" +
          kDoubling + "  TcpWrt --value never\n}\nprint never\n",
      {"--trace", "--set", "port=" + std::to_string(server.port())});
  server.join();  // returns only once the connection was closed
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "tarnhost: s.tws:6: " + kTooLarge + "\n");
  EXPECT_EQ(got, "hello");
  EXPECT_EQ(r.out.find("268"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"({"call":"Connect","status":0,"errors":[],)"), std::string::npos) << r.out;
}

// Memory running out in the script's own work ends it with the line, not
// an abort: the address space is capped below what the last value needs.
TEST_F(HostileScripts, RunningOutOfMemoryNamesTheLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#else
  const auto r = script(kDoubling.substr(0, kDoubling.find("loop")) +
                            "loop 23 {\n  set a \"$a$a\"\n}\nset b \"$a$a\"\nprint never\n",
                        {}, {"/usr/bin/prlimit", "--as=" + std::to_string(440 << 20)});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find(": out of memory\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
#endif
}

TEST_F(HostileScripts, ValueFilesWithoutEndAndNumericOptionsOutOfRange) {
  const struct {
    std::vector<std::string> options;
    int exit_code;
    std::string message;  // in standard error
  } cases[] = {
      {{"--value-file", "/dev/zero"}, 2, kTooLarge + " in /dev/zero"},
      {{"--value-file", "."}, 2, "cannot read ."},  // there, and no file to read
      {{"--stream-file", "/dev/zero"}, 2, "/dev/zero: larger than 268435456 bytes"},
      {{"--text-capacity", "4294967295"}, 2, "--text-capacity needs a number from 0 to 268435456"},
      {{"--text-capacity", "268435457"}, 2, "--text-capacity needs"},
      {{"--text-capacity", "268435456"}, 0, ""},
      {{"--buffer-capacity", "268435457"}, 2, "--buffer-capacity needs"},
      {{"--buffer-capacity", "-1"}, 2, "--buffer-capacity needs"},
      {{"--buffer-capacity", "268435456"}, 0, ""},
      {{"--int", "4294967296"}, 2, "--int needs a 32-bit number"},
      {{"--int", "-2147483649"}, 2, "--int needs a 32-bit number"},
      {{"--int", "-2147483648"}, 0, ""},
      {{"--int", "4294967295"}, 0, ""},
      {{"--arg-int", "4294967296"}, 2, "--arg-int needs"},
      {{"--second", "4294967296"}, 2, "--second needs"},
      {{"--second", "4294967295"}, 0, ""},
      {{"--window", "4294967296"}, 2, "--window needs"},
      {{"--window", "-1"}, 2, "--window needs"},
      {{"--window", "4294967295"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kTarnhost, kTestAddon, "EchoValue"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto r = run_process(argv);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.options[0] << " " << c.options[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.exit_code != 0) {
      EXPECT_EQ(r.out, "") << c.options[0];
    }
  }
}

}  // namespace
