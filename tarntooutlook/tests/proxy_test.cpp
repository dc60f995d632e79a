// The program's automation object and what holding it does to the dialog.
#include <gtest/gtest.h>

#include "reminder_fixture.h"
#include "tarntooutlook/automation/dialog_proxy.h"

namespace {

using namespace t2o::automation;
using reminder_test::FixedLister;
using reminder_test::NotedWindow;
using reminder_test::ReminderRun;
using reminder_test::request_file;
using Strings = std::vector<std::string>;

struct CountedLock : ApplicationLock {
  void lock() override { ++held; }
  void unlock() override { --held; }
  int held = 0;
};

struct ProxiedRun : ReminderRun {
  ProxiedRun() : ReminderRun(request_file("0")) {
    flow->start();
    registry.register_class(std::string(kProxyProgId), [this] {
      return Created{kOk, create_dialog_proxy(lock, &closer)};
    });
  }
  CountedLock lock;
};

TEST(AutomationProxy, WhileAClientHoldsItEveryCloseOnlyHides) {
  ProxiedRun run;
  Created proxy = run.registry.create("TarnToOutlook.Application");
  ASSERT_TRUE(proxy.object);
  EXPECT_EQ(run.lock.held, 1);
  EXPECT_TRUE(run.closer.proxy_linked());
  EXPECT_EQ(proxy.object.invoke(1, InvokeKind::kMethod, {}).status, kMemberNotFound);

  FixedLister gone(Strings{});
  run.flow->watch_tick(gone);
  run.flow->form().subject = "s";
  EXPECT_EQ(run.flow->create_reminder(), t2o::CreateOutcome::kDone);
  run.flow->cancel();
  EXPECT_EQ(run.window.events, (Strings{"hide", "hide", "hide"}));

  // The client lets go: the first close is completed, then the lock goes.
  proxy.object.release();
  EXPECT_EQ(run.window.events, (Strings{"hide", "hide", "hide", "end cancel"}));
  EXPECT_FALSE(run.closer.proxy_linked());
  EXPECT_EQ(run.lock.held, 0);
}

TEST(AutomationProxy, LettingGoWithNoClosePendingLeavesTheDialogOpen) {
  ProxiedRun run;
  run.registry.create("TarnToOutlook.Application").object.release();
  EXPECT_TRUE(run.window.events.empty());
  EXPECT_EQ(run.lock.held, 0);
  run.flow->cancel();
  EXPECT_EQ(run.window.events, Strings{"end cancel"});
}

TEST(AutomationProxy, ADialogDestroyedFirstClearsTheLink) {
  CountedLock lock;
  ObjectHandle proxy;
  {
    NotedWindow window;
    t2o::DialogCloser closer(window);
    proxy = create_dialog_proxy(lock, &closer);
    EXPECT_TRUE(closer.proxy_linked());
  }
  proxy.release();  // must not reach the dialog that is gone
  EXPECT_EQ(lock.held, 0);

  // When the dialog is not the main window nothing is linked.
  ObjectHandle unlinked = create_dialog_proxy(lock, nullptr);
  EXPECT_EQ(lock.held, 1);
  unlinked.release();
  EXPECT_EQ(lock.held, 0);
}

}  // namespace
