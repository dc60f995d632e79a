// Dialog units: positions and sizes in dialog templates scale with the
// dialog's font. A horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace dialogs {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int x(int units) const;
  int y(int units) const;
  // Corners are converted, not sizes, so that neighbouring rectangles in
  // units stay neighbours in pixels.
  QRect rect(int x, int y, int width, int height) const;
  QSize size(int width, int height) const { return {x(width), y(height)}; }

  int base_width() const { return base_width_; }
  int base_height() const { return base_height_; }

 private:
  int base_width_;
  int base_height_;
};

}  // namespace dialogs
