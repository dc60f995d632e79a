// The demo driver draws the real main window with the colours of the settings
// file the environment names: scheme 4 in a scratch XDG_CONFIG_HOME paints the
// event days in its colour, and with no file they keep the default.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "twcalendar/model/color_schemes.h"
#include "twcalendar/model/color_settings.h"
#include "twcalendar/settings/ini_settings_store.h"

namespace twcal {
namespace {

const std::string kDriver = TW_BIN_DIR "/../tests/twcal_calendar_demo";

int pixels_of(const QImage& image, const QColor& color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
  return n;
}

class ColoursDemoTest : public testing::Test {
 protected:
  ColoursDemoTest() {
    std::filesystem::create_directories(product_ / "utils");
    std::filesystem::create_directories(product_ / "tmp");
    ::setenv("XDG_CONFIG_HOME", (config_ / "user").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (config_ / "system").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // The main window on the first dropped event's day: the other one is an
  // event day that is not selected.
  QImage picture() {
    const auto dropped = testsupport::run_process({kDriver, "drop", product_.path().string()});
    EXPECT_EQ(dropped.exit_code, 0) << dropped.err;
    const std::string png = (config_ / "calendar.png").string();
    const auto shot =
        testsupport::run_process({kDriver, "shot", product_.path().string(),
                                  std::to_string(std::atoi(dropped.out.c_str())), png});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    return QImage(QString::fromStdString(png));
  }

  testsupport::ScratchDir product_;
  testsupport::ScratchDir config_;
};

TEST_F(ColoursDemoTest, SchemeFourInTheSettingsFile) {
  IniSettingsStore store = IniSettingsStore::for_user();
  write_colors(store, kColorSchemes[3].colors, "Color Scheme 4");
  const QImage image = picture();
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(pixels_of(image, QColor(240, 131, 66)), 100);
  EXPECT_EQ(pixels_of(image, QColor(255, 255, 121)), 0);
}

TEST_F(ColoursDemoTest, NoSettingsFileGivesTheDefaults) {
  const QImage image = picture();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(pixels_of(image, QColor(240, 131, 66)), 0);
  EXPECT_GT(pixels_of(image, QColor(255, 255, 121)), 100);
}

}  // namespace
}  // namespace twcal
