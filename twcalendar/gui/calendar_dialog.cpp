/*
 * Builds the main calendar window and connects its controls to a CCalendarView, which holds the
 * behaviour. After a change the view calls its painted hook, and draw_view copies the selection,
 * the grid cells and the day's rows into the widgets. The constructor builds the controls and then
 * runs initialise, which loads the selected year, imports the drop file and starts three timers.
 * Each user action goes through act, so that trouble with the year files is reported through
 * check_saved. Exit, the close box, done and the destructor all end in shut_down, which runs once:
 * it stops the timers and saves the year under the store lock.
 */
#include "twcalendar/gui/calendar_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "twcalendar/gui/about_box.h"
#include "twcalendar/gui/flat_color_button.h"
#include "twcalendar/gui/help_opener.h"
#include "twcalendar/gui/program_icon.h"
#include "twcalendar/gui/qt_text.h"
#include "twcalendar/gui/system_tray.h"
#include "twcalendar/model/texts.h"

namespace twcal {
namespace {

// Captions in grid column order, Sunday first; column c of every cell row falls under the header
// at index c.
constexpr const char* kWeekdayHeaders[] = {"SUN", "MON", "TUES", "WED", "THUR", "FRI", "SAT"};
// Fixed pixel widths for the day list's two columns; initialise shrinks the list's font rather
// than widening them.
constexpr int kTimeColumnWidth = 62;
constexpr int kSubjectColumnWidth = 171;

QColor qt_color(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

// Sets both the inactive and the active colour pairs, then asks for a single repaint with
// update().
void set_button_colors(CFlatColorButton& button, const ButtonColors& colors) {
  button.set_background_inactive(qt_color(colors.background_inactive), false);
  button.set_text_inactive(qt_color(colors.text_inactive), false);
  button.set_background_active(qt_color(colors.background_active), false);
  button.set_text_active(qt_color(colors.text_active), false);
  button.update();
}

// The object name comes from the control id, so the button can be found by that id as the main_id
// table describes.
QPushButton* push_button(const char* text, int id, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(id_name(id));
  return button;
}

}  // namespace

// store_ is read from services_ after the move; this works because services_ is declared before
// store_ and is therefore initialised first.
CTWCalendarDlg::CTWCalendarDlg(CalendarServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), store_(services_.store) {
  setObjectName(QStringLiteral("102"));
  setWindowTitle(qt_text(kWindowTitle));
  messages_ = std::make_unique<dialogs::Messages>(*services_.prompter, std::string(kAppName));
  // The tray must exist before initialise, which starts its model, and before the context menu
  // asks whether it is enabled.
  tray_ = new CSystemTray(services_.tray_desktop, this);
  connect(tray_, &CSystemTray::command, this, &CTWCalendarDlg::on_tray_command);
  connect(tray_, &CSystemTray::foreground_requested, this, [this] {
    raise();
    activateWindow();
  });
  // build_controls must come first: initialise configures, fills and draws into the widgets it
  // creates.
  build_controls();
  initialise();
}

// Destroying the window without done still saves; after done, the flag in shut_down makes this
// call do nothing.
CTWCalendarDlg::~CTWCalendarDlg() { shut_down(); }

void CTWCalendarDlg::build_controls() {
  month_list_ = new QComboBox(this);
  month_list_->setObjectName(id_name(main_id::kMonthList));
  // Month item i is kMonthNames[i], and year item i is kFirstYear + i; these indices are what the
  // view's month_chosen and year_chosen receive, and what draw_view sets back.
  for (auto name : kMonthNames) month_list_->addItem(qt_text(name));
  year_list_ = new QComboBox(this);
  year_list_->setObjectName(id_name(main_id::kYearList));
  for (int year = kFirstYear; year <= kLastYear; ++year) year_list_->addItem(QString::number(year));
  // Only the user's choices count: the lists also follow the view when it
  // moves to another month by itself.
  connect(month_list_, &QComboBox::activated, this,
          [this](int index) { act([index](CCalendarView& view) { view.month_chosen(index); }); });
  connect(year_list_, &QComboBox::activated, this,
          [this](int index) { act([index](CCalendarView& view) { view.year_chosen(index); }); });

  auto* grid = new QGridLayout;
  grid->setSpacing(1);
  // The headers fill grid row 0; the cell rows start at row 1.
  for (int c = 0; c < kGridColumns; ++c) {
    auto* header = new CFlatColorButton(QString::fromLatin1(kWeekdayHeaders[c]), this);
    header->setObjectName(id_name(main_id::kFirstHeader + c));
    // Headers take no focus, so Tab moves only between controls that act.
    header->setFocusPolicy(Qt::NoFocus);
    header->setMinimumSize(40, 22);
    headers_[c] = header;
    grid->addWidget(header, 0, c);
  }
  // Cell i goes to grid row 1 + i / kGridColumns and column i % kGridColumns. With seven weekday
  // columns, cell 9 sits in row 2, column 2, and a click reports day_click(1, 2).
  for (int i = 0; i < kGridCells; ++i) {
    auto* cell = new CFlatColorButton(this);
    cell->setObjectName(id_name(main_id::kFirstCell + i));
    cell->setMinimumSize(40, 30);
    cells_[i] = cell;
    grid->addWidget(cell, 1 + i / kGridColumns, i % kGridColumns);
    connect(cell, &QPushButton::clicked, this, [this, i] {
      act([i](CCalendarView& view) { view.day_click(i / kGridColumns, i % kGridColumns); });
    });
  }

  auto* lists = new QHBoxLayout;
  lists->addWidget(new QLabel(QStringLiteral("Month"), this));
  lists->addWidget(month_list_, 1);
  lists->addWidget(new QLabel(QStringLiteral("Year"), this));
  lists->addWidget(year_list_);

  events_caption_ = new QLabel(this);
  events_caption_->setObjectName(id_name(main_id::kEventsCaption));
  day_list_ = new QTreeWidget(this);
  day_list_->setObjectName(id_name(main_id::kDayList));
  auto* edit = push_button("&Edit", main_id::kEdit, this);
  auto* add = push_button("&Add", main_id::kAdd, this);
  auto* remove = push_button("&Delete", main_id::kDelete, this);
  connect(edit, &QPushButton::clicked, this, &CTWCalendarDlg::on_edit);
  connect(add, &QPushButton::clicked, this, &CTWCalendarDlg::on_add);
  connect(remove, &QPushButton::clicked, this, &CTWCalendarDlg::on_delete);
  auto* group = new QGroupBox(this);
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(events_caption_);
  group_layout->addWidget(day_list_, 1);
  auto* edit_row = new QHBoxLayout;
  edit_row->addWidget(edit);
  edit_row->addWidget(add);
  edit_row->addWidget(remove);
  group_layout->addLayout(edit_row);

  today_label_ = new QLabel(qt_text(kTodayLabelTemplate), this);
  today_label_->setObjectName(id_name(main_id::kTodayLabel));
  auto* today = push_button("Go to Today", main_id::kGoToToday, this);
  auto* configure = push_button("&Configure", main_id::kConfigure, this);
  exit_button_ = push_button("E&xit", main_id::kExit, this);
  // As the default button, Exit is what Enter presses when no other button has focus, and so Enter
  // also ends the program.
  exit_button_->setDefault(true);
  connect(today, &QPushButton::clicked, this, &CTWCalendarDlg::on_go_to_today);
  connect(configure, &QPushButton::clicked, this, &CTWCalendarDlg::on_configure);
  // accept reaches done, which saves and removes the icon through shut_down.
  connect(exit_button_, &QPushButton::clicked, this, &QDialog::accept);

  // The month grid takes three parts of the width and the events group takes two.
  auto* left = new QVBoxLayout;
  left->addLayout(lists);
  left->addLayout(grid, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 3);
  top->addWidget(group, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(today_label_, 1);
  bottom->addWidget(today);
  bottom->addWidget(configure);
  bottom->addWidget(exit_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
}

// Order of start-up: set up the tray model and the list, create the view, draw today's selection,
// load and import, then start the timers.
void CTWCalendarDlg::initialise() {
  // Without a notification area the calendar still starts fully: hidden
  // windows are then out of reach, so it iconifies instead (minimize()).
  tray_->model().start();
  // The About entry lives in the context menu (contextMenuEvent).

  setWindowIcon(program_icon());

  day_list_->setRootIsDecorated(false);
  day_list_->setAllColumnsShowFocus(true);
  day_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  day_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Sorting stays off so that a row's position matches its index in the view's day_rows, which is
  // what selected_rows passes to edit and remove.
  day_list_->setSortingEnabled(false);
  day_list_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Subject")});
  day_list_->header()->setSectionsClickable(false);
  day_list_->header()->setStretchLastSection(false);
  // The columns keep their nominal pixel widths; a smaller font lets
  // "10:00 a.m." fit the time column.
  QFont list_font = day_list_->font();
  list_font.setPointSizeF(list_font.pointSizeF() * 0.85);
  day_list_->setFont(list_font);
  day_list_->setColumnWidth(0, kTimeColumnWidth);
  day_list_->setColumnWidth(1, kSubjectColumnWidth);

  // Until this line view_ is empty, and act, on_configure and refresh return without doing
  // anything. The painted hook is set before the first select, so that selection is drawn;
  // paint_headers needs the view's colours.
  view_.emplace(*store_, *messages_, *services_.editor, services_.colors->read());
  view_->painted = [this] { draw_view(); };
  paint_headers();

  // check_saved runs after the load and again after the import, so trouble from each step is
  // reported before the timers start.
  view_->select(selection_of(services_.clock()));
  store_->load_year(view_->selection().year());
  check_saved();
  store_->import_drop_file();
  view_->refresh();
  check_saved();
  update_today_label();

  // The timers are parented to the window. Their periods come from services_, which by default are
  // 60 s, 5 s and 3.5 s.
  due_timer_ = new QTimer(this);
  import_timer_ = new QTimer(this);
  today_timer_ = new QTimer(this);
  connect(due_timer_, &QTimer::timeout, this, &CTWCalendarDlg::check_due);
  connect(import_timer_, &QTimer::timeout, this, &CTWCalendarDlg::on_import_tick);
  connect(today_timer_, &QTimer::timeout, this, &CTWCalendarDlg::update_today_label);
  due_timer_->start(services_.periods.due_check_ms);
  import_timer_->start(services_.periods.drop_import_ms);
  today_timer_->start(services_.periods.today_label_ms);
}

// Rerun whenever the colours change; the cells are coloured separately, in draw_view.
void CTWCalendarDlg::paint_headers() {
  const ButtonColors colors = header_colors(view_->colors());
  for (auto* header : headers_) set_button_colors(*header, colors);
}

void CTWCalendarDlg::draw_view() {
  const Selection& selection = view_->selection();
  // setCurrentIndex does not emit activated, so moving the lists here does not call back into the
  // view.
  month_list_->setCurrentIndex(selection.month_index);
  year_list_->setCurrentIndex(selection.year_index);
  for (int i = 0; i < kGridCells; ++i) {
    const GridCell& cell = view_->grid().cell(i);
    cells_[i]->setText(QString::fromStdString(cell.caption));
    cells_[i]->setEnabled(cell.enabled);
    set_button_colors(*cells_[i], cell_colors(cell.role, view_->colors()));
  }
  events_caption_->setText(qt_text(view_->caption()));

  // The list is rebuilt from scratch each time.
  day_list_->clear();
  for (const DayListRow& row : view_->day_rows())
    day_list_->addTopLevelItem(new QTreeWidgetItem({qt_text(row.time), qt_text(row.subject)}));
  // The first row is selected, so Edit and Delete have a target without a click.
  if (day_list_->topLevelItemCount() > 0) {
    day_list_->setCurrentItem(day_list_->topLevelItem(0));
    day_list_->topLevelItem(0)->setSelected(true);
  }
  day_list_->setFocus();
}

// Rows come in the order in which selectedItems returns them, not sorted.
std::vector<int> CTWCalendarDlg::selected_rows() const {
  std::vector<int> rows;
  for (auto* item : day_list_->selectedItems())
    rows.push_back(day_list_->indexOfTopLevelItem(item));
  return rows;
}

// Runs nothing before view_ exists.
void CTWCalendarDlg::act(const std::function<void(CCalendarView&)>& action) {
  if (!view_) return;
  action(*view_);
  check_saved();
}

void CTWCalendarDlg::on_add() {
  act([this](CCalendarView& view) { view.add(services_.clock()); });
}
void CTWCalendarDlg::on_edit() {
  act([this](CCalendarView& view) { view.edit(selected_rows()); });
}
void CTWCalendarDlg::on_delete() {
  act([this](CCalendarView& view) { view.remove(selected_rows()); });
}
void CTWCalendarDlg::on_go_to_today() {
  act([this](CCalendarView& view) { view.go_to_today(services_.clock()); });
}

// The colours are read again even without a colour dialog. The headers are repainted here; the
// cells take the new colours when the view is next drawn.
void CTWCalendarDlg::on_configure() {
  if (!view_) return;
  if (services_.run_color_dialog) services_.run_color_dialog();
  view_->set_colors(services_.colors->read());
  paint_headers();
}

void CTWCalendarDlg::refresh() {
  if (view_) view_->refresh();
}

// After shut_down, a timer tick or a posted first check no longer opens reminders.
void CTWCalendarDlg::check_due() {
  if (services_.due_check && !shut_down_) services_.due_check();
}

// Runs every drop_import_ms.
void CTWCalendarDlg::on_import_tick() {
  // The store refreshes the view when the import took something.
  store_->import_drop_file();
  check_saved();
}

void CTWCalendarDlg::update_today_label() {
  today_label_->setText(qt_text(today_label(services_.clock())));
}

// After each operation on the store: tell the user when its year files
// could not be written or read.
void CTWCalendarDlg::check_saved() {
  // No messages once shutting down, apart from the one shut_down gives itself. check returns a
  // message only when there is one to show.
  if (shut_down_) return;
  if (const auto message = store_notice_.check(store_->status())) messages_->tell(*message);
}

// Modal; the result is ignored.
void CTWCalendarDlg::show_about() {
  CAboutDlg about(this);
  about.exec();
}

// Does nothing without a help opener. The file and its directory are derived from the product
// folder.
void CTWCalendarDlg::show_help() {
  if (!services_.help) return;
  const HelpFile help = help_file(services_.product_dir.string());
  services_.help->open(help.file, help.directory);
}

// showNormal undoes both the hidden tray state and the minimised state.
void CTWCalendarDlg::activate_from_outside() {
  showNormal();
  raise();
  activateWindow();
}

// Other keys go to QDialog, where Escape rejects, and that also passes through done and so through
// shut_down.
void CTWCalendarDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    show_help();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CTWCalendarDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // Without an icon, the icon's menu lives here.
  if (!tray_->enabled()) {
    add_tray_menu_items(menu, tray_->model().default_position());
    menu.addSeparator();
  }
  QAction* about = menu.addAction(QString::fromLatin1(kAboutEntry));
  // About is recognised by its pointer; every other chosen entry's data is taken as a tray command
  // number.
  about->setData(kAboutCommand);
  QAction* chosen = menu.exec(event->globalPos());
  if (!chosen) return;
  if (chosen == about)
    show_about();
  else
    on_tray_command(chosen->data().toInt());
}

// Unknown command numbers are ignored.
void CTWCalendarDlg::on_tray_command(int command) {
  switch (command) {
    case kAddEventCommand:
      on_add();
      return;
    case kMinimizeCommand:
      minimize();
      return;
    case kRestoreCommand:
      restore();
      return;
    case kExitCommand:
      exit_program();
      return;
    default:
      return;
  }
}

// To the notification area when there is one; to the task bar otherwise.
void CTWCalendarDlg::minimize() {
  // The tray model is told first, whichever way the window then leaves.
  tray_->model().window_minimized();
  if (tray_->enabled())
    hide();
  else if (!isMinimized())
    showMinimized();
}

// The view is refreshed through act first, so changes to the store made while the window was away
// are drawn and any trouble is reported.
void CTWCalendarDlg::restore() {
  act([](CCalendarView& view) { view.refresh(); });
  showNormal();
  raise();
  activateWindow();
  tray_->model().window_restored();
}

// accept reaches done and so shut_down, which saves the year.
void CTWCalendarDlg::exit_program() {
  tray_->model().remove_icon();
  accept();
}

void CTWCalendarDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // State changes after shut_down are ignored.
  if (event->type() != QEvent::WindowStateChange || shut_down_) return;
  if (isMinimized()) {
    // The minimise box. Hiding is left until the window manager has finished
    // iconifying the window.
    QTimer::singleShot(0, this, [this] {
      // The state is checked again because the window may have been restored or hidden before this
      // deferred call runs. Without a tray, minimize finds the window already minimised and does
      // nothing more.
      if (isMinimized() && isVisible()) minimize();
    });
  } else if (isVisible() &&
             static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) {
    // Back from the task bar (a window hidden to the icon is not): as
    // Restore leaves it.
    tray_->model().window_restored();
  }
}

// The close box ends the program as Exit does.
void CTWCalendarDlg::closeEvent(QCloseEvent* event) {
  tray_->model().remove_icon();
  // accept only when not yet shut down. The event is accepted either way, so the window closes.
  if (!shut_down_) accept();
  event->accept();
}

// Accept, reject and Escape all pass here. Saving happens before QDialog::done, so it is finished
// before exec returns.
void CTWCalendarDlg::done(int result) {
  shut_down();
  QDialog::done(result);
}

// Exit, the close box, Escape, a signal and the end of the session all come
// here: the shown year is saved and the icon removed.
void CTWCalendarDlg::shut_down() {
  // Makes repeated calls, such as done and then the destructor, do nothing.
  if (shut_down_) return;
  shut_down_ = true;
  // The timers stop first, so no tick imports or checks reminders during or after the save.
  for (QTimer* timer : {due_timer_, import_timer_, today_timer_})
    if (timer) timer->stop();
  {
    // The guard holds the store's lock across both save attempts and is released before the icon
    // goes.
    StoreGuard guard(store_->lock());
    // What cannot be saved now is lost with the program: one more try, then
    // the user hears of it, even when the trouble was reported before.
    StoreStatus saved = store_->save();
    if (saved.problem == StoreProblem::kFailedSave) saved = store_->save();
    if (saved.problem == StoreProblem::kFailedSave)
      messages_->tell(StoreProblemNotice::message(saved));
  }
  // Also runs when the window ends through done without passing through exit_program or
  // closeEvent.
  tray_->model().remove_icon();
}

}  // namespace twcal
