// The window-title lister against a virtual X server of the test's own, with
// windows shown by a separate X client.
#include "platform/x11_window_titles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "tests/support/background_process.h"
#include "tests/support/xvfb.h"

namespace {

using Strings = std::vector<std::string>;

bool has(const Strings& titles, std::string_view title) {
  return std::find(titles.begin(), titles.end(), title) != titles.end();
}

class Scene {
 public:
  Scene(const testsupport::XvfbDisplay& display, const char* scene)
      : client_({TITLED_WINDOWS, scene}, {"DISPLAY=" + display.name()}) {
    EXPECT_EQ(client_.read_line(), "ready");
  }
  // Destroys the windows and waits until the server has.
  void end() {
    client_.close_input();
    EXPECT_EQ(client_.read_line(), "gone");
    EXPECT_EQ(client_.wait(), 0);
  }

 private:
  testsupport::BackgroundProcess client_;
};

TEST(X11WindowTitles, TitlesOfEveryKindOfTopLevelWindow) {
  struct Case {
    const char* scene;
    Strings present;
    Strings absent;
  };
  const Case cases[] = {
      // No window manager: the root's children, WM_NAME in Latin-1.
      {"plain", {"Tarnwell 2006", "M\xc3\xbcller"}, {}},
      // Inside a frame: the client with WM_STATE, _NET_WM_NAME before WM_NAME.
      {"framed", {"Tarnwell 2006 \xe2\x80\x93 Kunde"}, {"Tarnwell 2006", "old name"}},
      // A window manager's client list is the whole truth.
      {"client-list", {"Tarnwell 2006"}, {"Unlisted"}},
  };
  for (const Case& c : cases) {
    testsupport::XvfbDisplay display;
    platform::X11WindowTitles lister(display.name());
    Scene scene(display, c.scene);
    const auto titles = lister.top_level_titles();
    ASSERT_TRUE(titles) << c.scene;
    for (const auto& title : c.present)
      EXPECT_TRUE(has(*titles, title)) << c.scene << ": " << title;
    for (const auto& title : c.absent)
      EXPECT_FALSE(has(*titles, title)) << c.scene << ": " << title;
    scene.end();
    const auto after = lister.top_level_titles();
    ASSERT_TRUE(after) << c.scene;
    for (const auto& title : c.present)
      EXPECT_FALSE(has(*after, title)) << c.scene << ": " << title;
  }
}

TEST(X11WindowTitles, NoDisplayMeansCannotAsk) {
  testsupport::XvfbDisplay display;
  platform::X11WindowTitles lister(display.name());
  ASSERT_TRUE(lister.top_level_titles());
  display.stop();  // the server goes away under an open connection
  EXPECT_FALSE(lister.top_level_titles());
  EXPECT_FALSE(lister.top_level_titles());  // and cannot be reached again

  const char* saved = getenv("DISPLAY");
  const std::string restore = saved ? saved : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::X11WindowTitles().top_level_titles());
  if (saved) setenv("DISPLAY", restore.c_str(), 1);
}

}  // namespace
