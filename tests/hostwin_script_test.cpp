// Host windows through tarnhost's script mode: windows, controls and input,
// the frame's layout around a bar set, which record a call gets, the number
// readers, values kept past their call, qualified names, script errors by
// line, and a rendered window.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::run_process;

const std::string kTarnhost = TW_BIN_DIR "/tarnhost";

// Runs s.tws from the scratch directory. trace adds --trace, which the tests that inspect the
// per-call JSON records pass.
class HostWindowScript : public ::testing::Test {
 protected:
  testsupport::ProcessResult run(const std::string& text, bool trace = false) {
    testsupport::write_file(dir / "s.tws", text);
    std::vector<std::string> argv = {kTarnhost, "--script", (dir / "s.tws").string()};
    if (trace) argv.push_back("--trace");
    return run_process(argv, "", dir.path().string());
  }
  testsupport::ScratchDir dir;
};

// Reads a whole file from the source tree. A file that cannot be opened gives an empty string.
std::string sample(const std::string& relative) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/" + relative);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HostWindowScript, ClickOnAButtonReachesTheHostWindow) {
  const auto r = run(sample("samples/bars/button.tws") + "print $events\n", true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The same events twice: print after click, and $events stays until the next input.
  const std::regex line(
      R"(\[\{"window":"main","message":"WM_COMMAND","wparam":7,"lparam":[1-9][0-9]*\}\])");
  const auto first = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(std::regex_match(first, line)) << r.out;
  // The output must be exactly two identical lines: $events is printed once after the click and
  // once more at the end.
  EXPECT_EQ(r.out, first + "\n" + first + "\n");
  // The sample renders the window to button.png in the working directory.
  EXPECT_TRUE(std::filesystem::exists(dir / "button.png"));
}

TEST_F(HostWindowScript, AClickInsideACallBlockIsTheCallsEventToo) {
  const auto r = run(R"(load "$libdir/testaddon.so"
window main
control Button 9
RunBlock {
  click --id 9
}
print $events
)",
                     true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The click is recorded among the RunBlock call's own events, after its leaked field.
  EXPECT_NE(
      r.out.find(R"("leaked":0,"events":[{"window":"main","message":"WM_COMMAND","wparam":9,)"),
      std::string::npos)
      << r.out;
  // The same event also shows in $events, printed on the line after the record closes.
  EXPECT_NE(r.out.find("}\n[{\"window\":\"main\",\"message\":\"WM_COMMAND\",\"wparam\":9,"),
            std::string::npos);
}

// Holds one cairo surface and destroys it when the Image goes out of scope.
struct Image {
  cairo_surface_t* surface = nullptr;
  ~Image() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  bool load(const std::string& path) {
    surface = cairo_image_surface_create_from_png(path.c_str());
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Rows lie stride bytes apart. Each pixel is read as one 32-bit word, and masking off the top
  // byte leaves 0xRRGGBB, so colours compare as plain numbers.
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(data + stride * y)[x] & 0xFFFFFF;
  }
};

TEST_F(HostWindowScript, RenderedWindowAtKnownPixelsAndAgainstTheGolden) {
  const auto r = run(sample("samples/bars/button.tws"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Image img;
  ASSERT_TRUE(img.load((dir / "button.png").string()));
  // The whole rendered image is 320x200.
  ASSERT_EQ(img.width(), 320);
  ASSERT_EQ(img.height(), 200);
  EXPECT_EQ(img.at(100, 10), 0x000080u);   // caption, the foreground window
  EXPECT_EQ(img.at(200, 150), 0xFFFFFFu);  // client area
  EXPECT_EQ(img.at(20, 45), 0xC0C0C0u);    // the button's face (client 8,8 at window 12,30)

  const std::string golden = std::string(TW_SOURCE_DIR) + "/tests/data/host_button.png";
  // With TWWIN_UPDATE_GOLDEN set, the fresh render overwrites the golden file before the
  // comparison, so that run compares the image with itself.
  if (std::getenv("TWWIN_UPDATE_GOLDEN") != nullptr)
    std::filesystem::copy_file(dir / "button.png", golden,
                               std::filesystem::copy_options::overwrite_existing);
  Image want;
  ASSERT_TRUE(want.load(golden)) << golden;
  ASSERT_EQ(want.width(), img.width());
  ASSERT_EQ(want.height(), img.height());
  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width(), img.height());
  auto* diff_data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(diff));
  // The stride is in bytes; dividing by 4 indexes 32-bit pixels.
  const int diff_stride = cairo_image_surface_get_stride(diff) / 4;
  int off = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const std::uint32_t a = img.at(x, y), b = want.at(x, y);
      int worst = 0;
      // worst is the largest per-channel difference over blue, green and red.
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                         static_cast<int>((b >> shift) & 255)));
      off += worst > 64;
      // Pixels that differ by more than 64 are painted red. The rest are halved: the mask clears
      // each channel's low bit so the shift cannot spill into the next channel, for example
      // 0xC0C0C0 becomes 0x606060.
      diff_data[y * diff_stride + x] = worst > 64 ? 0xFF0000 : (a & 0xFEFEFE) >> 1;
    }
  // Tells cairo that the pixel data was written directly, before it writes the PNG.
  cairo_surface_mark_dirty(diff);
  // Up to 20 differing pixels are tolerated. The diff image is written only when the test fails.
  if (off > 20) {
    const std::string diff_path = std::string(TW_BIN_DIR) + "/../host_button_diff.png";
    cairo_surface_write_to_png(diff, diff_path.c_str());
    ADD_FAILURE() << off << " pixels differ from " << golden
                  << "; differences in red: " << diff_path;
  }
  cairo_surface_destroy(diff);
}

