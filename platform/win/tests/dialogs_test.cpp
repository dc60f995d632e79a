// The common dialogs with scripted answers: the answer file, the entry
// points' results in the caller's structures, and the request log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/dialogs/answers.h"
#include "platform/win/dialogs/file_result.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

namespace fs = std::filesystem;
using dialogs::Answer;
using dialogs::AnswerKind;

// ---------------------------------------------------------------------------
// The answer file.

TEST(DialogAnswers, ParsesEachKind) {
  const std::string text =
      "# a comment, then a blank line\n"
      "\n"
      "print printer=Laser2 orientation=landscape\n"
      "print cancel\r\n"
      "open /srv/returns/smith.txt\n"
      "open /srv/returns a.txt b.txt\n"
      "save \"/tmp/my out.txt\"\n"
      "color 255 128 0 custom16=1,2,3\n"
      "color cancel\n";
  std::vector<Answer> a;
  std::string error;
  ASSERT_TRUE(dialogs::parse_answers(text, &a, &error)) << error;
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[0].kind, AnswerKind::kPrint);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[0].printer, "Laser2");
  EXPECT_EQ(a[0].orientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(a[1].cancel);
  EXPECT_EQ(a[2].paths, std::vector<std::string>{"/srv/returns/smith.txt"});
  EXPECT_EQ(a[3].paths, (std::vector<std::string>{"/srv/returns", "a.txt", "b.txt"}));
  EXPECT_EQ(a[4].kind, AnswerKind::kSave);
  EXPECT_EQ(a[4].paths, std::vector<std::string>{"/tmp/my out.txt"});
  EXPECT_EQ(a[5].color, 0x0080FFu);
  EXPECT_EQ(a[5].custom[15].value_or(0), 0x030201u);
  EXPECT_FALSE(a[5].custom[0].has_value());
  EXPECT_TRUE(a[6].cancel);
  EXPECT_EQ(a[6].kind, AnswerKind::kColor);
}

