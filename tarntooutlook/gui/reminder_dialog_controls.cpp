// The reminder dialog's template: every control at its rectangle in dialog
// units, as a direct child named by its id.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "dialogs/widgets/dialog_units.h"
#include "dialogs/widgets/qt_text.h"
#include "tarntooutlook/core/intervals.h"
#include "tarntooutlook/gui/reminder_dialog.h"

namespace t2o::gui {

namespace {

// Full size of the expanded form, in dialog units; build_controls fixes the dialog at this size,
// and the test expects full_size() to equal u.size(298, 247).
constexpr int kWidth = 298;
constexpr int kHeight = 247;

// Any widget with a nonzero id is named with its decimal number, so findChild("1023") finds the
// subject edit. Labels and the contact group pass 0 and get no name. The rectangle must already be
// in pixels.
template <class W>
W* place(W* widget, int control_id, const QRect& where) {
  if (control_id != 0) widget->setObjectName(QString::number(control_id));
  widget->setGeometry(where);
  return widget;
}

// The time picker shows the locale's time, always with its seconds: the due
// moment keeps them.
QString time_with_seconds() {
  // Example: a short format of "h:mm AP" has no 's', so it becomes "h:mm:ss AP". A format that
  // already shows seconds is kept as it is. A format without "mm" comes back unchanged.
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1Char('s')))
    format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  return format;
}

}  // namespace

void CTarnToOutlookDlg::build_controls() {
  // Where the font is missing, fontconfig's substitute is what the units
  // measure.
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  // The units are measured from the font set on the line above, so setFont has to come first.
  // Otherwise every rectangle would be scaled to the default font.
  const dialogs::DialogUnits u(font());
  auto label = [&](const char* text, int x, int y, int w, int h) {
    place(new QLabel(QString::fromLatin1(text), this), 0, u.rect(x, y, w, h));
  };
  auto edit = [&](int control_id, int x, int y, int w, int h) {
    return place(new QLineEdit(this), control_id, u.rect(x, y, w, h));
  };

  // Lowest first: the frames lie under the controls they surround.
  auto* boundary = place(new QFrame(this), id::kBoundary, u.rect(1, 1, 297, 124));
  // The boundary is drawn as a plain black box. The tests see it hidden in both the short and the
  // long form.
  boundary->setFrameShape(QFrame::Box);
  boundary->setStyleSheet(QStringLiteral("color: black"));
  place(new QGroupBox(QStringLiteral("Reminder Information"), this), id::kReminderGroup,
        u.rect(7, 7, 282, 95));
  // Id 0 means this group gets no object name, so it cannot be looked up by id as the reminder
  // group can.
  place(new QGroupBox(QStringLiteral("Contact Information"), this), 0, u.rect(8, 124, 283, 120));

  label("Subject:", 16, 19, 52, 8);
  subject_ = edit(id::kSubject, 72, 17, 214, 12);

  label("Due Date/Time", 16, 36, 54, 8);
  date_ = place(new QDateEdit(this), id::kDate, u.rect(72, 34, 59, 12));
  // The date uses the locale's short date. Only the time format gets seconds added.
  date_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  date_->setCalendarPopup(true);
  time_ = place(new QTimeEdit(this), id::kTime, u.rect(134, 34, 57, 12));
  time_->setDisplayFormat(time_with_seconds());
  // Both pickers report to the same slot, so changing either one refreshes the hidden due text.
  // The tests expect, for example, "2006-12-31 23:10:05" after setting both.
  connect(date_, &QDateEdit::dateChanged, this, &CTarnToOutlookDlg::on_pickers_changed);
  connect(time_, &QTimeEdit::timeChanged, this, &CTarnToOutlookDlg::on_pickers_changed);

  label("Reminder", 195, 36, 30, 8);
  // The template's 55 units are the height with the list dropped down; the
  // closed field is one line, as high as its neighbours.
  intervals_ = place(new QComboBox(this), id::kIntervals, u.rect(227, 34, 59, 12));
  // The list is editable so a lead time can be typed, but NoInsert and the missing completer mean
  // typing never adds an entry or auto-completes one. The tests expect the count to stay 12.
  intervals_->setEditable(true);
  intervals_->setInsertPolicy(QComboBox::NoInsert);
  intervals_->setCompleter(nullptr);
  for (const Interval& interval : kIntervals) intervals_->addItem(dialogs::qt_text(interval.label));
  // The filter lets the dialog see keys typed in the interval text; the tests show Return there
  // creates the reminder.
  intervals_->lineEdit()->installEventFilter(this);
  connect(intervals_, &QComboBox::currentIndexChanged, this, [this](int position) {
    // Clearing the line edit can report position -1, which must not be passed to select().
    if (position >= 0) flow_.form().interval.select(static_cast<std::size_t>(position));
  });

  label("Notes:", 16, 55, 52, 8);
  notes_ = place(new QPlainTextEdit(this), id::kNotes, u.rect(72, 53, 214, 43));
  notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // With tab-to-focus on and the event filter installed, the tests show Return in the notes
  // creates the reminder while Ctrl+Return breaks the line.
  notes_->setTabChangesFocus(true);
  notes_->installEventFilter(this);

  due_text_ = edit(id::kDueText, 16, 102, 73, 12);
  // The due text stays hidden; it holds the due moment as "yyyy-MM-dd hh:mm:ss", kept in step with
  // the pickers.
  due_text_->hide();

  create_ = place(new QPushButton(QStringLiteral("Create Reminder"), this), id::kCreate,
                  u.rect(157, 105, 59, 14));
  more_ = place(new QPushButton(QStringLiteral("MORE"), this), id::kMore, u.rect(93, 105, 59, 14));
  // Being the default button, Create Reminder is what Return triggers in single-line edits.
  create_->setDefault(true);
  auto* cancel =
      place(new QPushButton(QStringLiteral("Cancel"), this), id::kCancel, u.rect(219, 105, 59, 14));
  connect(create_, &QPushButton::clicked, this, &CTarnToOutlookDlg::on_create_reminder);
  connect(cancel, &QPushButton::clicked, this, &CTarnToOutlookDlg::reject);

  // The checkbox is only 9 units wide, and its caption is a separate unnamed label beside it.
  add_contact_ = place(new QCheckBox(this), id::kAddContact, u.rect(71, 135, 9, 8));
  label("Add Contact Info", 84, 135, 86, 12);
  label("Name:", 16, 151, 52, 8);
  name_ = edit(id::kName, 71, 148, 214, 14);
  label("Address:", 16, 170, 52, 8);
  street_ = edit(id::kStreet, 71, 167, 214, 14);
  label("City/State/Zip:", 16, 189, 54, 8);
  city_ = edit(id::kCity, 71, 186, 128, 14);
  state_ = edit(id::kState, 206, 186, 24, 14);
  zip_ = edit(id::kZip, 237, 186, 48, 14);
  label("Phone:", 16, 208, 52, 8);
  home_phone_ = edit(id::kHomePhone, 71, 205, 100, 14);
  business_phone_ = edit(id::kBusinessPhone, 185, 205, 100, 14);
  label("E-Mail Address:", 16, 227, 54, 8);
  email_ = edit(id::kEmail, 71, 224, 214, 14);

  setFixedSize(u.size(kWidth, kHeight));
}

}  // namespace t2o::gui
