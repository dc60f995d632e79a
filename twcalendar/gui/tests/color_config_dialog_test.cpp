/*
 * Exercises CColorConfigDlg over an IniSettingsStore that writes to a scratch user INI file,
 * reading results back either through the dialog's widgets or straight from that file with
 * QSettings. Controls are found by object names made from their numeric ids. expect_samples
 * compares each painted sample button with what sample_colors derives from a CalendarColors.
 * ColorDialogTest drives the dialog on its own. ConfigureTest opens the real main window and
 * replaces run_color_dialog, so pressing Configure runs a modal colour dialog scripted by a lambda
 * and the grid can be checked afterwards.
 */
#include "twcalendar/gui/color_config_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <memory>

#include "dialogs/widgets/dialog_units.h"
#include "twcalendar/gui/flat_color_button.h"
#include "twcalendar/gui/qt_text.h"
#include "twcalendar/gui/tests/dialog_fixture.h"
#include "twcalendar/model/color_schemes.h"
#include "twcalendar/model/color_settings.h"
#include "twcalendar/settings/ini_settings_store.h"
#include "twcalendar/settings/tests/settings_env.h"

namespace twcal {
namespace {

// Converts the model's Rgb into a QColor so it can be compared with the colours the buttons
// report.
QColor qt(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

// The colour dialog over the INI store in scratch configuration directories.
class ColorDialogTest : public testing::Test {
 protected:
  void open() {
    // Each call replaces any dialog left by an earlier loop pass, so a test can reopen the dialog
    // on whatever the file now holds.
    dialog_ = std::make_unique<CColorConfigDlg>(store_);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }
  template <class W>
  W* control(int id) const {
    return dialog_->findChild<W*>(QString::number(id));
  }
  QComboBox* presets() const { return control<QComboBox>(colors_id::kPresets); }
  void click(int id) const { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }
  void store_user(std::string_view entries) {
    // Overwrites the whole user file with a single [Colors] section; entries must be
    // newline-terminated key=value lines.
    config_.write_user("[Colors]\n" + std::string(entries));
  }
  QString stored(const char* name) const {
    // Opens a fresh QSettings on each call so the values come from disk, not from the store's own
    // view.
    QSettings file(QString::fromStdString(config_.user_file().string()), QSettings::IniFormat);
    return file.value(QString("Colors/") + name).toString();
  }
  // The samples as painted against what the colours say for each.
  void expect_samples(const CalendarColors& colors) const {
    // Covers the eight day samples and the four header samples that the dialog paints.
    for (int id : {kFirstSampleDay, kFirstSampleDay + 1, kFirstSampleDay + 2, kFirstSampleDay + 3,
                   kFirstSampleDay + 4, kFirstSampleDay + 5, kFirstSampleDay + 6,
                   kFirstSampleDay + 7, kFirstSampleHeader, kFirstSampleHeader + 1,
                   kFirstSampleHeader + 2, kFirstSampleHeader + 3}) {
      const auto* b = control<CFlatColorButton>(id);
      ASSERT_NE(b, nullptr) << id;
      const ButtonColors want = sample_colors(id, colors);
      EXPECT_EQ(b->background_inactive(), qt(want.background_inactive)) << id;
      EXPECT_EQ(b->text_inactive(), qt(want.text_inactive)) << id;
      EXPECT_EQ(b->background_active(), qt(want.background_active)) << id;
      EXPECT_EQ(b->text_active(), qt(want.text_active)) << id;
    }
  }

  settingstest::ScratchConfig config_;
  IniSettingsStore store_ = IniSettingsStore::for_user();
  std::unique_ptr<CColorConfigDlg> dialog_;
};

TEST_F(ColorDialogTest, NothingStoredShowsSchemeOneAndSaveWritesAll31) {
  open();
  EXPECT_EQ(dialog_->windowTitle(), "TWCalendar - Color Configuration");
  EXPECT_EQ(presets()->currentIndex(), 0);
  EXPECT_EQ(presets()->currentText(), "Color Scheme 1");
  ASSERT_EQ(presets()->count(), 6);
  EXPECT_EQ(presets()->itemText(5), "Color Scheme 6");
  const std::pair<int, const char*> captions[] = {
      {kFirstSampleHeader, "SUN"},      {kFirstSampleHeader + 1, "MON"},
      {kFirstSampleHeader + 2, "TUES"}, {kFirstSampleHeader + 3, "WED"},
      {kFirstSampleDay, "1"},           {kFirstSampleDay + 3, "4"},
      {kFirstSampleDay + 7, "8"},       {colors_id::kSave, "Save"},
      {colors_id::kCancel, "Cancel"}};
  for (const auto& [id, caption] : captions)
    EXPECT_EQ(control<QAbstractButton>(id)->text(), caption) << id;
  EXPECT_TRUE(control<QPushButton>(colors_id::kSave)->isDefault());
  expect_samples(CalendarColors{});

  click(colors_id::kSave);
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog_->isVisible());
  QSettings file(QString::fromStdString(config_.user_file().string()), QSettings::IniFormat);
  file.beginGroup("Colors");
  // Expected to count the colorScheme key together with the three component keys checked for each
  // colour setting below, so any extra or missing key changes the count.
  EXPECT_EQ(file.childKeys().size(), 31);
  const CalendarColors defaults;
  for (const auto& setting : kColorSettings) {
    const auto names = component_names(setting.stem);
    // Each setting's field is a pointer to a CalendarColors member, so this picks the default Rgb
    // that the three keys must hold.
    const Rgb& c = defaults.*setting.field;
    EXPECT_EQ(file.value(QString::fromStdString(names[0])).toString(), QString::number(c.red));
    EXPECT_EQ(file.value(QString::fromStdString(names[1])).toString(), QString::number(c.green));
    EXPECT_EQ(file.value(QString::fromStdString(names[2])).toString(), QString::number(c.blue));
  }
  EXPECT_TRUE(file.contains("colorScheme"));
  // With nothing stored, the key is written with an empty value even though the list shows Color
  // Scheme 1.
  EXPECT_EQ(file.value("colorScheme").toString(), "");
}

TEST_F(ColorDialogTest, StoredSchemeNamesAndWhatSaveWritesBack) {
  // The cases expect a case-insensitive match on a full scheme name to pick that entry: "COLOR
  // SCHEME 6" picks index 5. A partial name ("Color") or an unknown one falls back to index 0. In
  // every case Save writes the stored name back exactly as read.
  const std::pair<const char*, int> cases[] = {
      {"color scheme 3", 2}, {"Color", 0}, {"My colours", 0}, {"COLOR SCHEME 6", 5}};
  for (const auto& [name, index] : cases) {
    store_user("colorScheme=" + std::string(name) + "\n");
    open();
    EXPECT_EQ(presets()->currentIndex(), index) << name;
    expect_samples(CalendarColors{});  // the stored colours, not the entry's
    click(colors_id::kSave);
    EXPECT_EQ(stored("colorScheme"), name);
  }
}

TEST_F(ColorDialogTest, DayTextActiveIsBlackInTheDialog) {
  store_user(
      "colorDefaultActiveFGRed=255\ncolorDefaultActiveFGGreen=0\n"
      "colorDefaultActiveFGBlue=0\ncolorReminderInactiveBGRed=1\n"
      "colorReminderInactiveBGGreen=2\ncolorReminderInactiveBGBlue=3\n");
  open();
  // Only the reminder background differs from the defaults. The stored red active day text is not
  // expected in the samples.
  CalendarColors shown;
  shown.event_day_inactive = {1, 2, 3};
  expect_samples(shown);
  EXPECT_EQ(control<CFlatColorButton>(kFirstSampleDay + 2)->text_active(), QColor(0, 0, 0));
  click(colors_id::kSave);
  // Save is expected to write black (0) over the stored red.
  EXPECT_EQ(stored("colorDefaultActiveFGRed"), "0");
  EXPECT_EQ(stored("colorReminderInactiveBGGreen"), "2");
}

TEST_F(ColorDialogTest, EachPresetRepaintsTheSamples) {
  open();
  // Every index differs from the one before it, starting from the initial 0, so each call is a
  // real change that has to repaint.
  for (int i : {3, 0, 5, 1, 4, 2}) {
    presets()->setCurrentIndex(i);
    EXPECT_EQ(dialog_->scheme_name(), kColorSchemes[i].name);
    EXPECT_EQ(dialog_->colors(), kColorSchemes[i].colors);
    expect_samples(kColorSchemes[i].colors);
  }
  // Chosen from the open list, as a user does.
  presets()->showPopup();
  // The loop leaves index 2 selected, so one step up reaches index 1, Color Scheme 2.
  QTest::keyClick(presets()->view(), Qt::Key_Up);
  QTest::keyClick(presets()->view(), Qt::Key_Return);
  EXPECT_EQ(dialog_->scheme_name(), "Color Scheme 2");
  expect_samples(kColorSchemes[1].colors);
}

TEST_F(ColorDialogTest, TypedTextChangesNothing) {
  store_user("colorScheme=Color Scheme 2\n");
  open();
  QLineEdit* edit = presets()->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, "Color Scheme 4");
  // Typing into the editable combo is expected to add no entry and move no selection.
  EXPECT_EQ(presets()->count(), 6);
  EXPECT_EQ(presets()->currentIndex(), 1);
  EXPECT_EQ(dialog_->scheme_name(), "Color Scheme 2");
  expect_samples(CalendarColors{});
  // Return there is the dialog's Return: Save, of what was shown before.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(presets()->count(), 6);
  EXPECT_EQ(stored("colorScheme"), "Color Scheme 2");
  // The saved blue is the one from the default colours the dialog showed, not from any scheme
  // entry.
  EXPECT_EQ(stored("colorReminderInactiveBGBlue"), "121");
}

TEST_F(ColorDialogTest, EveryWayOutButSaveLeavesTheFile) {
  store_user("colorScheme=Color Scheme 2\ncolorTitleBGRed=7\n");
  const std::string before = testsupport::read_text(config_.user_file());
  // The three exits are the Cancel button, the Escape key and close(). Each one runs after scheme
  // 4 has been picked, so a closing path that saved anything would change the file.
  const std::function<void(CColorConfigDlg&)> ways[] = {
      [](CColorConfigDlg& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(id_name(colors_id::kCancel)), Qt::LeftButton);
      },
      [](CColorConfigDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](CColorConfigDlg& d) { d.close(); },
  };
  for (const auto& way : ways) {
    open();
    presets()->setCurrentIndex(3);
    way(*dialog_);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    // The file is compared as text with its contents before the dialog opened.
    EXPECT_EQ(testsupport::read_text(config_.user_file()), before);
  }
}

