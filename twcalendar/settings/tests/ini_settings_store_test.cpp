/*
 * Checks how the INI settings store reads 32-bit numbers, combines the user's and the system file
 * key by key, copes with damaged and non-regular files, writes only the user's file, and finds
 * both files from the XDG variables. Each test builds a ScratchConfig first, so for_user() looks
 * only inside scratch directories and the environment is restored afterwards.
 */
#include "twcalendar/settings/ini_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "twcalendar/model/color_schemes.h"
#include "twcalendar/model/color_settings.h"
#include "twcalendar/settings/tests/settings_env.h"

namespace twcal {
namespace {

using settingstest::ScratchConfig;

TEST(IniSettings, NumbersTheFileMayHold) {
  // Negative values down to the 32-bit signed minimum wrap to their unsigned bit pattern; a
  // leading plus, hex, fractions, trailing letters and anything past either 32-bit limit give
  // nothing.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"0", 0u},
      {"255", 255u},
      {"300", 300u},
      {"-1", 0xFFFFFFFFu},
      {"4294967295", 0xFFFFFFFFu},
      {"-2147483648", 0x80000000u},
      {"4294967296", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"12abc", std::nullopt},
      {"+5", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_u32(text), value) << text;
}

TEST(IniSettings, ColoursFromTheUserAndTheSystemFile) {
  ScratchConfig config;
  IniSettingsStore store = IniSettingsStore::for_user();
  EXPECT_EQ(read_colors(store), CalendarColors{});  // no files at all

  config.write_system(
      "[Colors]\n"
      "colorTitleBGRed=1\ncolorTitleBGGreen=2\ncolorTitleBGBlue=3\n"
      "colorTitleFGRed=4\ncolorTitleFGGreen=5\ncolorTitleFGBlue=6\n"
      "colorDefaultActiveBGRed=7\ncolorDefaultActiveBGGreen=8\ncolorDefaultActiveBGBlue=9\n");
  // The user file sets only some keys; every other key falls through to the system file, one key
  // at a time.
  config.write_user(
      "[Colors]\n"
      "colorTitleBGRed=10\ncolorTitleBGGreen=20\ncolorTitleBGBlue=30\n"
      "colorTitleFGRed=abc\n"
      "colorReminderActiveBGRed=300\ncolorReminderActiveBGGreen=-1\n"
      "colorReminderActiveBGBlue=0\n"
      "colorReminderInactiveBGRed=1\ncolorReminderInactiveBGGreen=4294967296\n"
      "colorReminderInactiveBGBlue=1\n"
      "colorCurDayActiveBGRed=1\ncolorCurDayActiveBGGreen=1\n"
      "colorScheme=Color Scheme 4\n");
  const CalendarColors read = read_colors(store);
  const CalendarColors defaults;
  EXPECT_EQ(read.title_background, (Rgb{10, 20, 30}));                // the user's file wins
  EXPECT_EQ(read.title_foreground, defaults.title_foreground);        // its "abc" is not a number
  EXPECT_EQ(read.default_day_active, (Rgb{7, 8, 9}));                 // the system file alone
  // Red 300 keeps its low byte 44 (300 - 256), and green -1, read as 0xFFFFFFFF, keeps 255.
  EXPECT_EQ(read.event_day_active, (Rgb{44, 255, 0}));                // low bytes
  // 4294967296 is one past the largest 32-bit value, so green reads as nothing and the whole
  // colour stays at its default.
  EXPECT_EQ(read.event_day_inactive, defaults.event_day_inactive);    // beyond 32 bits
  EXPECT_EQ(read.selected_day_active, defaults.selected_day_active);  // blue missing
  EXPECT_EQ(store.read_string("colorScheme"), "Color Scheme 4");
  EXPECT_EQ(store.read_string("colorSchemeX"), std::nullopt);
}

TEST(IniSettings, FilesThatAreNotSettings) {
  ScratchConfig config;
  IniSettingsStore store = IniSettingsStore::for_user();
  // The length is given explicitly because the text holds a NUL byte.
  const std::string garbage("\0\xff\xfe[Colors\n=\n\x01garbage", 20);
  config.write_user(garbage);
  EXPECT_EQ(read_colors(store), CalendarColors{});
  // A write keeps what could be read and drops the rest.
  write_colors(store, kColorSchemes[2].colors, "Color Scheme 3");
  // A fresh store confirms the value reached the disk.
  EXPECT_EQ(IniSettingsStore::for_user().read_string("colorScheme"), "Color Scheme 3");
  EXPECT_EQ(read_colors(store), kColorSchemes[2].colors);
  EXPECT_EQ(testsupport::read_text(config.user_file()).find("garbag"), std::string::npos);
  // A folder where the file should be: nothing to read, nothing written.
  std::filesystem::remove(config.user_file());
  // A directory at the user file's path is no regular file, so reading skips it, and the write
  // fails through QSettings' access error.
  std::filesystem::create_directories(config.user_file());
  EXPECT_EQ(read_colors(store), CalendarColors{});
  EXPECT_FALSE(store.write_u32("colorTitleBGRed", 1));
}

// Neither a FIFO (it would wait for a writer) nor a device is read; the
// system file still presets what they do not hold.
TEST(IniSettings, NoPlainFileIsNoSettings) {
  ScratchConfig config;
  config.write_system("[Colors]\ncolorScheme=Color Scheme 2\n");
  std::filesystem::create_directories(config.user_file().parent_path());
  // A FIFO at the user file's path is skipped by the regular-file check, so the value comes from
  // the system file.
  ASSERT_EQ(::mkfifo(config.user_file().c_str(), 0600), 0);
  EXPECT_EQ(IniSettingsStore::for_user().read_string("colorScheme"), "Color Scheme 2");
  std::filesystem::remove(config.user_file());
  // A symbolic link to /dev/zero leads to a device, which is skipped the same way.
  std::filesystem::create_symlink("/dev/zero", config.user_file());
  EXPECT_EQ(IniSettingsStore::for_user().read_string("colorScheme"), "Color Scheme 2");
}

TEST(IniSettings, WritesCreateTheUserFileAndReadBack) {
  ScratchConfig config;
  config.write_system("[Colors]\ncolorTitleBGRed=1\n");
  const std::string system_bytes = testsupport::read_text(config.system_file());
  // Removing the user directory makes the write create the folders itself.
  std::filesystem::remove_all(config.user_dir());  // created on the way
  IniSettingsStore store = IniSettingsStore::for_user();
  CalendarColors colors;
  colors.title_background = {0, 128, 255};
  colors.day_text_inactive = {9, 8, 7};
  write_colors(store, colors, "My colours, blue");

  // Writing leaves the system file byte for byte as it was.
  EXPECT_EQ(testsupport::read_text(config.system_file()), system_bytes);
  const std::string text = testsupport::read_text(config.user_file());
  EXPECT_NE(text.find("[Colors]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("colorTitleBGGreen=128\n"), std::string::npos) << text;
  // day_text_inactive is stored under the colorDefaultInactiveFG keys.
  EXPECT_NE(text.find("colorDefaultInactiveFGRed=9\n"), std::string::npos) << text;
  // A fresh store reads the same file from disk.
  IniSettingsStore again = IniSettingsStore::for_user();
  EXPECT_EQ(read_colors(again), colors);
  EXPECT_EQ(again.read_string("colorScheme"), "My colours, blue");
}

TEST(IniSettings, WhereTheFilesAre) {
  ScratchConfig config;
  const auto home = config.dir() / "home";
  // With both variables unset, the user file falls back to HOME/.config, which ScratchConfig
  // pointed into the scratch directory, and the system file falls back to /etc/xdg.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CONFIG_DIRS");
  IniSettingsStore plain = IniSettingsStore::for_user();
  EXPECT_EQ(plain.user_file().toStdString(), ScratchConfig::file_in(home / ".config").string());
  EXPECT_EQ(plain.system_files(), QStringList{"/etc/xdg/Vindrel Enterprises, Inc./Calendar.ini"});

  // A relative XDG_CONFIG_HOME is ignored as if unset; in XDG_CONFIG_DIRS the empty entry and the
  // relative one are dropped, leaving /a and /b in order.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  setenv("XDG_CONFIG_DIRS", "/a::relative:/b", 1);
  IniSettingsStore listed = IniSettingsStore::for_user();
  EXPECT_EQ(listed.user_file().toStdString(), ScratchConfig::file_in(home / ".config").string());
  EXPECT_EQ(listed.system_files(), (QStringList{"/a/Vindrel Enterprises, Inc./Calendar.ini",
                                                "/b/Vindrel Enterprises, Inc./Calendar.ini"}));
}

}  // namespace
}  // namespace twcal
