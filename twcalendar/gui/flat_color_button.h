// A push button drawn flat in four colours of the caller's choice: a
// background and a text colour while the pointer is elsewhere (inactive) and
// while it is over the button or the button is held down (active).
#pragma once

#include <QColor>
#include <QPushButton>
#include <functional>

namespace twcal {

class CFlatColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CFlatColorButton(QWidget* parent = nullptr);
  CFlatColorButton(const QString& text, QWidget* parent = nullptr);

  // With `repaint` false the new colour shows at the next repaint.
  void set_background_inactive(const QColor& color, bool repaint = true);
  void set_text_inactive(const QColor& color, bool repaint = true);
  void set_background_active(const QColor& color, bool repaint = true);
  void set_text_active(const QColor& color, bool repaint = true);

  const QColor& background_inactive() const { return background_inactive_; }
  const QColor& text_inactive() const { return text_inactive_; }
  const QColor& background_active() const { return background_active_; }
  const QColor& text_active() const { return text_active_; }

  // Flat: no permanent border, hover tracking on.
  void set_flat_look(bool flat);
  bool flat_look() const { return flat_; }
  void set_draw_border(bool on) { draw_border_ = on; }
  void set_flat_focus(bool on) { flat_focus_ = on; }
  bool hovering() const { return hover_; }

  // Whether this program is the active application; hovering is tracked only
  // then. Tests replace it.
  static void set_application_active_probe(std::function<bool()> probe);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void set_color(QColor& field, const QColor& color, bool repaint);
  void track_pointer(const QPoint& pos);
  void set_hover(bool on);
  void draw_flat(QPainter& painter, bool down);
  void draw_classic(QPainter& painter, bool down);
  void draw_caption(QPainter& painter, bool down, bool active);

  QColor background_inactive_, text_inactive_, background_active_, text_active_;
  bool flat_ = true;
  bool draw_border_ = true;
  bool hover_ = false;
  bool flat_focus_ = false;
};

}  // namespace twcal