TEST_F(ColorDialogTest, OpensAndStaysInItsShortForm) {
  open();
  const dialogs::DialogUnits units(dialog_->font());
  EXPECT_FALSE(dialog_->expanded());
  // The short and full sizes are given in dialog units of the dialog's own font, so the test does
  // not depend on the font's pixel size.
  EXPECT_EQ(dialog_->size(), units.size(230, 109));
  EXPECT_EQ(dialog_->full_size(), units.size(230, 255));
  EXPECT_FALSE(control<QWidget>(colors_id::kBoundary)->isVisible());
  auto* advanced = control<QPushButton>(colors_id::kSwitch);
  EXPECT_FALSE(advanced->isVisible());
  EXPECT_EQ(advanced->text(), "Advanced  >>");
  const QRect shown = dialog_->rect();
  int below = 0;
  // Only direct children are checked. Whatever lies outside the visible rectangle is expected to
  // be disabled so it cannot take keyboard focus.
  for (QWidget* child : dialog_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->geometry().intersects(shown)) {
      EXPECT_TRUE(child->isEnabled()) << child->objectName().toStdString();
    } else {
      EXPECT_FALSE(child->isEnabled()) << child->objectName().toStdString();
      ++below;
    }
  }
  EXPECT_EQ(below, 2 + 6 * 3);  // two headings and six rows of label, Configure, Reset
  // Keys and clicks on the upper part leave it short.
  QTest::keyClick(dialog_.get(), Qt::Key_Tab);
  presets()->setCurrentIndex(2);
  EXPECT_FALSE(dialog_->expanded());
  EXPECT_EQ(dialog_->size(), units.size(230, 109));
}

