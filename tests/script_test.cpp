// tarnhost's script mode from the outside: control flow, nesting, leave and
// exit, expansions, move, and script errors found before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::run_process;

// The path is built at compile time by joining the TW_BIN_DIR string literal with "/tarnhost".
const std::string kTarnhost = TW_BIN_DIR "/tarnhost";

class Script : public ::testing::Test {
 protected:
  // Writes the script to s.tws in the scratch directory and runs tarnhost on it from that
  // directory with empty stdin. That is why error messages in these tests carry the "s.tws:N:"
  // prefix.
  testsupport::ProcessResult run(const std::string& text, std::vector<std::string> extra = {}) {
    testsupport::write_file(dir / "s.tws", text);
    std::vector<std::string> argv = {kTarnhost, "--script", (dir / "s.tws").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_process(argv, "", dir.path().string());
  }
  testsupport::ScratchDir dir;
};

// Substring expansions are checked against word = "hello/world\x01..". ${word:0:5} gives "hello",
// ${word:6} gives "world\x01..", "${word:6:3}|" gives "wor|", and ${word:99} is empty, leaving
// "end". The file filter turns "/" and the \x01 byte into "_", and it turns an empty value or "."
// into "_". The for loop prints 1 to 3 and breaks at 4.
TEST_F(Script, LoopsConditionsAndExpansions) {
  const auto r = run(R"(load "$libdir/testaddon.so"
set word "hello/world\x01.."   # a comment
loop 2 {
  print looping
}
for i 1 9 {
  if $i == 4 {
    break
  }
  if $i < 3 {
    print "small $i"
  } else {
    print "large ${i}"
  }
}
print ${word:0:5} ${word:6} "${word:6:3}|" "${word|file}" ${word:99}end
set dot .
print "${dot|file}" "${none|file}" "a\tb" "q\"\\" "\$x"
if 010 == 10 {
  print "integers compare as integers"
}
if abc != abd {
  print "bytes compare as bytes"
}
FifteenCharName --int 1
print "status=$status numeric=$numeric errors=$errors value_length=$value_length"
EchoValue --value "12345"
print "value_length=$value_length value=$value"
)",
                     {"--set", "x=unused"});
  // The `--set x=unused` argument checks that an unused setting does not disturb the run, and
  // "\$x" still prints a literal "$x".
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "looping\nlooping\nsmall 1\nsmall 2\nlarge 3\n"
            "hello world\x01.. wor| hello_world_.. end\n"
            "_ _ a\tb q\"\\ $x\n"
            "integers compare as integers\nbytes compare as bytes\n"
            "status=0 numeric=1 errors= value_length=0\nvalue_length=5 value=12345\n");
  EXPECT_EQ(r.err, "");
}

// leave ends the innermost enclosing call block with the given status. With --trace, each RunBlock
// prints one JSON line as it returns, and its depth counts the calls still open around it, so the
// innermost prints 2. Inside the middle block, `leave 9` from within a loop ends the whole call
// block, not just the loop. The outermost block ends normally with status 0.
TEST_F(Script, NestedBlocksLeaveAndTrace) {
  const auto r = run(R"(load "$libdir/testaddon.so"
RunBlock {
  RunBlock {
    RunBlock {
      print deep
      leave 7
      print never
    }
    print "inner $status"
    loop 5 {
      leave 9
    }
  }
  print "middle $status"
}
print "outer $status"
)",
                     {"--trace"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // All three trace lines differ only in status and depth, so the fields they share are checked
  // once here.
  const std::string json_tail =
      R"(,"errors":[],"numeric":[7],"handoffs":1,"int":1,"int2":0,"leaked":0,)";
  EXPECT_EQ(r.out,
            "deep\n"
            R"({"call":"RunBlock","status":7)" +
                json_tail +
                R"("depth":2})"
                "\n"
                "inner 7\n"
                R"({"call":"RunBlock","status":9)" +
                json_tail +
                R"("depth":1})"
                "\n"
                "middle 9\n"
                R"({"call":"RunBlock","status":0)" +
                json_tail +
                R"("depth":0})"
                "\n"
                "outer 0\n");
}

// exit 4 from inside a for loop, nested in two call blocks, becomes the process exit code. Each
// open call still returns and prints its trace line, innermost first, before the script stops.
TEST_F(Script, ExitUnwindsEveryOpenBlock) {
  const auto r = run(R"(load "$libdir/testaddon.so"
RunBlock {
  RunBlock {
    for i 1 3 {
      exit 4
    }
  }
  print never
}
print never
)",
                     {"--trace"});
  EXPECT_EQ(r.exit_code, 4);
  // Both calls returned, innermost first, and nothing after exit ran.
  EXPECT_NE(r.out.find(R"("depth":1})"), std::string::npos);
  EXPECT_NE(r.out.find(R"("depth":0})"), std::string::npos);
  EXPECT_LT(r.out.find(R"("depth":1})"), r.out.find(R"("depth":0})"));
  EXPECT_EQ(r.out.find("never"), std::string::npos);
}

