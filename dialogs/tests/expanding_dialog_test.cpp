/*
 * Exercises CExpandingDialog through a Fixture subclass that places controls, named by their ids,
 * at fixed pixel rectangles around a 100 by 50 boundary frame. Fixture logs hook calls in `calls`
 * and can refuse expansion through `allow`. The tests open the dialog with `opened`, so the first
 * showEvent has already collapsed it. They then call Expand or click the button and check the
 * size, the enabled states, the caption, the focus and the hook log. A last test checks
 * DialogUnits against the application font's metrics.
 */
#include "dialogs/widgets/expanding_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/widgets/dialog_units.h"

namespace dialogs {
namespace {

// Each id is also a control's object name through add, so control(id) finds it; kBoundary and
// kButton go to the base constructor as the boundary and switch button.
constexpr int kBoundary = 10;
constexpr int kButton = 11;
// kInside lies inside the frame and kTouching and kTouchingOff overlap its edge, so collapsing
// leaves them alone; kBelow and kRight lie wholly outside and get disabled.
constexpr int kInside = 20;
constexpr int kTouching = 21;
constexpr int kTouchingOff = 22;
constexpr int kBelow = 23;
constexpr int kRight = 24;

// The short form is the frame's 100 by 50 pixels of a 200 by 120 dialog.
class Fixture : public CExpandingDialog {
 public:
  explicit Fixture(bool change_text = true, bool with_button = true, bool with_boundary = true)
      : CExpandingDialog(1, nullptr, kBoundary, kButton, "More >>", "Less <<", change_text) {
    // Without the frame or the button, switch_form finds nothing to switch and the dialog keeps
    // its full 200 by 120.
    if (with_boundary) add<QFrame>(kBoundary, {0, 0, 100, 50});
    add<QLineEdit>(kInside, {10, 10, 30, 20});
    if (with_button) add<QPushButton>(kButton, {50, 10, 40, 20});
    add<QLineEdit>(kBelow, {10, 70, 30, 20});
    add<QLineEdit>(kTouching, {90, 40, 40, 20});
    // Disabled before the first show and overlapping the frame's corner, it shows that switching
    // forms leaves overlapping controls as they were rather than enabling them.
    add<QLineEdit>(kTouchingOff, {80, 45, 40, 20})->setEnabled(false);
    add<QLineEdit>(kRight, {130, 10, 40, 20});
    // The full size, which the first collapse stores as full_size before the dialog shrinks to the
    // frame.
    setFixedSize(200, 120);
  }

  // Creates a direct child named by its decimal id, which is how CExpandingDialog::control looks
  // controls up; the dialog owns it as its Qt parent.
  template <class W>
  W* add(int id, QRect where) {
    auto* w = new W(this);
    w->setObjectName(QString::number(id));
    w->setGeometry(where);
    return w;
  }
  bool enabled(int id) const { return control(id)->isEnabled(); }
  QString caption() const { return static_cast<QPushButton*>(control(kButton))->text(); }

  // Hook calls in order, as "expanding <state>" or "expanded <state>".
  std::vector<std::string> calls;
  // Returned by OnExpanding; set it to false to make Expand refuse.
  bool allow = true;

