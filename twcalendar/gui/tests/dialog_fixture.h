// The real main window on a scratch product directory, with a scripted
// prompter, a recording editor and help opener, a settable clock and colours,
// and a stand-in notification area.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "twcalendar/gui/calendar_dialog.h"
#include "twcalendar/gui/flat_color_button.h"
#include "twcalendar/gui/help_opener.h"
#include "twcalendar/gui/system_tray.h"
#include "twcalendar/model/tests/view_fixture.h"

namespace guitest {

struct RecordingHelp : twcal::HelpOpener {
  void open(const std::filesystem::path& file, const std::filesystem::path& dir) override {
    files.push_back(file);
    dirs.push_back(dir);
  }
  std::vector<std::filesystem::path> files, dirs;
};

struct SwitchableColors : twcal::ColorSource {
  twcal::CalendarColors read() override {
    ++reads;
    return colors;
  }
  twcal::CalendarColors colors;
  int reads = 0;
};

// A notification area the test controls: there or not, and the icon's mouse
// notifications delivered when the test asks.
struct StandInTray : twcal::TrayDesktop {
  explicit StandInTray(std::vector<std::string>& steps) : steps(steps) {}
  bool available() override { return present; }
  bool add(const twcal::TrayIconData& icon) override {
    steps.push_back("icon");
    tip = icon.tip;
    shown = true;
    return true;
  }
  void remove(int) override {
    steps.push_back("icon removed");
    shown = false;
  }
  void set_receiver(Receiver r) override { receiver = std::move(r); }
  void deliver(twcal::TrayMouse mouse, int id = twcal::kTrayIconId) const {
    if (receiver) receiver(id, mouse);
  }

  std::vector<std::string>& steps;
  bool present = true;
  bool shown = false;
  std::string tip;
  Receiver receiver;
};

class DialogTest : public storetest::StoreTest {
 protected:
  DialogTest() {
    twcal::CFlatColorButton::set_application_active_probe([] { return true; });
  }
  ~DialogTest() override { twcal::CFlatColorButton::set_application_active_probe({}); }

  // A fresh store on the scratch folder, as the program makes it before its
  // window: imports redraw the window once it is there.
  twcal::CalendarServices services() {
    dialog_.reset();
    store_ =
        std::make_unique<twcal::CEventStore>(twcal::StoreSetup{dir_.path(), [this] { return now_; },
                                                               [this] {
                                                                 if (dialog_) dialog_->refresh();
                                                               }});
    twcal::CalendarServices s;
    s.store = store_.get();
    s.product_dir = dir_.path();
    s.clock = [this] { return now_; };
    s.prompter = &prompter_;
    s.help = &help_;
    s.colors = &colors_;
    s.editor = &editor_;
    s.tray_desktop = &tray_;
    s.due_check = [this] { steps_.push_back("due check"); };
    s.run_color_dialog = [this] { steps_.push_back("colour dialog"); };
    return s;
  }
  void open_dialog() { open_dialog(services()); }
  // Shown, with the first due check posted, as the program starts it.
  void open_dialog(twcal::CalendarServices s) {
    dialog_ = std::make_unique<twcal::CTWCalendarDlg>(std::move(s));
    wire(*dialog_);
    QTimer::singleShot(0, dialog_.get(), &twcal::CTWCalendarDlg::check_due);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }

  // Connects what the program connects to a new window.
  virtual void wire(twcal::CTWCalendarDlg&) {}

  template <class W>
  W* control(int id) const {
    return dialog_->findChild<W*>(QString::number(id));
  }
  QTreeWidget* day_list() const { return control<QTreeWidget>(twcal::main_id::kDayList); }
  twcal::CFlatColorButton* cell(int index) const {
    return control<twcal::CFlatColorButton>(twcal::main_id::kFirstCell + index);
  }
  void click(int id) const { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }
  void select_rows(std::initializer_list<int> rows) const {
    day_list()->clearSelection();
    for (int r : rows) day_list()->topLevelItem(r)->setSelected(true);
  }
  std::vector<std::string> listed_subjects() const {
    std::vector<std::string> out;
    for (int i = 0; i < day_list()->topLevelItemCount(); ++i)
      out.push_back(day_list()->topLevelItem(i)->text(1).toStdString());
    return out;
  }

  dialogs::ScriptedPrompter prompter_;
  viewtest::RecordingEditor editor_;
  RecordingHelp help_;
  SwitchableColors colors_;
  std::vector<std::string> steps_;
  StandInTray tray_{steps_};
  std::unique_ptr<twcal::CEventStore> store_;
  std::unique_ptr<twcal::CTWCalendarDlg> dialog_;
};

}  // namespace guitest
