// A quit signal while a modal box is up: the box ends unanswered (nothing in
// it applied) and so does every box opened after it, so that the program can
// end as on Exit. Real message boxes and event dialogs, offscreen.
#include "twcalendar/app/quit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "dialogs/widgets/message_box_prompter.h"
#include "twcalendar/gui/event_detail_dialog.h"
#include "twcalendar/tests/store_fixture.h"

namespace twcal {
namespace {

const std::string kEvent = storetest::event("200612251300", "Dentist", 30);

class QuitSignalsTest : public testing::Test {
 protected:
  // Runs `modal` (true when it came back unanswered) with `signal_number`
  // raised while it is up, and then `modal` once more.
  void expect_ended(int signal_number, const std::function<bool()>& modal) {
    QuitSignals quit;
    int received = 0;
    QObject::connect(&quit, &QuitSignals::received, [&] { ++received; });
    QTimer::singleShot(100, [signal_number] { ::raise(signal_number); });
    EXPECT_TRUE(modal()) << "while it is up";
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(modal()) << "opened after the signal";
  }
  std::function<bool()> detail_dialog(bool reminder_mode) {
    return [this, reminder_mode] {
      CEventDetailDlg dialog(
          kEvent, true, reminder_mode,
          [] {
            return DateTime{2006, 12, 25, 12, 0};
          },
          messages_);
      // Something typed that Save would apply.
      QTimer::singleShot(20, &dialog, [&dialog] {
        dialog.findChild<QLineEdit*>(QString::number(1071))->setText("Changed");
      });
      return dialog.exec() == QDialog::Rejected && !dialog.edit_result();
    };
  }

  dialogs::MessageBoxPrompter prompter_;
  dialogs::Messages messages_{prompter_, "TWCalendar"};
};

TEST_F(QuitSignalsTest, EveryModalBoxEndsUnanswered) {
  struct Case {
    const char* box;
    int signal_number;
    std::function<bool()> modal;
  };
  const Case cases[] = {
      {"a question", SIGTERM,
       [this] { return !messages_.confirm("Are you sure you want to delete?"); }},
      {"a message", SIGINT,
       [this] {
         messages_.tell("Calendar entries could not be read from here");
         return true;
       }},
      {"an event dialog", SIGHUP, detail_dialog(false)},
      {"a reminder pop-up", SIGTERM, detail_dialog(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    expect_ended(c.signal_number, c.modal);
  }
}

}  // namespace
}  // namespace twcal