 protected:
  // Receives the form currently shown, not the one asked for, so expanding from short logs
  // "expanding false".
  bool OnExpanding(bool expanded) override {
    calls.push_back(std::string("expanding ") + (expanded ? "true" : "false"));
    return allow;
  }
  void OnExpanded(bool expanded) override {
    calls.push_back(std::string("expanded ") + (expanded ? "true" : "false"));
  }
};

// Waits for the window to be exposed, so the one-time initialisation in showEvent has already
// collapsed the dialog.
std::unique_ptr<Fixture> opened(std::unique_ptr<Fixture> dialog) {
  dialog->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  return dialog;
}
std::unique_ptr<Fixture> opened() { return opened(std::make_unique<Fixture>()); }

// The short size 100 by 50 is the frame's x plus width by y plus height; the hooks stay silent
// because initialisation calls switch_form directly.
TEST(ExpandingDialog, OpensShortWithoutTheHooks) {
  auto dialog = opened();
  EXPECT_FALSE(dialog->expanded());
  EXPECT_EQ(dialog->size(), QSize(100, 50));
  EXPECT_EQ(dialog->full_size(), QSize(200, 120));
  EXPECT_FALSE(dialog->control(kBoundary)->isVisible());
  EXPECT_FALSE(dialog->enabled(kBelow));
  EXPECT_FALSE(dialog->enabled(kRight));
  EXPECT_TRUE(dialog->enabled(kInside));
  EXPECT_TRUE(dialog->enabled(kTouching));
  EXPECT_FALSE(dialog->enabled(kTouchingOff));
  EXPECT_EQ(dialog->caption(), "More >>");
  EXPECT_TRUE(dialog->calls.empty());
  // Showing it again does not run the initialisation twice.
  dialog->hide();
  dialog->show();
  EXPECT_TRUE(dialog->calls.empty());
}

TEST(ExpandingDialog, ExpandAndCollapseAgain) {
  auto dialog = opened();
  EXPECT_TRUE(dialog->Expand(true));
  EXPECT_TRUE(dialog->expanded());
  // 200 by 120 comes from full_size_, stored at the collapse during the first show.
  EXPECT_EQ(dialog->size(), QSize(200, 120));
  EXPECT_TRUE(dialog->enabled(kBelow));
  EXPECT_TRUE(dialog->enabled(kRight));
  EXPECT_FALSE(dialog->enabled(kTouchingOff));  // touching: left as it was
  EXPECT_EQ(dialog->caption(), "Less <<");
  // OnExpanding got the old form, false, and OnExpanded the new one, true.
  EXPECT_EQ(dialog->calls, (std::vector<std::string>{"expanding false", "expanded true"}));
  // The next tab stop after the button: the first control created after it.
  EXPECT_EQ(dialog->focusWidget(), dialog->control(kBelow));

  // Grown by hand in the full form: the second collapse still keeps the size
  // measured at the first, and the frame stays hidden.
  dialog->setFixedSize(260, 160);
  EXPECT_TRUE(dialog->Expand(false));
  EXPECT_EQ(dialog->size(), QSize(100, 50));
  EXPECT_FALSE(dialog->enabled(kBelow));
  EXPECT_EQ(dialog->caption(), "More >>");
  EXPECT_TRUE(dialog->Expand(true));
  EXPECT_EQ(dialog->size(), QSize(200, 120));
  EXPECT_FALSE(dialog->control(kBoundary)->isVisible());
}

// Asking for the form already shown returns true without calling a hook; a refusal keeps the short
// form and returns false, with only the first hook logged.
TEST(ExpandingDialog, TheCurrentFormAndARefusal) {
  auto dialog = opened();
  EXPECT_TRUE(dialog->Expand(false));
  EXPECT_TRUE(dialog->calls.empty());

  dialog->allow = false;
  EXPECT_FALSE(dialog->Expand(true));
  EXPECT_FALSE(dialog->expanded());
  EXPECT_EQ(dialog->size(), QSize(100, 50));
  EXPECT_FALSE(dialog->enabled(kBelow));
  EXPECT_EQ(dialog->calls, (std::vector<std::string>{"expanding false"}));
}

// The clicked connection made at initialisation toggles the form, so each click flips both the
// state and the caption.
TEST(ExpandingDialog, TheButtonSwitchesBothWays) {
  auto dialog = opened();
  auto* button = static_cast<QPushButton*>(dialog->control(kButton));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(dialog->expanded());
  EXPECT_EQ(button->text(), "Less <<");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(dialog->expanded());
  EXPECT_EQ(button->text(), "More >>");
}

// With change_text false, expanding disables the button instead of setting the "Less <<" caption.
TEST(ExpandingDialog, WithoutChangeTextTheButtonIsDisabledWhenFull) {
  auto dialog = opened(std::make_unique<Fixture>(false));
  EXPECT_TRUE(dialog->Expand(true));
  EXPECT_FALSE(dialog->enabled(kButton));
  EXPECT_EQ(dialog->caption(), "More >>");
}

TEST(ExpandingDialog, AMissingButtonOrBoundaryChangesNothing) {
  for (const bool button : {false, true}) {
    // Fixture(true, button, !button) leaves out the button when `button` is false and the frame
    // when it is true.
    auto dialog = opened(std::make_unique<Fixture>(true, button, !button));
    EXPECT_TRUE(dialog->expanded()) << button;
    EXPECT_EQ(dialog->size(), QSize(200, 120)) << button;
    EXPECT_TRUE(dialog->enabled(kBelow)) << button;
    // switch_form returns before measuring, so full_size stays empty.
    EXPECT_EQ(dialog->full_size(), std::nullopt) << button;
    // Expand(false) asks, finds nothing to switch, and says so.
    EXPECT_FALSE(dialog->Expand(false)) << button;
  }
}

// The short dialog is placed 120 by 60 pixels in from the bottom-right of the available area, so
// the 200 by 120 form would overflow unless move_onto_screen pulls it back.
TEST(ExpandingDialog, TheFullFormIsMovedBackOnScreen) {
  auto dialog = opened();
  const QRect room = dialog->screen()->availableGeometry();
  dialog->move(room.right() - 120, room.bottom() - 60);
  ASSERT_TRUE(room.contains(dialog->frameGeometry()));
  EXPECT_TRUE(dialog->Expand(true));
  EXPECT_TRUE(room.contains(dialog->frameGeometry()))
      << room.right() << " " << dialog->frameGeometry().right();
  EXPECT_EQ(dialog->size(), QSize(200, 120));
}

// base_width is the rounded average letter width and base_height the font height, so 4 horizontal
// or 8 vertical units equal one base.
TEST(DialogUnits, FromTheFontsLetters) {
  QFont font = QApplication::font();
  const DialogUnits units(font);
  const QFontMetrics metrics(font);
  EXPECT_GT(units.base_width(), 0);
  EXPECT_EQ(units.base_height(), metrics.height());
  EXPECT_EQ(units.x(4), units.base_width());
  EXPECT_EQ(units.y(8), units.base_height());
  // Neighbours in units stay neighbours in pixels.
  const QRect left = units.rect(7, 7, 33, 13);
  const QRect right = units.rect(40, 7, 21, 13);
  // Left spans units 7 to 40 and right starts at 40; because corners are converted, both map unit
  // 40 to the same pixel column.
  EXPECT_EQ(left.right() + 1, right.left());
  EXPECT_FALSE(left.intersects(right));
  EXPECT_EQ(units.size(230, 255), QSize(units.x(230), units.y(255)));
}

}  // namespace
}  // namespace dialogs