TEST_F(HostWindowScript, CloseIsRecordedAndTheWindowStays) {
  // close a is recorded as an event, but describe a still finds the window. The click focuses the
  // edit control, so typing goes to it, and hover adds no event.
  const auto r = run(R"(window a --frameless --title "A"
window b
control Edit 3 --size 100x20
click --id 3
type hi
close a
print $events
describe a
hover --id 3
print "[$events]"
describe b
)");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(R"([{"window":"a","message":"WM_SYSCOMMAND","wparam":61536,"lparam":0}])"
                       "\n"),
            std::string::npos)
      << r.out;
  // The frameless window is still there, with its caption and title.
  EXPECT_NE(r.out.find(R"({"window":"a","tree":{"class":"TarnHostWindow")"), std::string::npos);
  // What was typed went to the edit control that the click focused.
  EXPECT_NE(r.out.find(R"("class":"Edit","handle")"), std::string::npos);
  // The edit control is 100x20 as given by --size, and it holds the typed "hi".
  EXPECT_NE(r.out.find(R"("rect":[52,70,152,90],"text":"hi")"), std::string::npos) << r.out;
  // [[]] is the empty events list printed inside the brackets.
  EXPECT_NE(r.out.find("\n[[]]\n"), std::string::npos);  // hovering sends the host nothing
}

