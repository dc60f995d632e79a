// The Qt dialog plug-in offscreen, loaded as the layer loads it and driven
// through its widgets while each dialog runs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/dialogs/qt_plugin_api.h"
#include "platform/win/twwin.h"

namespace {

// Loads the built plug-in once per process, as the layer does, and caches the table. A failed
// dlopen or dlsym caches null, and the first test reports it with dlerror.
const twwin_qt_dialogs_table* plugin() {
  static const twwin_qt_dialogs_table* table = [] {
    void* handle = dlopen(TW_LIB_DIR "/libtwwin_qt.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return static_cast<const twwin_qt_dialogs_table*>(nullptr);
    auto get = reinterpret_cast<twwin_qt_dialogs_fn>(dlsym(handle, TWWIN_QT_DIALOGS_SYMBOL));
    return get != nullptr ? get() : nullptr;
  }();
  return table;
}

// Runs `act` on the modal dialog once it is up.
void when_shown(std::function<void(QWidget*)> act) {
  // Polling is needed because each dialog runs exec, which blocks the test until the dialog
  // closes. The timer fires inside that nested event loop.
  auto* timer = new QTimer(qApp);  // gone with the application at the latest
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // Ticks before the dialog is up find no modal widget and wait for the next 10 ms tick.
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    // The timer is stopped before act runs, so act is called once per dialog.
    timer->stop();
    timer->deleteLater();
    act(dialog);
    // A dialog the test failed to close is cancelled rather than left hanging.
    QTimer::singleShot(5000, dialog, [dialog] {
      if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    });
  });
  timer->start(10);
}