TEST(DialogAnswers, MalformedLineNamesTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"print\nprinte Laser\n", "line 2:"},
      {"print orientation=sideways\n", "line 1:"},
      {"print printer=\n", "line 1:"},
      {"open\n", "line 1:"},
      {"open /srv a/b.txt\n", "line 1:"},
      {"save /tmp/a /tmp/b\n", "line 1:"},
      {"color 256 0 0\n", "line 1:"},
      {"color 1 2\n", "line 1:"},
      {"color 1 2 3 custom17=1,2,3\n", "line 1:"},
      {"color 1 2 3 custom1=1,2\n", "line 1:"},
      {"\n\nopen \"/tmp/unterminated\n", "line 3:"},
      {"fax 1\n", "line 1:"},
  };
  for (const auto& c : cases) {
    std::vector<Answer> a{Answer{}};
    std::string error;
    EXPECT_FALSE(dialogs::parse_answers(c.text, &a, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    EXPECT_EQ(a.size(), 1u) << "left unchanged: " << c.text;
  }
}

// With one file the bytes are the full path and its NUL, 23 bytes for this 22-character path.
// file_offset 13 is the index just past "/srv/returns/", and extension_offset 19 is the index just
// past the dot in "smith.txt".
TEST(DialogFileResult, ShapesOneFileAndSeveral) {
  dialogs::FileResult r;
  ASSERT_TRUE(dialogs::shape_file_result({"/srv/returns/smith.txt"}, false, &r));
  EXPECT_EQ(r.bytes, std::string("/srv/returns/smith.txt\0", 23));
  EXPECT_EQ(r.file_offset, 13);
  EXPECT_EQ(r.extension_offset, 19);

  // With several files the folder comes first, then each name, each ending in a NUL, with an extra
  // NUL at the end. Here that is 4+1+1+1+5+1+1 = 14 bytes. file_offset 5 points at the first name,
  // and extension_offset is 0 in this form.
  ASSERT_TRUE(dialogs::shape_file_result({"/srv/a", "/srv/b.txt"}, true, &r));
  EXPECT_EQ(r.bytes, std::string("/srv\0a\0b.txt\0\0", 14));
  EXPECT_EQ(r.file_offset, 5);
  EXPECT_EQ(r.extension_offset, 0);

  ASSERT_TRUE(dialogs::shape_file_result({"/a.txt"}, true, &r));  // the root folder
  EXPECT_EQ(r.bytes, std::string("/\0a.txt\0\0", 9));
  EXPECT_EQ(r.file_offset, 2);

  // Paths from different folders cannot share one folder prefix, so shaping fails.
  EXPECT_FALSE(dialogs::shape_file_result({"/srv/a", "/tmp/b"}, true, &r));
  EXPECT_EQ(dialogs::with_default_ext("/tmp/out", "txt"), "/tmp/out.txt");
  // A dot in a folder name does not count as an extension. Only the last component is checked, and
  // ".csv" is already there.
  EXPECT_EQ(dialogs::with_default_ext("/tmp.d/out.csv", "txt"), "/tmp.d/out.csv");
}

// ---------------------------------------------------------------------------
// The entry points.

std::vector<DialogPrinter> stand_in_printers() {
  // Three printers stand in for the system list. Their last field marks Laser2 as the default,
  // which later cases rely on.
  return {{"Laser1", "Ready", "first floor", "Room 101", false},
          {"Laser2", "Paused", "", "Room 102", true},
          {"Inkjet", "Ready", "colour", "", false}};
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the process id, so test runs at the same time do not share files.
    dir_ = fs::temp_directory_path() / ("twwin_dialogs_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // The answer, display and Wayland variables are cleared so the environment cannot pick a
    // dialog provider. Only calls in the test do.
    unsetenv("TW_DIALOG_ANSWERS");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    set_dialog_printer_source(stand_in_printers);
    // The log is cleared so that dialog_log() indices in each test count from that test's first
    // call.
    clear_dialog_log();
    // The working folder is saved because a successful open without OFN_NOCHANGEDIR moves it into
    // dir_.
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    set_dialog_answers("", nullptr);
    set_dialog_printer_source(nullptr);
    // The working folder is restored before dir_ is removed, since it may still point inside dir_.
    fs::current_path(cwd_);
    fs::remove_all(dir_);
  }
  void answers(const std::string& text) {
    const fs::path file = dir_ / "answers.txt";
    // The temporary stream is flushed and closed at the end of this statement, before
    // set_dialog_answers reads the file.
    std::ofstream(file) << text;
    std::string error;
    ASSERT_TRUE(set_dialog_answers(file.string(), &error)) << error;
  }
  std::string touch(const std::string& name) {
    const fs::path file = dir_ / name;
    // The file gets one byte so that checks for an existing file find it.
    std::ofstream(file) << "x";
    return file.string();
  }

  fs::path dir_;
  fs::path cwd_;
};

struct Printed {
  BOOL ok;
  std::string device;
  char orientation;  // the low byte of dmOrientation + 0x2F, as the add-on reads it
  WORD is_default;
};

// Runs PrintDlgA with the given flags and optional DEVMODE block. On success it reads the device
// name and default flag from DEVNAMES and the orientation from DEVMODE, then frees both blocks.
Printed print(DWORD flags, HGLOBAL mode = nullptr) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = flags;
  pd.hDevMode = mode;
  Printed out{PrintDlgA(&pd), "", 0, 0};
  if (out.ok == 0) {
    // On failure the caller's DEVMODE handle must come back untouched.
    EXPECT_EQ(pd.hDevMode, mode);  // nothing changes
    return out;
  }
  const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_NE(names, nullptr);
  EXPECT_NE(dm, nullptr);
  if (names == nullptr || dm == nullptr) return out;
  DEVNAMES header;
  // The header is copied out with memcpy so that reading it does not depend on the block's
  // alignment.
  std::memcpy(&header, names, sizeof header);
  out.device = names + header.wDeviceOffset;
  out.is_default = header.wDefault;
  // DMORIENT_PORTRAIT (1) becomes '0' and DMORIENT_LANDSCAPE (2) becomes '1'.
  out.orientation = static_cast<char>((dm->dmOrientation & 0xFF) + 0x2F);
  EXPECT_EQ(reinterpret_cast<const char*>(dm->dmDeviceName), out.device);
  GlobalUnlock(pd.hDevNames);
  GlobalUnlock(pd.hDevMode);
  // GlobalFree returns null when it succeeds, and the caller owns both blocks that the call handed
  // back.
  EXPECT_EQ(GlobalFree(pd.hDevNames), nullptr);
  EXPECT_EQ(GlobalFree(pd.hDevMode), nullptr);
  return out;
}

