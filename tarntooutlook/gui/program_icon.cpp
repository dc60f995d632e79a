/*
 * Paints the program icon in code at 16, 32 and 48 pixels. Each size is drawn on a 32-unit grid
 * scaled to the pixmap, so all sizes share one set of coordinates.
 */
#include "tarntooutlook/gui/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace t2o::gui {

namespace {

QPixmap drawn(int side) {
  QPixmap pixmap(side, side);
  // The pixmap starts transparent, so only the leaf and the bell are opaque.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 32.0, side / 32.0);
  // The leaf, with its red binding.
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(3.5, 5.5, 25, 23), 2, 2);
  p.setBrush(QColor(200, 40, 40));
  p.drawRect(QRectF(3.5, 5.5, 25, 6));
  // The bell.
  QPainterPath bell;
  bell.moveTo(10, 25);
  bell.cubicTo(12, 23, 11, 14, 16, 14);
  bell.cubicTo(21, 14, 20, 23, 22, 25);
  bell.closeSubpath();
  p.setBrush(QColor(230, 170, 30));
  p.drawPath(bell);
  p.drawEllipse(QPointF(16, 26), 1.5, 1.5);
  return pixmap;
}

}  // namespace

QIcon program_icon() {
  QIcon icon;
  for (int side : {16, 32, 48}) icon.addPixmap(drawn(side));
  return icon;
}

}  // namespace t2o::gui
