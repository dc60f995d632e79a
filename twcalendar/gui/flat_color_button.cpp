/*
 * Paints a QPushButton entirely by hand in one of two colour pairs: inactive, or active while
 * hovered or held down. Hover is tracked only in flat look and only from mouse moves. It starts
 * only while the application-active probe reports the program as active. Leaving, losing focus,
 * being disabled or leaving flat look each clear it. paintEvent fills the background, then draws
 * either the flat edge or a classic frame, the caption and, when wanted, a dotted focus rectangle.
 * The probe is one static function shared by every button.
 */
#include "twcalendar/gui/flat_color_button.h"

#include <qdrawutil.h>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace twcal {
namespace {

std::function<bool()>& application_active_probe() {
  // A function-local static, created on first use. Returning it by reference lets
  // set_application_active_probe replace it for all buttons at once.
  static std::function<bool()> probe = [] {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  return probe;
}

}  // namespace

CFlatColorButton::CFlatColorButton(QWidget* parent) : CFlatColorButton(QString(), parent) {}

CFlatColorButton::CFlatColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
  // Starts from the palette's button colours, so a button that is never coloured looks like a
  // standard one.
  const QPalette& p = palette();
  background_inactive_ = background_active_ = p.color(QPalette::Button);
  text_inactive_ = text_active_ = p.color(QPalette::ButtonText);
  // Delivers move events with no mouse button held, which hover tracking needs.
  setMouseTracking(true);
  // The button paints every pixel itself; nothing of the parent shows through.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void CFlatColorButton::set_application_active_probe(std::function<bool()> probe) {
  application_active_probe() = std::move(probe);
}

void CFlatColorButton::set_color(QColor& field, const QColor& color, bool repaint) {
  field = color;
  if (repaint) update();
}
void CFlatColorButton::set_background_inactive(const QColor& c, bool r) {
  set_color(background_inactive_, c, r);
}
void CFlatColorButton::set_text_inactive(const QColor& c, bool r) {
  set_color(text_inactive_, c, r);
}
void CFlatColorButton::set_background_active(const QColor& c, bool r) {
  set_color(background_active_, c, r);
}
void CFlatColorButton::set_text_active(const QColor& c, bool r) { set_color(text_active_, c, r); }

void CFlatColorButton::set_flat_look(bool flat) {
  flat_ = flat;
  if (!flat_) set_hover(false);
  update();
}

void CFlatColorButton::set_hover(bool on) {
  // An unchanged state causes no repaint.
  if (hover_ == on) return;
  hover_ = on;
  update();
}

// While the left button is held the pointer stays with this button (Qt's
// implicit grab), so moves off it arrive here too and end the hover at once.
void CFlatColorButton::track_pointer(const QPoint& pos) {
  if (!flat_ || !isEnabled()) return;
  const bool inside = rect().contains(pos);
  // Hover may start only while the program is active. A hover already on still ends when the
  // pointer leaves, whatever the probe says.
  if (inside && !hover_ && !application_active_probe()()) return;
  set_hover(inside);
}

void CFlatColorButton::mouseMoveEvent(QMouseEvent* event) {
  track_pointer(event->position().toPoint());
  QPushButton::mouseMoveEvent(event);
}

void CFlatColorButton::leaveEvent(QEvent* event) {
  set_hover(false);
  QPushButton::leaveEvent(event);
}

void CFlatColorButton::focusOutEvent(QFocusEvent* event) {
  set_hover(false);
  QPushButton::focusOutEvent(event);
}

void CFlatColorButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) set_hover(false);
  QPushButton::changeEvent(event);
}

void CFlatColorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool down = isDown();
  // isDown is also true for a press made from the keyboard, which shows the active colours too.
  const bool active = hover_ || down;
  painter.fillRect(rect(), active ? background_active_ : background_inactive_);
  if (flat_)
    draw_flat(painter, down);
  else
    draw_classic(painter, down);
  draw_caption(painter, down, active);
  // Classic look always draws the focus mark; flat look draws it only with flat_focus_. The
  // rectangle is inset 3 pixels, and -4 on the far side allows for drawRect covering one pixel
  // beyond its size.
  if (hasFocus() && (!flat_ || flat_focus_)) {
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

void CFlatColorButton::draw_flat(QPainter& painter, bool down) {
  // The flat look has no edge at rest: one is drawn only while hovered or held, and only with
  // draw_border_.
  if (!draw_border_ || !(down || hover_)) return;
  const QPalette& p = palette();
  // Shrunk by one so the lines fall on the last pixel row and column inside the widget.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  // Sunken when held: shadow top left, highlight bottom right; raised when hovered.
  const QColor top_left = down ? p.color(QPalette::Dark) : p.color(QPalette::Light);
  const QColor bottom_right = down ? p.color(QPalette::Light) : p.color(QPalette::Dark);
  painter.setPen(top_left);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(bottom_right);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void CFlatColorButton::draw_classic(QPainter& painter, bool down) {
  QRect r = rect();
  // A focused or default button gets a black one-pixel outline, with the bevel drawn inside it.
  if (hasFocus() || isDefault()) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  qDrawWinButton(&painter, r, palette(), down, nullptr);
}

void CFlatColorButton::draw_caption(QPainter& painter, bool down, bool active) {
  // With no caption nothing is drawn. A held button's caption shifts one pixel down and right.
  if (text().isEmpty()) return;
  QRect r = rect();
  if (down) r.translate(1, 1);
  const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  // Disabled buttons ignore the chosen text colours.
  if (!isEnabled()) {
    // Embossed: a light copy one pixel down right under a darker one.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(r.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(r, flags, text());
    return;
  }
  painter.setPen(active ? text_active_ : text_inactive_);
  painter.drawText(r, flags, text());
}

}  // namespace twcal
