// The reminder program's part of `make demo`: the real dialog, offscreen, on
// the request file in the current directory, filled in and sent as a user
// would, its message boxes answered and printed.
//
//   t2o_reminder_demo calendar SHOT   selector 0: the short form drawn into
//                                     SHOT, then the record dropped
//   t2o_reminder_demo outlook SHOT    selector 1 with the recording Outlook:
//                                     the full form drawn into SHOT, then the
//                                     calls Outlook received printed
//   t2o_reminder_demo no-outlook      selector 1 as on Linux: nothing
//                                     registered, the dialog says so
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <iostream>
#include <optional>
#include <string_view>

#include "dialogs/testing/scripted_prompter.h"
#include "tarntooutlook/automation/testing/recording_outlook.h"
#include "tarntooutlook/gui/reminder_dialog.h"

namespace {

namespace id = t2o::gui::id;

// The tax product's window is there: the watch leaves the dialog alone.
struct ProductShown : platform::WindowTitleLister {
  std::optional<std::vector<std::string>> top_level_titles() override {
    return std::vector<std::string>{"Tarnwell 2006"};
  }
};

template <class W = QWidget>
W* control(const QWidget& dialog, int control_id) {
  return dialog.findChild<W*>(QString::number(control_id), Qt::FindDirectChildrenOnly);
}

// What the preparer types: the example reminder, due 15 April 2006 09:30.
void fill_in(t2o::gui::CTarnToOutlookDlg& dialog) {
  control<QDateEdit>(dialog, id::kDate)->setDate(QDate(2006, 4, 15));
  control<QTimeEdit>(dialog, id::kTime)->setTime(QTime(9, 30, 0));
  QTest::keyClicks(control(dialog, id::kSubject), "Call client");
  QTest::keyClicks(control(dialog, id::kNotes), "Bring forms");
  auto* lead = control<QComboBox>(dialog, id::kIntervals);
  lead->lineEdit()->selectAll();
  QTest::keyClicks(lead->lineEdit(), "1 Day");
}

bool draw(QWidget& dialog, const char* file) {
  if (dialog.grab().save(QString::fromLocal8Bit(file))) return true;
  std::cerr << "cannot write " << file << "\n";
  return false;
}

int run(std::string_view mode, const char* shot) {
  dialogs::ScriptedPrompter prompter;
  ProductShown product;
  t2o::automation::Registry registry;
  t2o::automation::RecordingOutlook outlook;
  if (mode == "outlook") outlook.install(registry);

  t2o::gui::ReminderDialogServices services;
  services.prompter = &prompter;
  services.lister = &product;
  services.registry = &registry;
  t2o::gui::CTarnToOutlookDlg dialog(std::move(services));
  dialog.show();
  if (!dialog.ended()) {
    if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
    fill_in(dialog);
    if (mode == "outlook") {
      QTest::mouseClick(control<QPushButton>(dialog, id::kMore), Qt::LeftButton);
      control<QCheckBox>(dialog, id::kAddContact)->setChecked(true);
    }
    if (shot && !draw(dialog, shot)) return 1;
    QTest::mouseClick(control<QPushButton>(dialog, id::kCreate), Qt::LeftButton);
  }
  for (const auto& shown : prompter.shown)
    std::cout << "[" << shown.caption << "] " << shown.text << "\n";
  if (mode == "outlook") {
    std::cout << "\nOutlook received:\n";
    for (const auto& line : outlook.log()) std::cout << "  " << line << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const bool needs_shot = mode == "calendar" || mode == "outlook";
  if ((!needs_shot && mode != "no-outlook") || argc != (needs_shot ? 3 : 2)) {
    std::cerr << "usage: t2o_reminder_demo calendar SHOT | outlook SHOT | no-outlook\n";
    return 2;
  }
  QApplication app(argc, argv);
  return run(mode, needs_shot ? argv[2] : nullptr);
}