TEST(QtDialogs, PrintPicksPrinterAndLandscape) {
  ASSERT_NE(plugin(), nullptr) << dlerror();
  const twwin_qt_printer printers[] = {{"Laser1", "Ready", "first floor", "Room 101", 0},
                                       {"Laser2", "Paused", "", "Room 102", 1}};
  // The same request is reused below, so the cancelled second run starts from the first run's
  // results.
  twwin_qt_print request{"Print Setup", printers, 2, 1, 0};
  QString title;
  QStringList row;
  when_shown([&](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* list = dialog->findChild<QTreeWidget*>("printers");
    QTreeWidgetItem* first = list->topLevelItem(0);
    for (int c = 0; c < 4; ++c) row << first->text(c);
    // Clicking the first row makes it current, and print_dialog reports that as the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
    QTest::mouseClick(dialog->findChild<QRadioButton*>("landscape"), Qt::LeftButton);
    dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(plugin()->print(&request), 1);
  EXPECT_EQ(title, "Print Setup");
  EXPECT_EQ(row, (QStringList{"Laser1", "Ready", "first floor", "Room 101"}));
  EXPECT_EQ(request.selected, 0);
  EXPECT_EQ(request.landscape, 1);

  // Cancel must return 0 whatever the request holds.
  when_shown([](QWidget* dialog) {
    dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(plugin()->print(&request), 0);
}

struct FileRun {
  int accepted = 0;
  std::vector<std::string> paths;
  QString title;
  QStringList filters;
  QString selected_filter;
};

// request is taken by value, so each run fills in its own callback and context.
FileRun run_file(twwin_qt_file request, const QString& typed) {
  FileRun run;
  // A captureless lambda converts to the plain function pointer the C table expects; the vector
  // travels through context.
  request.add_path = [](void* context, const char* path) {
    static_cast<std::vector<std::string>*>(context)->push_back(path);
  };
  request.context = &run.paths;
  // Capturing run by reference is sound here because plugin()->file does not return until the
  // dialog has closed.
  when_shown([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    run.title = dialog->windowTitle();
    run.filters = dialog->nameFilters();
    run.selected_filter = dialog->selectedNameFilter();
    // Set, not typed key by key: the completer's popup would take the Return.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  run.accepted = plugin()->file(&request);
  return run;
}

TEST(QtDialogs, SaveTypesANameAndGetsTheDefaultExtension) {
  ASSERT_NE(plugin(), nullptr);
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const char* filters[] = {"Text", "*.txt;*.asc", "All", "*"};
  // Save with filter index 1, default extension txt and initial_dir set. Typing "out" must give
  // folder/out.txt, and the selected filter shows that the index is zero-based.
  const FileRun run = run_file(
      {1, "Save the return", filters, 4, 1, 0, "txt", "", folder.c_str(), nullptr, nullptr}, "out");
  EXPECT_EQ(run.accepted, 1);
  EXPECT_EQ(run.title, "Save the return");
  EXPECT_EQ(run.filters, (QStringList{"Text (*.txt *.asc)", "All (*)"}));
  EXPECT_EQ(run.selected_filter, "All (*)");
  EXPECT_EQ(run.paths, std::vector<std::string>{folder + "/out.txt"});
}

TEST(QtDialogs, OpenSeveralExistingFiles) {
  ASSERT_NE(plugin(), nullptr);
  QTemporaryDir dir;
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const std::string initial = dir.filePath("a.txt").toStdString();
  // Both kAllowMultiSelect and kFileMustExist are set, so existing files are taken. initial_file
  // carries its folder, and that folder is where the dialog opens.
  const FileRun run = run_file(
      {0, "Open", nullptr, 0, 0, 0x200 | 0x1000, "", initial.c_str(), "", nullptr, nullptr},
      "\"a.txt\" \"b.txt\"");
  EXPECT_EQ(run.accepted, 1);
  const std::string folder = dir.path().toStdString();
  EXPECT_EQ(run.paths, (std::vector<std::string>{folder + "/a.txt", folder + "/b.txt"}));
}

TEST(QtDialogs, ColorPicksAColourAndKeepsCustomColours) {
  ASSERT_NE(plugin(), nullptr);
  twwin_qt_color request{};
  // Red sits in the low byte, so the dialog must open on pure red. custom[5] checks the byte order
  // used for custom colours.
  request.rgb = 0x0000FF;
  request.custom[5] = 0x123456;
  QColor initial;
  QColor custom5;
  when_shown([&](QWidget* widget) {
    auto* dialog = qobject_cast<QColorDialog*>(widget);
    initial = dialog->currentColor();
    custom5 = QColorDialog::customColor(5);
    // (255, 128, 0) must come back as 0x0080FF in request.rgb and, through the Custom button, in
    // custom[0].
    dialog->setCurrentColor(QColor(255, 128, 0));
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text().contains("Custom")) button->click();  // into the first custom slot
    }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(plugin()->color(&request), 1);
  EXPECT_EQ(initial, QColor(255, 0, 0));
  EXPECT_EQ(custom5, QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(request.rgb, 0x0080FFu);
  EXPECT_EQ(request.custom[0], 0x0080FFu);
  // A slot the dialog never touched round-trips unchanged.
  EXPECT_EQ(request.custom[5], 0x123456u);
}

// The layer finds the plug-in beside itself when a display is there and no
// answers are set.
TEST(QtDialogs, LayerLoadsThePluginWithADisplay) {
  qputenv("DISPLAY", ":99");  // the platform stays offscreen
  qunsetenv("TW_DIALOG_ANSWERS");
  twwin::clear_dialog_log();
  ASSERT_EQ(twwin::dialog_provider(), twwin::DialogProvider::kQt);
  twwin::COLORREF custom[16] = {};
  twwin::CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  when_shown([](QWidget* widget) {
    auto* dialog = qobject_cast<QColorDialog*>(widget);
    dialog->setCurrentColor(QColor(1, 2, 3));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // This goes through the layer's ChooseColorA rather than the table, so provider choice, loading
  // and packing are all exercised.
  EXPECT_EQ(twwin::ChooseColorA(&cc), 1);
  // QColor(1, 2, 3) packs with red low, giving 0x030201.
  EXPECT_EQ(cc.rgbResult, 0x030201u);
  ASSERT_EQ(twwin::dialog_log().size(), 1u);
  EXPECT_EQ(twwin::dialog_log()[0].provider, "qt");
  // DISPLAY is removed so that later tests do not inherit it.
  qunsetenv("DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing needs no GUI, so it returns before any QApplication is made.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Offscreen is used unless the caller chose a platform. The application made here is the one
  // ensure_application and available find inside the plug-in.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