// The main window with the real dialog behind "&Configure".
class ConfigureTest : public guitest::DialogTest {
 protected:
  // Starts from the fixture's services but replaces the colour source with one that reads the same
  // INI store, so whatever the dialog saves reaches the grid.
  twcal::CalendarServices wired(std::function<void(CColorConfigDlg&)> act) {
    auto s = services();
    s.colors = &colors_from_store_;
    // act is captured by value because this lambda outlives the call to wired.
    s.run_color_dialog = [this, act] {
      CColorConfigDlg dialog(store_);
      // The zero-delay timer fires inside exec()'s event loop, so act runs on the shown modal
      // dialog. Capturing the dialog by reference holds because exec() blocks until the dialog
      // closes.
      QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
      dialog.exec();
    };
    return s;
  }

  settingstest::ScratchConfig config_;
  IniSettingsStore store_ = IniSettingsStore::for_user();
  // Members are built in declaration order: the scratch config first, then the store on it, then
  // the colour source that reads the store.
  SettingsColors colors_from_store_{store_};
};

TEST_F(ConfigureTest, SchemeFourSavedRepaintsTheGridAtOnce) {
  write_year(2006, {storetest::event("200612200900", "Payroll", 0)});
  open_dialog(wired([](CColorConfigDlg& d) {
    d.findChild<QComboBox*>(id_name(colors_id::kPresets))->setCurrentIndex(3);
    QTest::mouseClick(d.findChild<QPushButton*>(id_name(colors_id::kSave)), Qt::LeftButton);
  }));
  // Cell index 0 is the first cell of the grid, so the 20th day lands at index 24.
  const int event_cell = 5 + 20 - 1;  // December 2006 starts on a Friday
  // Before Configure, the event cell shows the default event background.
  EXPECT_EQ(cell(event_cell)->background_inactive(), QColor(255, 255, 121));
  click(main_id::kConfigure);
  EXPECT_EQ(cell(event_cell)->background_inactive(), QColor(240, 131, 66));
  QApplication::processEvents();
  // Grabbing the whole window checks the pixels actually painted, not only the colour the cell
  // reports.
  const QImage picture = dialog_->grab().toImage();
  const QPoint inside = cell(event_cell)->geometry().topLeft() + QPoint(3, 3);
  EXPECT_EQ(picture.pixelColor(inside), QColor(240, 131, 66));
  EXPECT_EQ(store_.read_string("colorScheme"), "Color Scheme 4");
}