TEST_F(HostWindowScript, FrameLaysOutTheBarSetAndCallsGetTheirRecord) {
  // The first block lays out three status parts and the second none. The third Bars uses a record
  // of its own (--window 5), and the fourth runs with the child kid as the last window made;
  // neither gets a frame.
  const auto r = run(R"(load "$libdir/windowaddon.so"
window main --size 400x300
window kid --parent main --at 10,10 --size 50x40
Bars --int 3 --value "p100 p-1 p50" --host-window main {
  describe main
}
Bars --int 0 --host-window main {
  describe main
}
Bars --int 1 --value p10 --window 5 {
  print "a record of the call's own has no frame"
}
Bars --int 1 --value p10 {
  print "the last window made is a child: no frame either"
}
describe main
)",
                     true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(r.out.substr(at, next - at));
  ASSERT_EQ(lines.size(), 7u) << r.out;
  // Frame 400x300 at 40,40: client 392x274 from 44,62; the status bar 22
  // high at the bottom; the rebar with no band 0 high at the top.
  EXPECT_NE(lines[0].find(R"("class":"TarnHostWindow","handle":)"), std::string::npos);
  EXPECT_NE(lines[0].find(R"("rect":[44,62,436,314])"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(R"("class":"msctls_statusbar32")"), std::string::npos);
  // The client bottom is 62+274 = 336, so the status bar spans 314 to 336 (22 high), and the host
  // window's rect ends at 314.
  EXPECT_NE(lines[0].find(R"("rect":[44,314,436,336])"), std::string::npos);
  // Right edges are running sums; a negative width reaches the edge.
  EXPECT_NE(lines[0].find(R"("parts":[{"right":100,)"), std::string::npos);
  EXPECT_NE(lines[0].find(R"({"right":-1,"text":"")"), std::string::npos);
  // With widths 100, -1 and 50, the edges are 100, then -1 (to the edge), then 150 = 100+50; the
  // -1 adds nothing to the sum.
  EXPECT_NE(lines[0].find(R"({"right":150,"text":"")"), std::string::npos);
  EXPECT_NE(lines[0].find(R"("part_count":3,"size":3572,)"), std::string::npos);
  EXPECT_NE(lines[0].find(R"("part_widths":[100,-1,50]})"), std::string::npos);
  // The child record's window sits inside the host window.
  EXPECT_NE(lines[0].find(R"("rect":[54,72,104,112])"), std::string::npos);
  // No parts: one part to the edge.
  EXPECT_NE(lines[2].find(R"("parts":[{"right":-1,"text":"Ready")"), std::string::npos) << lines[2];
  EXPECT_NE(lines[4].find(R"("handoffs":0)"), std::string::npos);
  EXPECT_NE(lines[5].find(R"("handoffs":0)"), std::string::npos);
  // Afterwards the bars are gone and the host window has the whole client area.
  EXPECT_NE(lines[6].find(R"("rect":[44,62,436,336])"), std::string::npos) << lines[6];
  EXPECT_NE(lines[6].find(R"("bar_set":null})"), std::string::npos);
}

TEST_F(HostWindowScript, NumberReadersOverATableOfValues) {
  // Each call stores (value, bytes taken) for slot 45, 46 and 47 (x1000).
  const struct {
    const char* value;
    const char* stored;
  } cases[] = {
      {"p100p200", "[[0,0],[0,0],[0,0]]"},
      {" -5", "[[-5,3],[-5,3],[-5000,3]]"},
      {"0x4680A349", "[[1182835529,10],[1182835529,10],[0,1]]"},
      {"0x40000000|0x800", "[[1073743872,16],[1073741824,10],[0,1]]"},
      {"1.5", "[[1,1],[1,1],[1500,3]]"},
      {"", "[[0,0],[0,0],[0,0]]"},
      {"x", "[[0,0],[0,0],[0,0]]"},
  };
  std::string script = "load \"$libdir/windowaddon.so\"\n";
  for (const auto& c : cases) script += std::string("Numbers --value \"") + c.value + "\"\n";
  const auto r = run(script, true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::size_t at = 0;
  for (const auto& c : cases) {
    const std::string want = std::string(R"("stored":)") + c.stored + ",";
    // Each search starts at the previous match, so the stored values must appear in the same order
    // as the cases.
    const std::size_t found = r.out.find(want, at);
    EXPECT_NE(found, std::string::npos) << c.value << "\n" << r.out;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(HostWindowScript, AValueKeptPastItsCallShowsTheOverwrite) {
  const auto r = run(R"(load "$libdir/testaddon.so"
load "$libdir/windowaddon.so"
RunBlock {
  Keep --value abc
  Kept
}
)",
                     true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(R"({"call":"Kept","status":0,)"), std::string::npos);
  // Kept reports three characters, none of them from "abc", at depth 1 inside RunBlock.
  EXPECT_NE(r.out.find(R"("text":"\u00dd\u00dd\u00dd","depth":1})"), std::string::npos) << r.out;
}

TEST_F(HostWindowScript, QualifiedNamesPickTheLibrary) {
  const auto r = run(R"(load "$libdir/testaddon.so"
load "$libdir/windowaddon.so"
testaddon.RunBlock {
  windowaddon.Numbers --value 12
}
)",
                     true);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The record keeps the qualified name as written, library prefix included.
  EXPECT_NE(r.out.find(R"({"call":"windowaddon.Numbers",)"), std::string::npos) << r.out;
  // "12" gives 12 from 2 bytes in the first two readers and 12000 in the third.
  EXPECT_NE(r.out.find(R"("stored":[[12,2],[12,2],[12000,2]],"depth":1})"), std::string::npos);
  EXPECT_NE(r.out.find(R"({"call":"testaddon.RunBlock",)"), std::string::npos);
}

TEST_F(HostWindowScript, ScriptErrorsNameTheLine) {
  const struct {
    const char* script;
    const char* message;
    // before_anything marks errors found before the script starts running, so even the first
    // line's "print x" produces nothing. The other errors come only after "x" was printed.
    bool before_anything;
  } cases[] = {
      {"print x\nwindow w --bogus 1\n", "s.tws:2: unknown option '--bogus'", true},
      {"print x\nclick --foo 1\n", "s.tws:2: unknown option '--foo'", true},
      {"print x\nfault make Button\n", "s.tws:2: fault: expected 'create'", true},
      {"print x\ncontrol Button\n", "s.tws:2: control: wrong number of words", true},
      {"print x\nnosuch.EchoValue\n", "s.tws:2: no loaded library offers nosuch.EchoValue", true},
      {"load \"$libdir/testaddon.so\"\nprint x\nEchoValue --host-window w\n",
       "s.tws:3: unknown window w", false},
      {"print x\nclose nosuch\n", "s.tws:2: unknown window nosuch", false},
      {"print x\ncontrol Button 7\n", "s.tws:2: no window made yet", false},
      {"print x\nwindow w\nfault create Button\ncontrol Button 7\n",
       "s.tws:4: cannot create a Button control", false},
      {"print x\nwindow w\nwindow w\n", "s.tws:3: a window named w exists already", false},
      {"print x\nwindow w --size 0x5\n", "s.tws:2: --size needs a positive WxH", false},
      {"print x\nwindow w --parent v\n", "s.tws:2: unknown window v", false},
      {"print x\nfont 64 p8+Sans\n", "s.tws:2: font needs a number from 0 to 63", false},
      {"print x\nrender out.png nosuch\n", "s.tws:2: ", false},
  };
  for (const auto& c : cases) {
    const auto r = run(c.script);
    EXPECT_EQ(r.exit_code, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
    // Every case must end with exit 2. stdout shows whether the script had started running when
    // the error was found.
    EXPECT_EQ(r.out, c.before_anything ? "" : "x\n") << c.script;
  }
}

}  // namespace