// There are six calls but only five answers, because the PD_RETURNDEFAULT call uses none. The
// "Inkjet" answer therefore goes to the sixth call, the Print Setup one.
TEST_F(DialogsTest, PrintAnswers) {
  answers(
      "print printer=Laser1 orientation=landscape\n"
      "print orientation=portrait\n"
      "print cancel\n"
      "print printer=Nowhere\n"
      "print printer=Inkjet\n");
  const struct {
    DWORD flags;
    BOOL ok;
    const char* device;
    char orientation;
  } cases[] = {
      {0x0C, 1, "Laser1", '1'},
      {0x0C, 1, "Laser2", '0'},  // the default printer
      {0x0C, 0, "", 0},
      {0x0C, 0, "", 0},  // no such printer: the dialog could not have chosen it
      {0x0C | PD_RETURNDEFAULT, 1, "Laser2", '0'},  // takes no answer
      {0x0C | PD_PRINTSETUP, 1, "Inkjet", '0'},
  };
  for (const auto& c : cases) {
    const Printed p = print(c.flags);
    EXPECT_EQ(p.ok, c.ok) << c.device;
    EXPECT_EQ(p.device, c.device);
    EXPECT_EQ(p.orientation, c.orientation) << c.device;
    // Cancelling and naming an unknown printer both fail without setting an extended error.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
  const auto log = dialog_log();
  // Every call is logged, including failed ones and the default lookup.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].result, "Laser1 landscape");
  EXPECT_EQ(log[2].outcome, "cancel");
  EXPECT_EQ(log[4].outcome, "default");
  EXPECT_EQ(log[5].title, "Print Setup");
  EXPECT_EQ(log[0].title, "Print");
}

TEST_F(DialogsTest, PrintKeepsTheCallersOrientation) {
  answers("print printer=Laser1\n");
  // GPTR gives fixed, zeroed memory, so the pointer also works as the HGLOBAL handle passed in.
  auto* mode = static_cast<DEVMODEA*>(GlobalAlloc(GPTR, sizeof(DEVMODEA)));
  mode->dmFields = DM_ORIENTATION;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  const Printed p = print(0, mode);  // the old block is freed by the call
  EXPECT_EQ(p.device, "Laser1");
  EXPECT_EQ(p.orientation, '1');
  // The answer gives no orientation, so the caller's landscape is kept. Laser1 is not the default
  // printer, so wDefault is 0.
  EXPECT_EQ(p.is_default, 0);
}

TEST_F(DialogsTest, PrintWithoutPrintersFails) {
  answers("print\n");
  // Without a printer source, both a dialog answer and the default lookup fail with
  // PDERR_NODEFAULTPRN.
  set_dialog_printer_source(nullptr);
  EXPECT_EQ(print(0).ok, 0);
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
  EXPECT_EQ(print(PD_RETURNDEFAULT).ok, 0);
}

struct Chosen {
  BOOL ok;
  std::string bytes;  // up to the closing NUL (one file) or double NUL (several)
  WORD offset;
  DWORD error;
};

Chosen choose(bool save, DWORD flags, DWORD size = 4096, const char* ext = nullptr,
              const char* initial = "") {
  // The buffer is filled with 0x7f so that bytes the call did not write stay visible past the NUL
  // terminators.
  std::vector<char> buffer(size, '\x7f');
  std::strncpy(buffer.data(), initial, size);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = size;
  // OFN_NOCHANGEDIR is always added so these calls leave the working folder alone.
  ofn.Flags = flags | OFN_NOCHANGEDIR;
  ofn.lpstrDefExt = ext;
  // The filter ends with two NULs: the explicit one and the one the string literal adds.
  ofn.lpstrFilter = "Text\0*.txt;*.asc\0All\0*\0";
  Chosen out{save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn), "", ofn.nFileOffset,
             CommDlgExtendedError()};
  if (out.ok != 0) {
    const std::string all(buffer.begin(), buffer.end());
    // Several files end at the first double NUL and one file at the first NUL. The slice keeps the
    // terminators.
    const std::size_t end = (flags & OFN_ALLOWMULTISELECT) != 0
                                ? all.find(std::string("\0\0", 2)) + 2
                                : all.find('\0') + 1;
    out.bytes = all.substr(0, end);
  } else if (out.error == FNERR_BUFFERTOOSMALL) {
    WORD need;
    // When the buffer is too small, its first two bytes hold the size needed, which is reported
    // through offset.
    std::memcpy(&need, buffer.data(), sizeof need);
    out.offset = need;
  }
  return out;
}