TEST_F(ConfigureTest, StoredDayTextShowsOnTheGridButCancelKeepsIt) {
  config_.write_user(
      "[Colors]\ncolorDefaultActiveFGRed=255\ncolorDefaultActiveFGGreen=0\n"
      "colorDefaultActiveFGBlue=0\n");
  open_dialog(wired([](CColorConfigDlg& d) {
    // Inside the dialog the day sample's active text is expected to be black, even though red is
    // stored.
    EXPECT_EQ(d.findChild<CFlatColorButton*>(id_name(kFirstSampleDay + 1))->text_active(),
              QColor(0, 0, 0));
    d.reject();
  }));
  const int cell_of_the_10th = 5 + 10 - 1;
  // The main grid, by contrast, uses the stored red for active day text.
  EXPECT_EQ(cell(cell_of_the_10th)->text_active(), QColor(255, 0, 0));
  // Hovered, the cell's number is drawn in red: find a red pixel in it.
  QTest::mouseMove(cell(cell_of_the_10th));
  QApplication::processEvents();
  ASSERT_TRUE(cell(cell_of_the_10th)->hovering());
  const QImage picture = cell(cell_of_the_10th)->grab().toImage();
  bool red = false;
  // The scan stops at the first reddish pixel; the loose thresholds allow for antialiased edges of
  // the digits.
  for (int y = 0; y < picture.height() && !red; ++y)
    for (int x = 0; x < picture.width() && !red; ++x) {
      const QColor c = picture.pixelColor(x, y);
      red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  EXPECT_TRUE(red);
  click(main_id::kConfigure);
  // The dialog was rejected, so the grid keeps the stored red.
  EXPECT_EQ(cell(cell_of_the_10th)->text_active(), QColor(255, 0, 0));
}

}  // namespace
}  // namespace twcal
