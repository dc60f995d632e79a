/*
 * Checks how CFlatColorButton paints and reacts to the pointer, using three buttons in a shown
 * window with fixed idle and hover colours. The static application-active probe is pointed at a
 * fixture flag, so a test can pretend another application is in front. The probe is cleared on
 * teardown so later tests are not affected. Colours are checked by grabbing each button into an
 * image and reading pixels, which paints it afresh.
 */
#include "twcalendar/gui/flat_color_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace twcal {
namespace {

const QColor kIdleBack(255, 255, 255), kIdleText(0, 0, 0);
const QColor kHotBack(6, 125, 255), kHotText(255, 0, 0);

// Three cells side by side in a shown window.
class FlatButtonTest : public testing::Test {
 protected:
  FlatButtonTest() {
    CFlatColorButton::set_application_active_probe([this] { return app_active_; });
    auto* layout = new QHBoxLayout(&window_);
    for (int i = 0; i < 3; ++i) {
      auto* b = new CFlatColorButton(QString::number(i + 1), &window_);
      b->setFixedSize(60, 40);
      // The false argument sets the colour without asking for a repaint, as the test of that
      // behaviour further down shows.
      b->set_background_inactive(kIdleBack, false);
      b->set_text_inactive(kIdleText, false);
      b->set_background_active(kHotBack, false);
      b->set_text_active(kHotText, false);
      layout->addWidget(b);
      buttons_.push_back(b);
    }
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // The pointer starts on the window's margin, over no button.
    QTest::mouseMove(&window_, QPoint(1, 1));
  }
  ~FlatButtonTest() override { CFlatColorButton::set_application_active_probe({}); }

  // The fill at a point away from the border and the caption.
  static QColor fill(CFlatColorButton* b) { return b->grab().toImage().pixelColor(4, 4); }
  // Looks for an exact pixel match anywhere in the button, so it detects caption text drawn in
  // that colour.
  static bool shows_color(CFlatColorButton* b, const QColor& color) {
    const QImage image = b->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color) return true;
    return false;
  }
  static QPoint centre(CFlatColorButton* b) { return b->rect().center(); }

  bool app_active_ = true;
  QWidget window_;
  std::vector<CFlatColorButton*> buttons_;
};

TEST_F(FlatButtonTest, HoverLightsACellAndRestoresThePreviousOne) {
  auto* a = buttons_[0];
  auto* b = buttons_[1];
  EXPECT_EQ(fill(a), kIdleBack);
  QTest::mouseMove(a, centre(a));
  EXPECT_TRUE(a->hovering());
  EXPECT_EQ(fill(a), kHotBack);
  EXPECT_TRUE(shows_color(a, kHotText));
  QTest::mouseMove(b, centre(b));
  EXPECT_FALSE(a->hovering());
  EXPECT_EQ(fill(a), kIdleBack);
  EXPECT_FALSE(shows_color(a, kHotText));
  EXPECT_EQ(fill(b), kHotBack);
}

TEST_F(FlatButtonTest, NoHoverWhileAnotherApplicationIsActive) {
  app_active_ = false;
  QTest::mouseMove(buttons_[0], centre(buttons_[0]));
  EXPECT_FALSE(buttons_[0]->hovering());
  EXPECT_EQ(fill(buttons_[0]), kIdleBack);
}

TEST_F(FlatButtonTest, DisabledEmptyCellShowsOnlyItsBackgroundAndIgnoresThePointer) {
  auto* a = buttons_[0];
  a->setText(QString());
  a->setEnabled(false);
  QSignalSpy clicks(a, &QPushButton::clicked);
  QTest::mouseMove(a, centre(a));
  QTest::mouseClick(a, Qt::LeftButton, {}, centre(a));
  EXPECT_FALSE(a->hovering());
  EXPECT_EQ(clicks.count(), 0);
  const QImage image = a->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y), kIdleBack);
}

TEST_F(FlatButtonTest, PressDraggedOffIsNoClickAndGoesInactiveAtOnce) {
  auto* a = buttons_[0];
  auto* b = buttons_[1];
  QSignalSpy clicks(a, &QPushButton::clicked);
  QTest::mouseMove(a, centre(a));
  QTest::mousePress(a, Qt::LeftButton, {}, centre(a));
  EXPECT_TRUE(a->isDown());
  EXPECT_EQ(fill(a), kHotBack);
  // While the button is pressed it keeps the mouse, so the move is mapped into its own coordinates
  // at the centre of the next button.
  QTest::mouseMove(a, a->mapFrom(&window_, b->geometry().center()));
  EXPECT_FALSE(a->isDown());
  EXPECT_FALSE(a->hovering());
  EXPECT_EQ(fill(a), kIdleBack);
  QTest::mouseRelease(a, Qt::LeftButton, {}, a->mapFrom(&window_, b->geometry().center()));
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(FlatButtonTest, ClickAndDoubleClick) {
  auto* a = buttons_[0];
  QSignalSpy clicks(a, &QPushButton::clicked);
  QTest::mouseClick(a, Qt::LeftButton, {}, centre(a));
  EXPECT_EQ(clicks.count(), 1);
  // What the window system sends for a double click: press, release, double
  // click, release.
  QTest::mousePress(a, Qt::LeftButton, {}, centre(a));
  QTest::mouseRelease(a, Qt::LeftButton, {}, centre(a));
  QMouseEvent double_click(QEvent::MouseButtonDblClick, QPointF(centre(a)),
                           QPointF(a->mapToGlobal(centre(a))), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
  QApplication::sendEvent(a, &double_click);
  QTest::mouseRelease(a, Qt::LeftButton, {}, centre(a));
  // The first click counts once and the double-click sequence twice, making three.
  EXPECT_EQ(clicks.count(), 3);
}

TEST_F(FlatButtonTest, LosingTheFocusEndsHover) {
  auto* a = buttons_[0];
  // The window is activated first so that moving focus to another button is a real focus change.
  window_.activateWindow();
  a->setFocus();
  QTest::mouseMove(a, centre(a));
  ASSERT_TRUE(a->hovering());
  buttons_[1]->setFocus();
  EXPECT_FALSE(a->hovering());
}

TEST_F(FlatButtonTest, ColoursSetWithoutRepaintShowAtTheNextPaint) {
  auto* a = buttons_[0];
  a->set_background_inactive(QColor(1, 2, 3), false);
  EXPECT_EQ(a->background_inactive(), QColor(1, 2, 3));
  EXPECT_EQ(fill(a), QColor(1, 2, 3));  // grab() paints afresh
  CFlatColorButton plain;
  // Without explicit colours, the button is expected to take its colours from the palette.
  EXPECT_EQ(plain.background_inactive(), plain.palette().color(QPalette::Button));
  EXPECT_EQ(plain.text_active(), plain.palette().color(QPalette::ButtonText));
  EXPECT_TRUE(plain.flat_look());
  EXPECT_FALSE(plain.hovering());
}

TEST_F(FlatButtonTest, ClassicLookHasAFrameWhenDefault) {
  auto* a = buttons_[2];
  a->set_flat_look(false);
  a->setDefault(true);
  const QImage image = a->grab().toImage();
  // The opposite corners of the 60 by 40 button are expected to show the black frame.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(59, 39), QColor(Qt::black));
}

}  // namespace
}  // namespace twcal
