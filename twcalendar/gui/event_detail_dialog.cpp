/*
 * Shows one event record as a form and leaves every rule to CEventDetail. The constructor builds
 * the controls, then fill copies detail_.fields() into them with the start pickers' signals
 * blocked. Later edits to the start date or time ask detail_ for a linked end, which is written
 * into the end pickers. Save gathers start, end, subject, notes and the reminder row into an Input
 * and lets detail_ check it against the clock. It either shows the message and stays open, or
 * keeps the result and accepts. Delete asks first, then keeps detail_.remove().
 */
#include "twcalendar/gui/event_detail_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "twcalendar/gui/qt_text.h"
#include "twcalendar/store/lead_times.h"

namespace twcal {
namespace {

// The nominal 262 by 215 dialog units at the usual 8-point font.
constexpr int kNominalWidth = 393;
constexpr int kNominalHeight = 350;

// DateTime holds no seconds, so qt_time gives 0 seconds and date_time drops them. A value
// therefore round-trips exactly to the minute.
QDate qt_date(const DateTime& t) { return QDate(t.year, t.month, t.day); }
QTime qt_time(const DateTime& t) { return QTime(t.hour, t.minute); }
DateTime date_time(const QDate& date, const QTime& time) {
  return {date.year(), date.month(), date.day(), time.hour(), time.minute()};
}

template <class W>
W* with_id(W* widget, int id) {
  widget->setObjectName(id_name(id));
  return widget;
}

}  // namespace

// detail_ is built from clock_(), which works because clock_ is declared, and so initialised,
// before detail_ in the class. The title set here is replaced by the event's caption at the first
// show.
CEventDetailDlg::CEventDetailDlg(const std::string& record, bool existing, bool reminder_mode,
                                 Clock clock, dialogs::Messages& messages, QWidget* parent)
    : QDialog(parent),
      clock_(std::move(clock)),
      messages_(messages),
      detail_(record, existing, reminder_mode, clock_()) {
  setObjectName(QStringLiteral("134"));
  setWindowTitle(qt_text(kDetailTitle));
  // Only an initial size; the layouts let the user resize the dialog.
  resize(kNominalWidth, kNominalHeight);
  build_controls();
  fill();
}

void CEventDetailDlg::build_controls() {
  subject_ = with_id(new QLineEdit(this), detail_id::kSubject);
  kind_ = with_id(new QLineEdit(this), detail_id::kKind);
  // Type stays filled by fill() but is never shown or editable, and neither is its label.
  kind_->setEnabled(false);
  kind_->hide();
  auto* kind_label = new QLabel(QStringLiteral("   Type:"), this);
  kind_label->hide();

  // The date pickers use the system locale's short date format.
  const QString short_date = QLocale().dateFormat(QLocale::ShortFormat);
  auto date_picker = [&](int id) {
    auto* picker = with_id(new QDateEdit(this), id);
    picker->setDisplayFormat(short_date);
    picker->setCalendarPopup(true);
    // Limits both date pickers to the years from kFirstStampYear to kLastStampYear.
    picker->setMinimumDate(QDate(kFirstStampYear, 1, 1));
    picker->setMaximumDate(QDate(kLastStampYear, 12, 31));
    return picker;
  };
  auto time_picker = [&](int id) {
    auto* picker = with_id(new QTimeEdit(this), id);
    picker->setDisplayFormat(QStringLiteral("h:mm AP"));  // to the minute
    return picker;
  };
  start_date_ = date_picker(detail_id::kStartDate);
  start_time_ = time_picker(detail_id::kStartTime);
  end_date_ = date_picker(detail_id::kEndDate);
  end_time_ = time_picker(detail_id::kEndTime);

  reminder_ = with_id(new QComboBox(this), detail_id::kReminder);
  reminder_->setEditable(true);
  // Typed text never becomes an entry. Entries follow kLeadTimes order, so a combo row is a
  // lead-time row, as fill and on_save assume.
  reminder_->setInsertPolicy(QComboBox::NoInsert);
  for (const LeadTime& lead : kLeadTimes) reminder_->addItem(qt_text(lead.label));

  notes_ = with_id(new QPlainTextEdit(this), detail_id::kNotes);
  // Tab moves focus out of the notes instead of inserting a tab character.
  notes_->setTabChangesFocus(true);
  opened_record_ = with_id(new QLineEdit(this), detail_id::kRecord);
  // Hidden, it only carries the record text the dialog was opened on.
  opened_record_->hide();

  save_ = with_id(new QPushButton(this), detail_id::kSave);
  save_->setDefault(true);
  cancel_ = with_id(new QPushButton(this), detail_id::kCancel);
  delete_ = with_id(new QPushButton(qt_text(kDeleteCaption), this), detail_id::kDelete);
  // A button must not take Enter from the notes box; only the default
  // button answers Enter elsewhere.
  for (auto* button : {save_, cancel_, delete_}) button->setAutoDefault(false);
  // Set again after the loop, so save_ ends up as the default button.
  save_->setDefault(true);

  // Only the start pickers are watched, so editing the end changes nothing else. activated fires
  // on a choice made by the user, which marks the reminder as picked in detail_.
  connect(start_date_, &QDateEdit::dateChanged, this, &CEventDetailDlg::on_start_date);
  connect(start_time_, &QTimeEdit::timeChanged, this, &CEventDetailDlg::on_start_time);
  connect(reminder_, &QComboBox::activated, this, [this] { detail_.reminder_picked(); });
  connect(save_, &QPushButton::clicked, this, &CEventDetailDlg::on_save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, &CEventDetailDlg::on_delete);

  // Column 0 holds the labels and columns 1 and 2 hold the fields.
  auto* fields = new QGridLayout;
  int row = 0;
  fields->addWidget(new QLabel(QStringLiteral("   SUBJECT"), this), row, 0);
  fields->addWidget(subject_, row++, 1, 1, 2);
  fields->addWidget(kind_label, row, 0);
  fields->addWidget(kind_, row++, 1, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("Start Time:"), this), row, 0);
  fields->addWidget(start_date_, row, 1);
  fields->addWidget(start_time_, row++, 2);
  fields->addWidget(new QLabel(QStringLiteral("End Time:"), this), row, 0);
  fields->addWidget(end_date_, row, 1);
  fields->addWidget(end_time_, row++, 2);
  fields->addWidget(new QLabel(QStringLiteral("Reminder:"), this), row, 0);
  fields->addWidget(reminder_, row++, 1, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("Notes:"), this), row, 0, Qt::AlignTop);
  fields->addWidget(notes_, row++, 1, 1, 2);
  // row - 1 is the notes row, the last one incremented, so the notes box takes all the extra
  // height.
  fields->setRowStretch(row - 1, 1);
  fields->addWidget(opened_record_, row, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  buttons->addWidget(delete_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

void CEventDetailDlg::fill() {
  // Filling is not the user changing the start.
  const QSignalBlocker block_date(start_date_);
  const QSignalBlocker block_time(start_time_);
  const DetailFields& f = detail_.fields();
  subject_->setText(qt_text(f.subject));
  kind_->setText(qt_text(f.kind));
  start_date_->setDate(qt_date(f.start));
  start_time_->setTime(qt_time(f.start));
  end_date_->setDate(qt_date(f.end));
  end_time_->setTime(qt_time(f.end));
  // With no stored lead row, index -1 leaves the reminder list without a selection.
  reminder_->setCurrentIndex(f.lead_row ? static_cast<int>(*f.lead_row) : -1);
  notes_->setPlainText(qt_text(f.notes));
  opened_record_->setText(qt_text(detail_.record()));
  // Whether Delete is enabled, and the Save and Cancel captions, all come from detail_, so they
  // differ between the Add, Edit and reminder uses.
  delete_->setEnabled(detail_.delete_enabled());
  save_->setText(qt_text(detail_.save_caption()));
  cancel_->setText(qt_text(detail_.cancel_caption()));
}

void CEventDetailDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs once: later shows, for example when find_open raises the dialog again, keep the caption
  // and do not alert again.
  if (captioned_) return;
  captioned_ = true;
  // find_open matches open dialogs against this caption.
  setWindowTitle(qt_text(detail_.caption()));
  raise();
  activateWindow();
  // Where the window manager will not raise a pop-up over other programs,
  // it at least asks for attention.
  if (detail_.reminder_mode()) QApplication::alert(this);
}

DateTime CEventDetailDlg::start() const {
  return date_time(start_date_->date(), start_time_->time());
}
DateTime CEventDetailDlg::end() const { return date_time(end_date_->date(), end_time_->time()); }

void CEventDetailDlg::on_start_date() {
  // detail_ decides the new end date from the new start and the current end. The end time is left
  // as it is, and setting the end fires nothing, because the end pickers are not connected.
  const DateTime linked = detail_.start_date_changed(start(), end());
  end_date_->setDate(qt_date(linked));
}

void CEventDetailDlg::on_start_time() {
  const DateTime linked = detail_.start_time_changed(start(), end());
  end_time_->setTime(qt_time(linked));
}

void CEventDetailDlg::on_save() {
  const DetailFields& shown = detail_.fields();
  // The reminder slot starts empty and is filled just below.
  CEventDetail::Input input{start(), end(), record_text(subject_->text(), shown.subject),
                            std::nullopt, record_text(notes_->toPlainText(), shown.notes)};
  // Text typed into the list's edit field counts when it names an entry;
  // anything else keeps the stored lead time.
  input.lead_row = lead_row_of_text(record_text(reminder_->currentText()));
  // A typed name that differs from the stored row is treated like a pick from the list, and the
  // list is moved to that row.
  if (input.lead_row && input.lead_row != detail_.fields().lead_row) {
    detail_.reminder_picked();
    reminder_->setCurrentIndex(static_cast<int>(*input.lead_row));
  }
  DetailOutcome outcome = detail_.save(input, clock_());
  // On a failed check the message is shown and the dialog stays open with result_ unchanged.
  if (!outcome.result) {
    messages_.tell(outcome.message);
    return;
  }
  result_ = std::move(outcome.result);
  accept();
}

void CEventDetailDlg::on_delete() {
  // A declined confirmation leaves the dialog open and result_ unset.
  if (!messages_.confirm(kConfirmEventDelete)) return;
  result_ = detail_.remove();
  accept();
}

}  // namespace twcal
