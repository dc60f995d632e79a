// tarnhost from the outside: its command line, its JSON lines, --out, state
// carried between calls, and the exit status for each kind of mistake. Also
// checks that every add-on exports exactly its three data symbols.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::run_process;

// Both paths rest on TW_BIN_DIR and TW_LIB_DIR, which the build must define. lib appends ".so", so
// lib("testaddon") names TW_LIB_DIR/testaddon.so.
const std::string kTarnhost = std::string(TW_BIN_DIR) + "/tarnhost";
std::string lib(const std::string& name) { return std::string(TW_LIB_DIR) + "/" + name + ".so"; }

// Splits on '\n' with getline. A trailing newline gives no empty last entry, so three
// newline-ended JSON lines give size 3, and an empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The second FifteenCharName is given --int 5, yet it reports int 2 and numeric [2], one more than
// the first call. So what is checked here is the state kept between calls, not the option's value.
TEST(Tarnhost, OneJsonLinePerCallAndStateCarriesOver) {
  testsupport::ScratchDir dir;
  // Options after a call name belong to that call up to the next --then. Here --out goes to
  // EchoValue, which writes "hi there" and reports one handoff.
  const auto r = run_process({kTarnhost, lib("testaddon"), "FifteenCharName", "--then",
                              "FifteenCharName", "--int", "5", "--then", "EchoValue", "--value",
                              "hi there", "--out", (dir / "echo.bin").string()});
  // ASSERT ends the test on failure, so the out[] indexing below never runs past the end.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0],
            R"({"call":"FifteenCharName","status":0,"errors":[],"numeric":[1],"handoffs":0,)"
            R"("int":1,"int2":0,"leaked":0})");
  EXPECT_EQ(out[1],
            R"({"call":"FifteenCharName","status":0,"errors":[],"numeric":[2],"handoffs":0,)"
            R"("int":2,"int2":0,"leaked":0})");
  EXPECT_EQ(out[2], R"({"call":"EchoValue","status":0,"errors":[],"numeric":[],"handoffs":1,)"
                    R"("int":0,"int2":0,"leaked":0})");
  EXPECT_EQ(testsupport::read_text(dir / "echo.bin"), "hi there");
}

TEST(Tarnhost, StreamFileEmittedBytesAndLeaks) {
  testsupport::ScratchDir dir;
  // The explicit length 3 is needed: built from the literal alone, the string would stop at the
  // leading NUL.
  testsupport::write_file(dir / "in.bin", std::string("\x00\x01\xff", 3));
  const auto r = run_process({kTarnhost, lib("testaddon"), "CopyStream", "--stream-file",
                              (dir / "in.bin").string(), "--out", (dir / "out.bin").string(),
                              "--then", "Leak"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  // Matched as a substring, so the other keys on Leak's line do not affect this check.
  EXPECT_NE(out[1].find(R"("leaked":100)"), std::string::npos) << out[1];
  EXPECT_EQ(testsupport::read_text(dir / "out.bin"), std::string("\x00\x01\xff", 3));
}

// Each case must exit 2, name its mistake on stderr and print nothing on stdout. The bare
// "--poison" case has no library at all and still reports the missing call.
TEST(Tarnhost, MistakesExitWithStatusTwo) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{lib("testaddon")}, "at least one call"},
      {{lib("testaddon"), "NoSuchCall"}, "does not offer NoSuchCall"},
      {{lib("testaddon"), "EchoValue", "--int", "x"}, "--int needs"},
      {{lib("testaddon"), "EchoValue", "--value"}, "--value needs a value"},
      {{lib("testaddon"), "EchoValue", "--bogus", "1"}, "unknown option"},
      {{lib("testaddon"), "EchoValue", "--value-file", "/nonexistent/file"}, "cannot read"},
      {{lib("testaddon"), "EchoValue", "--then"}, "--then must be followed"},
      {{lib("testaddon"), "EchoValue", "--value", "x", "--out", "/nonexistent/dir/f"},
       "cannot write /nonexistent/dir/f"},
      {{"--poison"}, "at least one call"},
      {{lib("malformed_order"), "EchoValue"}, "cannot load"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kTarnhost};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = run_process(argv);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // This holds even where the first call is well formed, such as a trailing --then or an
    // unwritable --out, so no JSON line may appear in those cases either.
    EXPECT_EQ(r.out, "") << "nothing runs after a mistake";
  }
  // --help is not a mistake: it exits 0 and prints the usage on stdout.
  const auto help = run_process({kTarnhost, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(
      help.out.find("tarnhost [--poison] [--with LIBRARY ...] LIBRARY CALL [--then CALL ...]"),
      std::string::npos);
}

// The host reads only the three data exports, and nothing may run at load.
TEST(AddonLibraries, ExportExactlyTheirThreeSymbolsAndRunNothingAtLoad) {
  for (const char* name : {"blockio32a", "blockio32b", "blockio32c", "testaddon", "emptyaddon"}) {
    // nm -D --defined-only lists only the dynamic symbols the library itself defines.
    const auto exports = run_process({"/usr/bin/nm", "-D", "--defined-only", lib(name)});
    ASSERT_EQ(exports.exit_code, 0) << exports.err;
    std::set<std::string> symbols;
    // The name is what follows the last space. A line with no space gives npos + 1 == 0, which
    // keeps the whole line.
    for (const auto& line : lines(exports.out)) symbols.insert(line.substr(line.rfind(' ') + 1));
    // A set comparison: exactly these three names, no more and no fewer, with duplicates
    // collapsing.
    EXPECT_EQ(symbols, (std::set<std::string>{"Linkage", "OvlSubr", "Tarn"})) << name;

    // Plain nm shows the full symbol table, where _GLOBAL__sub_I marks a static-initialization
    // function.
    const auto all = run_process({"/usr/bin/nm", lib(name)});
    EXPECT_EQ(all.out.find("_GLOBAL__sub_I"), std::string::npos)
        << name << " has a dynamic initializer";
  }
}

}  // namespace

