/*
 * Implements a dialog that shows either a short form, the area up to a boundary control's far
 * edges, or its full size, switching with a button. On the first show OnInitDialog collapses it
 * before the window maps and connects the button to toggle. Expand asks OnExpanding, switches,
 * moves focus past the button and reports through OnExpanded. switch_form disables the direct
 * children clear of the boundary when short and enables them when full, keeping the full size from
 * the first collapse in full_size_.
 */
#include "dialogs/widgets/expanding_dialog.h"

#include <QAbstractButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace dialogs {

CExpandingDialog::CExpandingDialog(int template_id, QWidget* parent, int boundary_id, int button_id,
                                   QString collapsed_text, QString expanded_text, bool change_text)
    : QDialog(parent),
      template_id_(template_id),
      boundary_id_(boundary_id),
      button_id_(button_id),
      collapsed_text_(std::move(collapsed_text)),
      expanded_text_(std::move(expanded_text)),
      change_text_(change_text) {}

// Controls are direct children whose object name is their decimal id.
QWidget* CExpandingDialog::control(int id) const {
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

bool CExpandingDialog::OnExpanding(bool) { return true; }
void CExpandingDialog::OnExpanded(bool) {}

void CExpandingDialog::OnInitDialog() {
  switch_form(false);
  if (auto* button = qobject_cast<QAbstractButton*>(control(button_id_)))
    connect(button, &QAbstractButton::clicked, this, [this] { Expand(!expanded_); });
}

void CExpandingDialog::showEvent(QShowEvent* event) {
  // Before the window maps, so that the full form never flashes up.
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// Returns whether the requested form is shown afterwards: true at once if it already is, false
// after a refusal or when switch_form finds no button or boundary; OnExpanding receives the
// current form and OnExpanded the form now shown.
bool CExpandingDialog::Expand(bool expanded) {
  if (expanded == expanded_) return true;
  if (!OnExpanding(expanded_)) return expanded == expanded_;
  switch_form(expanded);
  if (QWidget* button = control(button_id_)) focus_after(button);
  OnExpanded(expanded_);
  return expanded == expanded_;
}

void CExpandingDialog::switch_form(bool expanded) {
  if (expanded == expanded_) return;
  QWidget* button = control(button_id_);
  QWidget* boundary = control(boundary_id_);
  // Without both controls nothing changes, so the dialog keeps its full form.
  if (!button || !boundary) return;

  // Controls that reach into the short form stay as they are: the short form
  // shows them either way.
  const QRect cut = boundary->geometry();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The boundary overlaps itself and is skipped as well.
    if (child->isWindow() || child->geometry().intersects(cut)) continue;
    child->setEnabled(expanded);
  }

  auto* caption = qobject_cast<QAbstractButton*>(button);
  if (expanded) {
    if (full_size_) setFixedSize(*full_size_);
    move_onto_screen();
    if (!change_text_)
      button->setEnabled(false);
    else if (caption)
      caption->setText(expanded_text_);
  } else {
    // The full size is measured once: later collapses come back to it.
    if (!full_size_) {
      full_size_ = size();
      boundary->hide();
    }
    // The short size reaches the boundary's far edges: a frame at 0,0 of 100 by 50 gives 100 by
    // 50.
    setFixedSize(cut.x() + cut.width(), cut.y() + cut.height());
    if (caption) caption->setText(collapsed_text_);
  }
  expanded_ = expanded;
}

void CExpandingDialog::move_onto_screen() {
  const QScreen* where = screen();
  if (!where) return;
  const QRect room = where->availableGeometry();
  const QRect frame = frameGeometry();
  QPoint to = frame.topLeft();
  // Clamps the top-left so the whole frame fits: a right edge of 1919 and a frame width of 210
  // allow x up to 1710.
  to.setX(std::max(room.left(), std::min(to.x(), room.right() + 1 - frame.width())));
  to.setY(std::max(room.top(), std::min(to.y(), room.bottom() + 1 - frame.height())));
  if (to != frame.topLeft()) move(to);
}

void CExpandingDialog::focus_after(QWidget* button) {
  // The next control in tab order that can take the focus, as Tab would.
  for (QWidget* next = button->nextInFocusChain(); next && next != button;
       next = next->nextInFocusChain()) {
    // Skips widgets outside this dialog, those that don't take Tab focus, and disabled or hidden
    // ones.
    if (!isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)) continue;
    if (!next->isEnabled() || !next->isVisibleTo(this)) continue;
    next->setFocus(Qt::TabFocusReason);
    return;
  }
}

}  // namespace dialogs
