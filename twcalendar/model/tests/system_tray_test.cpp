/*
 * Tests SystemTrayModel against a recording fake desktop. The model adds and removes the tray
 * icon, tracks which menu item is the default, and turns mouse notifications into reactions: show
 * the menu with the default in bold, or run the default command. The default item follows the
 * window's minimize and restore. It can also be set by command or by position, and may name no
 * item at all.
 */
#include "twcalendar/model/system_tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twcal {
namespace {

// Logs each add and remove call as text. tray decides whether a tray exists, and takes_icon
// decides whether add succeeds.
struct RecordingDesktop : TrayDesktop {
  bool available() override { return tray; }
  bool add(const TrayIconData& icon) override {
    calls.push_back("add " + std::to_string(icon.id) + " " + icon.tip);
    return takes_icon;
  }
  void remove(int id) override { calls.push_back("remove " + std::to_string(id)); }
  void set_receiver(Receiver) override {}

  bool tray = true;
  bool takes_icon = true;
  std::vector<std::string> calls;
};

using Kind = TrayReaction::Kind;
using Strings = std::vector<std::string>;

TEST(SystemTrayModel, MenuByPosition) {
  // Menu items are addressed by their position, and position 1 is a separator.
  ASSERT_EQ(kTrayMenu.size(), 5u);
  EXPECT_EQ(kTrayMenu[0].text, "Add Event");
  EXPECT_EQ(kTrayMenu[0].command, 32774);
  EXPECT_TRUE(kTrayMenu[1].separator());
  EXPECT_EQ(kTrayMenu[2].text, "Minimize");
  EXPECT_EQ(kTrayMenu[2].command, 32772);
  EXPECT_EQ(kTrayMenu[3].text, "Restore");
  EXPECT_EQ(kTrayMenu[3].command, 32771);
  EXPECT_EQ(kTrayMenu[4].text, "Exit");
  EXPECT_EQ(kTrayMenu[4].command, 32773);
  const TrayIconData icon;
  EXPECT_EQ(icon.id, 138);
  EXPECT_EQ(icon.callback_message, 1034);
  EXPECT_EQ(icon.tip, "Tarnwell Calendar");
}

TEST(SystemTrayModel, StartCreatesReAddsAndMakesAddEventTheDefault) {
  struct Case {
    const char* name;
    bool tray, takes_icon;
    bool enabled;
    Strings calls;
  };
  // When a tray exists, start adds the icon, removes it and adds it again. With no tray it makes
  // no calls. When the first add is refused it stops after that call, and the model is left
  // disabled.
  const Case cases[] = {
      {"tray",
       true,
       true,
       true,
       {"add 138 Tarnwell Calendar", "remove 138", "add 138 Tarnwell Calendar"}},
      {"no tray", false, true, false, {}},
      {"icon refused", true, false, false, {"add 138 Tarnwell Calendar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDesktop desktop;
    desktop.tray = c.tray;
    desktop.takes_icon = c.takes_icon;
    SystemTrayModel tray(desktop);
    EXPECT_EQ(tray.start(), c.enabled);
    EXPECT_EQ(tray.enabled(), c.enabled);
    EXPECT_FALSE(tray.hidden());
    EXPECT_EQ(desktop.calls, c.calls);
    // The default-item rules run with or without an icon.
    EXPECT_EQ(tray.default_position(), kAddEventPosition);
    EXPECT_TRUE(tray.default_by_position());
  }
}

TEST(SystemTrayModel, RemoveOnlyOnceAndNothingWithoutAnIcon) {
  RecordingDesktop desktop;
  SystemTrayModel tray(desktop);
  tray.remove_icon();
  // Before create there is no icon, so remove_icon and re_add make no desktop calls.
  tray.re_add();  // before Create there is no icon to put back
  EXPECT_TRUE(desktop.calls.empty());
  ASSERT_TRUE(tray.create(TrayIconData{}));
  tray.remove_icon();
  // The second remove_icon makes no call, because the icon is already out.
  tray.remove_icon();
  EXPECT_EQ(desktop.calls, (Strings{"add 138 Tarnwell Calendar", "remove 138"}));
  EXPECT_FALSE(tray.enabled());

  // A re-add the desktop refuses leaves the icon out, hidden.
  desktop.takes_icon = false;
  // The refused re-add leaves the model hidden and disabled.
  tray.re_add();
  EXPECT_TRUE(tray.hidden());
  EXPECT_FALSE(tray.enabled());
}

// The default item follows the window, and the notifications act on it.
TEST(SystemTrayModel, NotificationsFollowTheDefaultItem) {
  RecordingDesktop desktop;
  SystemTrayModel tray(desktop);
  ASSERT_TRUE(tray.start());
  struct Step {
    const char* after;
    void (SystemTrayModel::*window_event)();
    int bold_position;
    int double_click_command;
  };
  // Minimizing makes Restore (position 3) the bold default, and restoring makes Minimize (position
  // 2) the default. A repeated minimize changes nothing.
  const Step steps[] = {
      {"start", nullptr, 0, kAddEventCommand},
      {"Minimize", &SystemTrayModel::window_minimized, 3, kRestoreCommand},
      {"Minimize again", &SystemTrayModel::window_minimized, 3, kRestoreCommand},
      {"Restore", &SystemTrayModel::window_restored, 2, kMinimizeCommand},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    if (s.window_event) (tray.*s.window_event)();
    // A right-button release shows the menu with the default bold. A left double-click runs the
    // default command with no bold position.
    EXPECT_EQ(tray.notification(138, TrayMouse::kRightUp),
              (TrayReaction{Kind::kShowMenu, s.bold_position, 0}));
    EXPECT_EQ(tray.notification(138, TrayMouse::kLeftDoubleClick),
              (TrayReaction{Kind::kRunCommand, -1, s.double_click_command}));
    // Every other mouse event, and any notification for an icon id other than 138, gives no
    // reaction.
    for (TrayMouse ignored : {TrayMouse::kMove, TrayMouse::kLeftDown, TrayMouse::kLeftUp,
                              TrayMouse::kRightDown, TrayMouse::kMiddleClick})
      EXPECT_EQ(tray.notification(138, ignored).kind, Kind::kNone);
    EXPECT_EQ(tray.notification(139, TrayMouse::kRightUp).kind, Kind::kNone);
    EXPECT_EQ(tray.notification(139, TrayMouse::kLeftDoubleClick).kind, Kind::kNone);
  }
}

TEST(SystemTrayModel, DefaultByCommandOrNamingNoItem) {
  RecordingDesktop desktop;
  SystemTrayModel tray(desktop);
  // false means the first argument is a command. Exit's command resolves to position 4.
  tray.set_default_item(kExitCommand, false);
  EXPECT_EQ(tray.default_position(), 4);
  EXPECT_EQ(tray.default_command(), kExitCommand);
  // Naming the separator by position leaves no default (position -1). A double-click then runs
  // command 0, and the menu shows nothing bold.
  tray.set_default_item(1, true);  // the separator
  EXPECT_EQ(tray.default_position(), -1);
  EXPECT_EQ(tray.notification(138, TrayMouse::kLeftDoubleClick),
            (TrayReaction{Kind::kRunCommand, -1, 0}));
  EXPECT_EQ(tray.notification(138, TrayMouse::kRightUp), (TrayReaction{Kind::kShowMenu, -1, 0}));
  tray.set_default_item(7, true);  // past the menu
  EXPECT_EQ(tray.default_command(), 0);
}

}  // namespace
}  // namespace twcal
