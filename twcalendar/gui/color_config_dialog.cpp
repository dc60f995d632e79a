/*
 * Builds the colour dialog on top of CExpandingDialog, placing each control at a fixed rectangle
 * in dialog units. Controls that need an id carry it as their object name. OnInitDialog loads the
 * stored colours and scheme name and selects the matching preset with signals blocked. Only after
 * that does it connect the combo box, so later index changes go through choose_preset. Loading and
 * choosing a preset both end in paint_samples, which gives each sample button four colours from
 * sample_colors. Save, reached by its button or by Return in the combo's edit field, writes
 * colors_ and scheme_ to the store and accepts.
 */
#include "twcalendar/gui/color_config_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "dialogs/widgets/dialog_units.h"
#include "twcalendar/gui/flat_color_button.h"
#include "twcalendar/model/color_schemes.h"
#include "twcalendar/model/color_settings.h"

namespace twcal {

namespace {

constexpr char kTitle[] = "TWCalendar - Color Configuration";
constexpr char kCollapsedText[] = "Advanced  >>";
constexpr char kExpandedText[] = "Advanced  <<";

// The template, in dialog units: 230 by 255, of which the upper 109 show.
constexpr int kWidth = 230;
constexpr int kHeight = 255;
constexpr int kShortHeight = 109;

// Copies the three components straight across; the QColor is fully opaque.
QColor qt_color(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

// An id of 0 marks labels and group boxes that need no id; they get no object name. Returning the
// widget typed as W lets callers keep it or chain a call on it.
template <class W>
W* place(W* widget, int id, const QRect& where) {
  if (id != 0) widget->setObjectName(QString::number(id));
  widget->setGeometry(where);
  return widget;
}

}  // namespace

// The base class receives the template, boundary and switch ids and both switch captions. The
// fixed size is converted through DialogUnits from the same font that build_controls used to place
// the controls, so the frame matches them.
CColorConfigDlg::CColorConfigDlg(SettingsStore& store)
    : CExpandingDialog(colors_id::kTemplate, nullptr, colors_id::kBoundary, colors_id::kSwitch,
                       kCollapsedText, kExpandedText, true),
      store_(store) {
  setWindowTitle(kTitle);
  build_controls();
  build_lower_panel();
  setFixedSize(dialogs::DialogUnits(font()).size(kWidth, kHeight));
}

void CColorConfigDlg::build_controls() {
  const dialogs::DialogUnits u(font());
  // The boundary comes first so that every control of the short form lies on
  // it; it is hidden at the first collapse.
  auto* boundary =
      place(new QFrame(this), colors_id::kBoundary, u.rect(0, 0, kWidth, kShortHeight));
  boundary->setFrameShape(QFrame::Box);

  place(new QGroupBox("Appearance", this), 0, u.rect(7, 4, 150, 74));
  // Headers go after the day samples in samples_, at kSampleDays + i. Header i sits at x = 14 + 35
  // * i units, so the four are 33 wide with a 2-unit gap between them.
  for (int i = 0; i < 4; ++i) {
    auto* header = new CFlatColorButton(
        QString::fromLatin1(kSampleHeaders[i].data(), kSampleHeaders[i].size()), this);
    samples_[kSampleDays + i] =
        place(header, kFirstSampleHeader + i, u.rect(14 + 35 * i, 16, 33, 16));
  }
  // Days fill a grid four wide: day i takes column i % 4 and row i / 4. For example i = 5 (day 6)
  // lands at x 49, y 52.
  for (int i = 0; i < kSampleDays; ++i) {
    auto* day = new CFlatColorButton(QString::number(i + 1), this);
    samples_[i] =
        place(day, kFirstSampleDay + i, u.rect(14 + 35 * (i % 4), 34 + 18 * (i / 4), 33, 16));
  }

  place(new QLabel("Preset Color Settings", this), 0, u.rect(7, 82, 150, 8));
  presets_ = place(new QComboBox(this), colors_id::kPresets, u.rect(7, 92, 150, 13));
  // Editable, but NoInsert keeps typed text from ever becoming an entry, and without a completer
  // typing does not jump to a matching name.
  presets_->setEditable(true);
  presets_->setInsertPolicy(QComboBox::NoInsert);
  presets_->setCompleter(nullptr);
  // Names are added in kColorSchemes order, so a combo index is a scheme index; choose_preset
  // relies on that.
  for (const auto& scheme : kColorSchemes)
    presets_->addItem(QString::fromLatin1(scheme.name.data(), scheme.name.size()));
  // Only a choice from the list counts: Return in the edit field would
  // otherwise pick the entry whose text was typed.
  presets_->lineEdit()->installEventFilter(this);

  // As the default button, Save is also what the event filter triggers for Return.
  save_button_ = place(new QPushButton("Save", this), colors_id::kSave, u.rect(166, 8, 57, 14));
  save_button_->setDefault(true);
  auto* cancel =
      place(new QPushButton("Cancel", this), colors_id::kCancel, u.rect(166, 26, 57, 14));
  connect(save_button_, &QPushButton::clicked, this, &CColorConfigDlg::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The switch exists only under its id. Hiding it is what keeps the lower panel out of reach.
  place(new QPushButton(kCollapsedText, this), colors_id::kSwitch, u.rect(166, 91, 57, 14))->hide();
}

void CColorConfigDlg::build_lower_panel() {
  // Never reachable, and so without behaviour: the buttons do nothing.
  const dialogs::DialogUnits u(font());
  place(new QLabel("Active Color", this), 0, u.rect(100, 114, 60, 8));
  place(new QLabel("Inactive Color", this), 0, u.rect(162, 114, 60, 8));
  static constexpr const char* kRows[] = {"Title Background",       "Title Foreground",
                                          "Reminder Background",    "Current Day Background",
                                          "Default Day Background", "Foreground (text)"};
  for (int row = 0; row < 6; ++row) {
    // Rows are 20 units apart from y 126, and labels sit 3 units lower to centre on the 14-unit
    // buttons. The last row (row 5) is at y 226 and ends at 240, inside the 255-unit height.
    const int y = 126 + 20 * row;
    place(new QLabel(kRows[row], this), 0, u.rect(7, y + 3, 90, 8));
    place(new QPushButton("Configure", this), 0, u.rect(100, y, 55, 14));
    place(new QPushButton("Reset", this), 0, u.rect(162, y, 55, 14));
  }
}

bool CColorConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only Return and Enter key presses in the edit field are taken; every other event goes to the
  // base class.
  if (watched == presets_->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return in the edit field is the dialog's Return: the default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      save_button_->click();
      // Returning true keeps the combo from acting on the key. The click runs save(), which stores
      // colors_ as they are, not the typed text.
      return true;
    }
  }
  return CExpandingDialog::eventFilter(watched, event);
}

void CColorConfigDlg::OnInitDialog() {
  CExpandingDialog::OnInitDialog();
  colors_ = read_colors(store_);
  // The samples show black day text whatever is stored; Save writes it so.
  colors_.day_text_active = {0, 0, 0};
  // A missing value becomes an empty name.
  scheme_ = store_.read_string(kSchemeValue).value_or(std::string());
  {
    // Selecting the stored scheme must not count as a choice, or choose_preset would overwrite the
    // colours just read with the preset's. The connect comes afterwards for the same reason.
    const QSignalBlocker quiet(presets_);
    presets_->setCurrentIndex(match_scheme(scheme_));
  }
  connect(presets_, &QComboBox::currentIndexChanged, this, &CColorConfigDlg::choose_preset);
  paint_samples();
}

void CColorConfigDlg::choose_preset(int index) {
  // An index of -1, meaning no entry is current, or any out-of-range index leaves everything as it
  // was.
  if (index < 0 || index >= static_cast<int>(kColorSchemes.size())) return;
  scheme_ = std::string(kColorSchemes[index].name);
  // Replaces all of colors_, including the black day text forced in OnInitDialog.
  colors_ = kColorSchemes[index].colors;
  paint_samples();
}

void CColorConfigDlg::paint_samples() {
  for (int i = 0; i < static_cast<int>(samples_.size()); ++i) {
    // Maps the slot back to the id it was placed with: slots below kSampleDays are days, and the
    // rest are headers counted from kSampleDays. For example, slot kSampleDays gets
    // kFirstSampleHeader.
    const int id = i < kSampleDays ? kFirstSampleDay + i : kFirstSampleHeader + i - kSampleDays;
    const ButtonColors c = sample_colors(id, colors_);
    // The setters repaint by default, so each sample redraws at once.
    samples_[i]->set_background_inactive(qt_color(c.background_inactive));
    samples_[i]->set_text_inactive(qt_color(c.text_inactive));
    samples_[i]->set_background_active(qt_color(c.background_active));
    samples_[i]->set_text_active(qt_color(c.text_active));
  }
}

void CColorConfigDlg::save() {
  write_colors(store_, colors_, scheme_);
  accept();
}

}  // namespace twcal
