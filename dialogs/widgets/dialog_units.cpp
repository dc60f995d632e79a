#include "dialogs/widgets/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace dialogs {

namespace {

// Rounded, as the divisions of the template converter are.
int scale(int value, int base, int divisor) {
  const long long product = static_cast<long long>(value) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  static const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average of the 52 letters, rounded to the nearest pixel.
  base_width_ = std::max(1, (metrics.horizontalAdvance(letters) + 26) / 52);
  base_height_ = std::max(1, metrics.height());
}

int DialogUnits::x(int units) const { return scale(units, base_width_, 4); }
int DialogUnits::y(int units) const { return scale(units, base_height_, 8); }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
  return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
}

}  // namespace dialogs