// The eight answers are used one per call in order, including those that fail.
TEST_F(DialogsTest, FileAnswers) {
  answers(
      "open /srv/returns/smith.txt\n"
      "open /srv/returns a.txt b.txt c.txt\n"
      "open /srv/returns a.txt\n"
      "open cancel\n"
      "save /tmp/out\n"
      "save /tmp/out.csv\n"
      "open /srv/returns/long-name.txt\n"
      "open /srv/returns a.txt b.txt\n");
  using namespace std::string_literals;
  const struct {
    bool save;
    DWORD flags;
    DWORD size;
    BOOL ok;
    std::string bytes;
    WORD offset;  // nFileOffset, or the size needed when the buffer is too small
    DWORD error;
  } cases[] = {
      {false, 0, 4096, 1, "/srv/returns/smith.txt\0"s, 13, 0},
      {false, OFN_ALLOWMULTISELECT, 4096, 1, "/srv/returns\0a.txt\0b.txt\0c.txt\0\0"s, 13, 0},
      {false, OFN_ALLOWMULTISELECT, 4096, 1, "/srv/returns\0a.txt\0\0"s, 13, 0},
      {false, 0, 4096, 0, "", 0, 0},
      {true, OFN_OVERWRITEPROMPT, 4096, 1, "/tmp/out.txt\0"s, 5, 0},  // default extension
      {true, 0, 4096, 1, "/tmp/out.csv\0"s, 5, 0},
      {false, 0, 20, 0, "", 27, FNERR_BUFFERTOOSMALL},
      {false, 0, 4096, 0, "", 0, 0},  // several files for a single-file dialog
  };
  for (const auto& c : cases) {
    const Chosen got = choose(c.save, c.flags, c.size, "txt");
    EXPECT_EQ(got.ok, c.ok) << c.bytes;
    EXPECT_EQ(got.bytes, c.bytes);
    EXPECT_EQ(got.offset, c.offset) << c.bytes;
    EXPECT_EQ(got.error, c.error) << c.bytes;
  }
  const auto log = dialog_log();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[4].kind, "save");
  EXPECT_EQ(log[4].title, "Save As");
  // The buffer-too-small call is logged as "fail" rather than as "cancel".
  EXPECT_EQ(log[6].outcome, "fail");
}

TEST_F(DialogsTest, FileMustExist) {
  const std::string there = touch("there.txt");
  answers("open " + (dir_ / "missing.txt").string() + "\nopen " + there + "\nsave " +
          (dir_ / "nofolder" / "x.txt").string() + "\n");
  // The three calls use the three answers in order. The missing file fails, the existing file
  // passes, and the save into a missing folder fails under OFN_PATHMUSTEXIST.
  EXPECT_EQ(choose(false, OFN_FILEMUSTEXIST).ok, 0);
  EXPECT_EQ(choose(false, OFN_FILEMUSTEXIST).bytes, there + '\0');
  EXPECT_EQ(choose(true, OFN_PATHMUSTEXIST).ok, 0);
  EXPECT_EQ(dialog_log()[0].note, "no file " + (dir_ / "missing.txt").string());
}

