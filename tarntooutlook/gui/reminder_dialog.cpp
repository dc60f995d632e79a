/*
 * Binds the reminder dialog's widgets to ReminderFlow. Handlers copy the controls into the flow's
 * form with read_controls, call the flow, then copy the form back with write_controls. The flow
 * closes through closer_ and the Window adapter into end_with, which stops the watch timer and
 * marks the dialog ended. Initialisation runs on the first show rather than in the constructor.
 */
#include "tarntooutlook/gui/reminder_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>

#include "dialogs/widgets/qt_text.h"
#include "tarntooutlook/core/texts.h"
#include "tarntooutlook/gui/about_box.h"
#include "tarntooutlook/gui/program_icon.h"

namespace t2o::gui {

using dialogs::local_text;
using dialogs::qt_text;

// The flow's closes reach the dialog through this side of it.
class CTarnToOutlookDlg::Window final : public DialogWindow {
 public:
  explicit Window(CTarnToOutlookDlg& dialog) : dialog_(dialog) {}
  void end(DialogResult result) override { dialog_.end_with(result); }
  void hide() override { dialog_.QWidget::hide(); }

 private:
  CTarnToOutlookDlg& dialog_;
};

namespace {

Moment moment_of(const QDate& date, const QTime& time) {
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

bool is_return(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

// When Outlook cannot be used, the Outlook operations cancel through closer_, the same path the
// Cancel button takes.
CTarnToOutlookDlg::CTarnToOutlookDlg(ReminderDialogServices services)
    : CExpandingDialog(102, nullptr, id::kBoundary, id::kMore, QStringLiteral("More >>"),
                       QStringLiteral("Less <<"), true),
      services_(std::move(services)),
      icon_(program_icon()),
      window_(std::make_unique<Window>(*this)),
      closer_(*window_),
      outlook_(*services_.registry, *services_.prompter,
               [this] { closer_.close(DialogResult::kCancel); }),
      flow_(ReminderServices{services_.clock, *services_.prompter,
                             drop_file_writer(services_.drop_file), outlook_, closer_,
                             services_.request_file}) {
  setObjectName(QStringLiteral("102"));
  setWindowTitle(qt_text(kAppName));
  build_controls();
  watch_timer_ = new QTimer(this);
  watch_timer_->setInterval(kWatchPeriodMs);
  connect(watch_timer_, &QTimer::timeout, this, &CTarnToOutlookDlg::on_watch_tick);
}

CTarnToOutlookDlg::~CTarnToOutlookDlg() = default;

void CTarnToOutlookDlg::setVisible(bool visible) {
  // As a dialog is initialised before its window appears: one that ends on
  // the way (no request file, no Outlook) never shows.
  if (visible && !initialised_) OnInitDialog();
  // An ended dialog refuses to show, for instance when start closed it before its first
  // appearance.
  if (visible && ended_) return;
  CExpandingDialog::setVisible(visible);
}

void CTarnToOutlookDlg::OnInitDialog() {
  if (initialised_) return;
  initialised_ = true;
  CExpandingDialog::OnInitDialog();
  start_outcome_ = flow_.start();
  // Without a request the controls stay unfilled, because the flow has already closed the dialog.
  if (*start_outcome_ == StartOutcome::kNoRequest) return;
  more_->setVisible(flow_.more_visible());
  {
    // Signals are blocked so that filling the pickers does not run on_pickers_changed. That
    // handler would call read_controls before write_controls has filled the controls.
    const QSignalBlocker quiet_date(date_);
    const QSignalBlocker quiet_time(time_);
    const Moment& due = flow_.form().due;
    date_->setDate(QDate(due.year, due.month, due.day));
    time_->setTime(QTime(due.hour, due.minute, due.second));
  }
  write_controls();
  subject_->setFocus();
  // With Outlook absent the form is shown filled, but neither the icon nor the watch timer is set
  // up.
  if (*start_outcome_ == StartOutcome::kOutlookAbsent) return;
  setWindowIcon(icon_);
  watch_timer_->start();
}

void CTarnToOutlookDlg::end_with(DialogResult result) {
  ended_ = true;
  watch_timer_->stop();
  // kOk maps to Accepted, and every other result maps to Rejected.
  QDialog::done(result == DialogResult::kOk ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and the close button go through the flow's closer instead of QDialog's own reject, so
// they take the same path as every other ending.
void CTarnToOutlookDlg::reject() { flow_.cancel(); }

void CTarnToOutlookDlg::on_create_reminder() {
  read_controls();
  // The outcome is not needed here: on kDone the flow has already closed the dialog, and otherwise
  // the dialog stays as it was.
  flow_.create_reminder();
}

void CTarnToOutlookDlg::on_watch_tick() {
  // Without a title lister the watch does nothing, so the dialog never cancels itself this way.
  if (services_.lister) flow_.watch_tick(*services_.lister);
}

void CTarnToOutlookDlg::on_pickers_changed() {
  read_controls();
  const Moment picked = moment_of(date_->date(), time_->time());
  // combine takes the date from its first argument and the time of day from its second, so the one
  // picked moment serves as both.
  flow_.pickers_changed(picked, picked);
  write_controls();
}

void CTarnToOutlookDlg::on_system_command(int command) {
  // The low four bits are ignored, so a command that differs from kAboutCommand only in those bits
  // still opens the box.
  if ((command & ~0xF) != kAboutCommand) return;
  CAboutDlg about(this);
  about.exec();
}

void CTarnToOutlookDlg::contextMenuEvent(QContextMenuEvent* event) {
  // Linux has no window menu of the application's own: the About entry is
  // offered here instead.
  QMenu menu(this);
  QAction* about = menu.addAction(qt_text(kAboutMenuItem));
  about->setData(kAboutCommand);
  if (QAction* chosen = menu.exec(event->globalPos())) on_system_command(chosen->data().toInt());
}

bool CTarnToOutlookDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      (watched == notes_ || watched == intervals_->lineEdit())) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (is_return(key)) {
      // The notes box breaks a line only with Ctrl; Return alone, there and
      // in the list's edit field, is the dialog's Return.
      if (watched == notes_ && (key.modifiers() & Qt::ControlModifier))
        notes_->insertPlainText(QStringLiteral("\n"));
      else
        create_->click();
      // Returning true consumes the key, so neither the notes box nor the list's edit field
      // handles Return as well.
      return true;
    }
  }
  return CExpandingDialog::eventFilter(watched, event);
}

void CTarnToOutlookDlg::read_controls() {
  ReminderForm& form = flow_.form();
  // What the user left as it was keeps its bytes.
  form.subject = local_text(subject_->text(), form.subject);
  form.notes = local_text(notes_->toPlainText(), form.notes);
  form.add_contact = add_contact_->isChecked();
  // Text that names no entry leaves the last chosen one in force.
  form.interval.typed(local_text(intervals_->currentText()));
  for (const auto& [edit, field] : client_fields())
    form.client.*field = local_text(edit->text(), form.client.*field);
}

void CTarnToOutlookDlg::write_controls() {
  const ReminderForm& form = flow_.form();
  subject_->setText(qt_text(form.subject));
  notes_->setPlainText(qt_text(form.notes));
  add_contact_->setChecked(form.add_contact);
  intervals_->setCurrentIndex(static_cast<int>(form.interval.position()));
  due_text_->setText(qt_text(form.due_text));
  for (const auto& [edit, field] : client_fields()) edit->setText(qt_text(form.client.*field));
}

// Pairs each client line edit with the ClientContact member it shows, so read_controls and
// write_controls share one mapping.
std::array<CTarnToOutlookDlg::ClientField, 8> CTarnToOutlookDlg::client_fields() const {
  return {{{name_, &ClientContact::name},
           {street_, &ClientContact::street},
           {city_, &ClientContact::city},
           {state_, &ClientContact::state},
           {zip_, &ClientContact::zip},
           {email_, &ClientContact::email},
           {home_phone_, &ClientContact::home_phone},
           {business_phone_, &ClientContact::business_phone}}};
}

}  // namespace t2o::gui