// move never overwrites an existing target. It picks the next free name with a "~N" suffix and
// stores the name it used in $moved. Here a becomes b~1 and c becomes b~2, while b keeps "B".
TEST_F(Script, MoveNeverReplaces) {
  testsupport::write_file(dir / "a", "A");
  testsupport::write_file(dir / "b", "B");
  testsupport::write_file(dir / "c", "C");
  const auto r = run("move a b\nprint $moved\nmove c b\nprint $moved\nmove a x\n");
  EXPECT_EQ(r.out, "b~1\nb~2\n");
  // The fifth line fails because a was already renamed to b~1. That run-time error sets exit code
  // 2.
  EXPECT_EQ(r.exit_code, 2);  // a is gone by then
  EXPECT_NE(r.err.find("s.tws:5: cannot move a to x"), std::string::npos);
  EXPECT_EQ(testsupport::read_text(dir / "b"), "B");
  EXPECT_EQ(testsupport::read_text(dir / "b~1"), "A");
  EXPECT_EQ(testsupport::read_text(dir / "b~2"), "C");
}

TEST_F(Script, ErrorsAreFoundBeforeAnythingRuns) {
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"print \"open", "s.tws:3: unterminated quote"},
      {"print \"\\q\"", "s.tws:3: unknown escape \\q"},
      {"print ${x:a}", "s.tws:3: bad start"},
      {"print ${x|upper}", "s.tws:3: unknown filter |upper"},
      {"EchoValue --nonsense 1", "s.tws:3: unknown option '--nonsense'"},
      {"EchoValue --value", "s.tws:3: --value needs a value"},
      {"}", "s.tws:3: } without an open block"},
      {"loop 3 {\nprint x", "s.tws:3: block not closed"},
      {"break", "s.tws:3: break outside a loop"},
      {"leave 1", "s.tws:3: leave outside a call block"},
      {"RunBlock {\nloop 2 {\n}\n} else {\n}", "s.tws:6: else without an if"},
      {"RunBlock\nload x.so", "s.tws:4: load comes before the first call"},
      {"NoSuchCall --value 1", "s.tws:3: no loaded library offers NoSuchCall"},
      {"loop {", "s.tws:3: loop: wrong number of words"},
      {"if 1 =~ 2 {\n}", "s.tws:3: unknown comparison"},
      {"print x {", "s.tws:3: print takes no block"},
  };
  for (const auto& c : cases) {
    // The same load line precedes every case, so the EchoValue and NoSuchCall cases check option
    // errors and call lookup against a loaded library.
    const auto r = run("load \"$libdir/testaddon.so\"\nprint ran\n" + c.body + "\n");
    EXPECT_EQ(r.exit_code, 2) << c.body;
    EXPECT_EQ(r.out, "") << c.body;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.body << "\n" << r.err;
  }
  // Run-time mistakes stop the script with the line, status 2.
  const auto r = run("print before\nloop many {\n}\nprint after\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_NE(r.err.find("s.tws:2: loop needs an integer"), std::string::npos);
  // Usage and loading.
  EXPECT_EQ(run_process({kTarnhost, "--script"}).exit_code, 2);
  EXPECT_EQ(run_process({kTarnhost, "--script", (dir / "missing").string()}).exit_code, 2);
  const auto bad_load = run("load \"$libdir/no-such-library.so\"\n");
  EXPECT_EQ(bad_load.exit_code, 2);
  EXPECT_NE(bad_load.err.find("cannot load"), std::string::npos);
}

}  // namespace
