// The automation object held by a client: the dialog only hides until the
// client lets go, whichever of the two goes first.
#include "tarntooutlook/gui/auto_proxy.h"

#include <QPushButton>

#include "dialog_fixture.h"

namespace guitest {
namespace {

using reminder_test::request_file;
using t2o::gui::CTarnToOutlookDlgAutoProxy;

struct CountedLock : t2o::automation::ApplicationLock {
  void lock() override { ++held; }
  void unlock() override { --held; }
  int held = 0;
};

TEST_F(ReminderDialogTest, AHeldProxyTurnsClosesIntoHidesUntilItIsReleased) {
  open(request_file("0"));
  CountedLock lock;
  QWidget* main_window = dialog_.get();
  CTarnToOutlookDlgAutoProxy::register_class(registry_, lock, [&] { return main_window; });
  auto proxy = registry_.create("TarnToOutlook.Application");
  ASSERT_TRUE(proxy.object);
  EXPECT_TRUE(dialog_->closer().proxy_linked());
  EXPECT_EQ(lock.held, 1);

  click(t2o::gui::id::kCancel);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_FALSE(dialog_->ended());
  lister_.titles = std::vector<std::string>{};
  dialog_->on_watch_tick();
  EXPECT_FALSE(dialog_->ended());

  proxy.object.release();
  EXPECT_TRUE(dialog_->ended());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog_->closer().proxy_linked());
  EXPECT_EQ(lock.held, 0);
}

TEST_F(ReminderDialogTest, AProxyOutlivesItsDialogOrHasNone) {
  open(request_file("0"));
  CountedLock lock;
  auto linked = CTarnToOutlookDlgAutoProxy::create(lock, dialog_.get());
  EXPECT_TRUE(dialog_->closer().proxy_linked());
  dialog_.reset();
  linked.release();  // must not reach the dialog that is gone
  EXPECT_EQ(lock.held, 0);

  // Any other main window: the object keeps the program alive, links nothing.
  QWidget other;
  auto unlinked = CTarnToOutlookDlgAutoProxy::create(lock, &other);
  EXPECT_EQ(lock.held, 1);
  unlinked.release();
  EXPECT_EQ(lock.held, 0);
}

}  // namespace
}  // namespace guitest