TEST_F(DialogsTest, OpenChangesTheFolderUnlessTold) {
  const std::string there = touch("there.txt");
  answers("open " + there + "\n");
  std::vector<char> buffer(512, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = 512;
  ASSERT_EQ(GetOpenFileNameA(&ofn), 1);
  char cwd[1024];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  // The canonical form is compared because the temporary folder path may pass through a symbolic
  // link.
  EXPECT_EQ(fs::path(cwd), fs::canonical(dir_));
  // cwd still holds the full path from the previous call, so the expected size is its length plus
  // the NUL.
  EXPECT_EQ(GetCurrentDirectoryA(2, cwd), std::strlen(cwd) + 1);  // too small: size needed
  EXPECT_EQ(SetCurrentDirectoryA((dir_ / "missing").c_str()), 0);
}

TEST_F(DialogsTest, ColorAndCustomColours) {
  // Custom colours are numbered from one, so custom1 lands in custom[0] as 10,20,30, which is
  // 0x1E140A with red in the low byte.
  answers("color 255 128 0 custom1=10,20,30\ncolor 0 0 255\ncolor cancel\n");
  COLORREF custom[16] = {};
  custom[5] = 0x123456;
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  cc.rgbResult = 0x000000FF;
  ASSERT_EQ(ChooseColorA(&cc), 1);
  // The answer 255 128 0 replaces the CC_RGBINIT colour as 0x0080FF.
  EXPECT_EQ(cc.rgbResult, 0x000080FFu);
  EXPECT_EQ(custom[0], 0x1E140Au);
  EXPECT_EQ(custom[5], 0x123456u);  // the caller's colours go in and come back
  ASSERT_EQ(ChooseColorA(&cc), 1);
  EXPECT_EQ(cc.rgbResult, 0x00FF0000u);
  EXPECT_EQ(custom[0], 0x1E140Au);  // carried to the next call
  EXPECT_EQ(ChooseColorA(&cc), 0);
  // A cancelled colour dialog leaves rgbResult as the last accepted colour.
  EXPECT_EQ(cc.rgbResult, 0x00FF0000u);
  EXPECT_EQ(dialog_log()[0].result, "255 128 0");
  cc.lpCustColors = nullptr;
  // A null custom-colour array fails with CDERR_INITIALIZATION.
  EXPECT_EQ(ChooseColorA(&cc), 0);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(DialogsTest, NoAnswerLeftOrWrongKindCancels) {
  answers("color 1 2 3\n");
  std::vector<char> buffer(64, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = 64;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetOpenFileNameA(&ofn), 0);  // the answer is for a colour dialog
  // The mismatched colour answer was used up by the first call, so the second call finds none
  // left.
  EXPECT_EQ(GetOpenFileNameA(&ofn), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("answers a color dialog"), std::string::npos) << err;
  EXPECT_NE(err.find("no answer left"), std::string::npos) << err;
  // Both failures are reported on stderr and in the log, not as extended errors.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(dialog_log()[1].note, "no answer left");
}

TEST_F(DialogsTest, ProvidersAndTheLog) {
  // With no answer file and no display there is no provider, and the print call fails with the "no
  // display" note.
  EXPECT_EQ(dialog_provider(), DialogProvider::kNone);
  EXPECT_EQ(print(0).ok, 0);

  const fs::path file = dir_ / "env.txt";
  std::ofstream(file) << "print printer=Inkjet\n";
  // The variable is read at the call, so setting it switches the next dialog to the scripted
  // answers.
  setenv("TW_DIALOG_ANSWERS", file.c_str(), 1);
  EXPECT_EQ(dialog_provider(), DialogProvider::kScripted);
  EXPECT_EQ(print(0).device, "Inkjet");

  std::ofstream(dir_ / "bad.txt") << "print\ncolour 1 2 3\n";
  std::string error;
  EXPECT_FALSE(set_dialog_answers((dir_ / "bad.txt").string(), &error));
  // The error names the file and the failing line. "colour" is not a known kind.
  EXPECT_NE(error.find("bad.txt: line 2:"), std::string::npos) << error;
  EXPECT_FALSE(set_dialog_answers((dir_ / "absent.txt").string(), &error));
  unsetenv("TW_DIALOG_ANSWERS");
  EXPECT_EQ(dialog_provider(), DialogProvider::kNone);
  // Without a display neither the plug-in nor Qt comes into the process.
  std::ifstream maps("/proc/self/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
  EXPECT_EQ(mapped.find("libtwwin_qt"), std::string::npos);
  EXPECT_EQ(mapped.find("libQt6"), std::string::npos);

  // Only the two dialog calls appear, so failed answer loads write no log entry. An entry with an
  // empty note has no note key. The answer gave no orientation, so the result reads "portrait".
  EXPECT_EQ(dialog_log_json(),
            "[{\"kind\":\"print\",\"provider\":\"none\",\"flags\":0,\"title\":\"Print\","
            "\"outcome\":\"cancel\",\"result\":\"\",\"note\":\"no display\"},"
            "{\"kind\":\"print\",\"provider\":\"answers\",\"flags\":0,\"title\":\"Print\","
            "\"outcome\":\"ok\",\"result\":\"Inkjet portrait\"}]");
}

TEST_F(DialogsTest, WrongStructureSizeFails) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd - 1;
  // A structure size one byte short is refused with CDERR_STRUCTSIZE.
  EXPECT_EQ(PrintDlgA(&pd), 0);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = 88;
  EXPECT_EQ(GetOpenFileNameA(&ofn), 0);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // Calls refused for their structure size are not logged.
  EXPECT_TRUE(dialog_log().empty());
}

}  // namespace
}  // namespace twwin
