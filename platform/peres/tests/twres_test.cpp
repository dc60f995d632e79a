// twres as a real process: the commands end to end, usage errors and files
// it must refuse without writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace peres {
namespace {

using testsupport::ProcessResult;

// Runs the built twres binary with `args`, giving it `input` on standard input. The returned
// result holds the exit code and both output streams, and the tests below check all three.
ProcessResult twres(std::vector<std::string> args, const std::string& input = {}) {
  // The executable path goes first because run_process takes the whole argument vector, program
  // included. TW_BIN_DIR is fixed when the tests are built.
  args.insert(args.begin(), TW_BIN_DIR "/twres");
  return testsupport::run_process(args, input);
}

// Returns the names of the entries in `dir`, sorted so they can be compared with a fixed vector
// whatever order the directory yields them in. The tests use it to show that a command left no
// extra file behind.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Twres, NewSetListStrings) {
  testsupport::ScratchDir dir;
  const std::string module = (dir / "strings.dll").string();
  // "new" makes a module with no resources, so a following "list" succeeds and prints nothing at
  // all.
  ASSERT_EQ(twres({"new", module}).exit_code, 0);
  auto listed = twres({"list", module});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out, "");
  // Never over a file that is there.
  const auto again = twres({"new", module});
  // Exit code 2 means a failure with a file, which tests keep apart from code 1 for usage errors;
  // the message must name the path.
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_NE(again.err.find(module), std::string::npos) << again.err;

  // "block" builds one string table block from id=text pairs and writes its bytes to standard
  // output. Ids 100 and 111 both fall in block 7 (100 / 16 + 1), so the block is stored as type 6,
  // name 7. The text is Windows-1252 bytes, 0xE9 and 0x80 included.
  const auto block = twres({"block", "100=Hello", "111=caf\xE9 \x80"});
  ASSERT_EQ(block.exit_code, 0) << block.err;
  testsupport::write_file(dir / "block.bin", block.out);
  // Arguments are type, name, data file and an optional language; with no language the entry is
  // listed under language 0.
  ASSERT_EQ(twres({"set", module, "6", "7", (dir / "block.bin").string()}).exit_code, 0);
  // From standard input, named, in another language.
  const auto named = twres({"set", module, "MINE", "#5", "-", "0x409"}, "abc");
  ASSERT_EQ(named.exit_code, 0) << named.err;

  listed = twres({"list", module});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // Each listed line is type, name, language and data size, separated by tabs. The named type
  // comes before the numeric one, and 3 is the length of "abc".
  EXPECT_EQ(listed.out, "MINE\t5\t1033\t3\n6\t7\t0\t" + std::to_string(block.out.size()) + "\n");
  const auto strings = twres({"strings", module});
  EXPECT_EQ(strings.exit_code, 0) << strings.err;
  // Each non-empty string is printed as id and text. The Windows-1252 bytes come back unchanged,
  // so the text survives the trip through UTF-16.
  EXPECT_EQ(strings.out, "100\tHello\n111\tcaf\xE9 \x80\n");

  // An empty data file deletes.
  testsupport::write_file(dir / "empty.bin", std::string());
  // The type is given in lower case, the name without '#' and the language in decimal, unlike when
  // the entry was made, and the entry is still found and deleted.
  ASSERT_EQ(twres({"set", module, "mine", "5", (dir / "empty.bin").string(), "1033"}).exit_code, 0);
  EXPECT_EQ(twres({"list", module}).out, "6\t7\t0\t" + std::to_string(block.out.size()) + "\n");
  // Only the module and the two data files are left, so the set commands left no temporary file in
  // the directory.
  EXPECT_EQ(files_in(dir.path()),
            (std::vector<std::string>{"block.bin", "empty.bin", "strings.dll"}));
}

TEST(Twres, StringsOfAFixtureModule) {
  for (const auto& file : testing::kModules) {
    // An empty path means the fixture modules were not built. GTEST_SKIP then ends the whole test,
    // not just this iteration.
    if (std::string(file.path).empty()) GTEST_SKIP() << "no fixture modules (scripts/setup test)";
    const auto strings = twres({"strings", file.path});
    EXPECT_EQ(strings.exit_code, 0) << strings.err;
    // Block 1 in the neutral language, block 13 in US English.
    for (const char* line : {"0\tzero\n", "15\tfifteen\n", "100\thundred\n", "200\ttwo hundred\n"})
      EXPECT_NE(strings.out.find(line), std::string::npos) << file.label << ": " << line;
  }
}

// Each argument list is malformed. Among them are an unknown command, wrong argument counts, text
// with no '=', a non-numeric id and an id above 65535. Others are ids 1 and 16, which fall in
// blocks 1 and 2, a repeated id, an empty type and a language above 16 bits.
TEST(Twres, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "x"},
      {"list"},
      {"list", "a", "b"},
      {"block"},
      {"block", "100"},
      {"block", "x=1"},
      {"block", "70000=big"},
      {"block", "1=a", "16=b"},  // two blocks
      {"block", "1=a", "1=b"},
      {"set", "f", "6", "7"},
      {"set", "f", "", "7", "d"},
      {"set", "f", "6", "7", "d", "70000"},
  };
  for (const auto& args : cases) {
    const auto run = twres(args);
    std::string shown;
    // Joins the arguments so a failing case can be told apart in the output.
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(run.exit_code, 1) << shown;
    // A usage error prints the usage text on standard error and nothing on standard output.
    EXPECT_NE(run.err.find("usage: twres"), std::string::npos) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

// A text file and a PE image cut short are each given to list, strings and set. Each run must exit
// with 2 and name the path, and the files and the directory must be left exactly as they were.
TEST(Twres, BadFilesAreRefusedAndLeftAsTheyWere) {
  testsupport::ScratchDir dir;
  // The first 200 bytes of a valid image: it ends inside the headers.
  std::string cut(reinterpret_cast<const char*>(empty_pe32_image().data()), 200);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"text.dll", "not a module at all"}, {"cut.dll", cut}};
  // The data file exists and is readable, so set fails on the module and not on its data.
  testsupport::write_file(dir / "data.bin", std::string("x"));
  for (const auto& [name, content] : files) testsupport::write_file(dir / name, content);
  const auto before = files_in(dir.path());
  for (const auto& [name, content] : files) {
    const std::string path = (dir / name).string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list", path},
             {"strings", path},
             {"set", path, "6", "1", (dir / "data.bin").string()}}) {
      const auto run = twres(args);
      EXPECT_EQ(run.exit_code, 2) << args[0] << " " << name;
      EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    }
    // The module still holds its old bytes after the set that failed.
    EXPECT_EQ(testsupport::read_text(dir / name), content) << name;
  }
  // No temporary file from a failed set remains beside the others.
  EXPECT_EQ(files_in(dir.path()), before);
  const auto missing = twres({"list", (dir / "missing.dll").string()});
  EXPECT_EQ(missing.exit_code, 2);
  // The message is the path followed by the system's text for the error, which for a missing file
  // begins "No such file".
  EXPECT_NE(missing.err.find("missing.dll: No such file"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace peres