namespace {

// A later call may read what an earlier call's --out wrote.
TEST(Tarnhost, LaterCallReadsAnEarlierOutput) {
  testsupport::ScratchDir dir;
  const std::string first = (dir / "first.bin").string();
  const std::string second = (dir / "second.bin").string();
  // The calls run in order. The first writes "chained" to first.bin, the second reads that file
  // through --value-file, and the third overwrites first.bin.
  const auto r = run_process({kTarnhost, lib("testaddon"), "EchoValue", "--value", "chained",
                              "--out", first, "--then", "EchoValue", "--value-file", first, "--out",
                              second, "--then", "FifteenCharName", "--out", first});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testsupport::read_text(second), "chained");
  EXPECT_EQ(testsupport::read_text(first), "") << "a call without results empties its --out";
}

}  // namespace

namespace {

// The options and keys the communication add-ons brought: each key shows
// only when the call has something for it.
TEST(Tarnhost, OutputsAndTheNewKeys) {
  testsupport::ScratchDir dir;
  testsupport::write_file(dir / "buffer.bin", "buffered");
  // The first call writes "abc" through --value-out and copies buffer.bin through --buffer-out.
  // The second appends "de" to the same file. Its --text holds a quote and byte 0x01, which must
  // come back JSON-escaped.
  auto r = run_process({kTarnhost,
                        lib("testaddon"),
                        "EchoValue",
                        "--value",
                        "abc",
                        "--value-out",
                        (dir / "v").string(),
                        "--buffer-file",
                        (dir / "buffer.bin").string(),
                        "--buffer-out",
                        (dir / "b").string(),
                        "--then",
                        "EchoValue",
                        "--value",
                        "de",
                        "--value-append",
                        (dir / "v").string(),
                        "--text",
                        "a\"\x01",
                        "--arg-int",
                        "7",
                        "--second",
                        "3",
                        "--window",
                        "9"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  // Only the second line is checked: it alone was given --text, so it alone carries a "text" key.
  EXPECT_EQ(out[1], R"({"call":"EchoValue","status":0,"errors":[],"numeric":[],"handoffs":1,)"
                    R"("int":0,"int2":0,"leaked":0,"text":"a\"\u0001"})");
  EXPECT_EQ(testsupport::read_text(dir / "v"), "abcde");
  EXPECT_EQ(testsupport::read_text(dir / "b"), "buffered");

  // comwire's TcpStrm writes the stream block; without one it raises 12.
  r = run_process({kTarnhost, "--with", lib("blockio32a"), lib("comwire"), "TcpStrm", "--then",
                   "TcpStrm", "--no-stream-block"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  out = lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], R"({"call":"TcpStrm","status":0,"errors":[],"numeric":[],"handoffs":0,)"
                    R"("int":0,"int2":0,"leaked":0,"stream":[-1,0,0,2147483647]})");
  EXPECT_EQ(out[1], R"({"call":"TcpStrm","status":2,"errors":[12],"numeric":[],"handoffs":0,)"
                    R"("int":0,"int2":0,"leaked":0})");

  // Each pair of arguments is a mistake, exiting 2: --list together with --list-dir, a negative
  // --second, or a non-numeric --text-capacity. bad[0] labels a failure.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--list", "a", "--list-dir", "b"}, {"--second", "-1"}, {"--text-capacity", "x"}}) {
    std::vector<std::string> argv = {kTarnhost, lib("testaddon"), "EchoValue"};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(run_process(argv).exit_code, 2) << bad[0];
  }
  // A --list file that does not exist is a mistake too.
  EXPECT_EQ(
      run_process({kTarnhost, lib("testaddon"), "EchoValue", "--list", (dir / "missing").string()})
          .exit_code,
      2);
}

}  // namespace
