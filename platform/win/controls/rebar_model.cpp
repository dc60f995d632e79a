/*
 * Keeps a rebar's bands in display order and lays them out in rows across width_. insert, remove
 * and show only edit the list; layout() recomputes every band's row, gripper, rect and child rect,
 * and the row heights and bar height. A band's header width depends on how many bands are visible,
 * so hiding one band changes the others' geometry at the next layout. maximize runs layout itself.
 */
#include "platform/win/controls/rebar_model.h"

#include <algorithm>

namespace twwin::models {

bool RebarModel::insert(int index, const Band& band) {
  // A negative index appends, and so does an index equal to count(); anything past that fails.
  if (index < 0) index = count();
  if (index > count()) return false;
  bands_.insert(bands_.begin() + index, band);
  return true;
}

bool RebarModel::remove(int index) {
  if (index < 0 || index >= count()) return false;
  bands_.erase(bands_.begin() + index);
  return true;
}

// The first band with the id wins; -1 when none has it.
int RebarModel::id_to_index(uint32_t id) const {
  for (int i = 0; i < count(); ++i) {
    if (bands_[i].id == id) return i;
  }
  return -1;
}

bool RebarModel::show(int index, bool visible) {
  if (index < 0 || index >= count()) return false;
  if (visible) {
    bands_[index].style &= ~kBandHidden;
  } else {
    bands_[index].style |= kBandHidden;
  }
  return true;
}

int RebarModel::visible_count() const {
  return static_cast<int>(std::count_if(
      bands_.begin(), bands_.end(), [](const Band& b) { return (b.style & kBandHidden) == 0; }));
}

int RebarModel::header_width(const Band& band) const {
  bool gripper = (band.style & kBandGripperAlways) != 0 ||
                 ((band.style & (kBandNoGripper | kBandFixedSize)) == 0 && visible_count() > 1);
  return gripper ? kRebarGripperHeader : kRebarPlainHeader;
}

int RebarModel::min_width(const Band& band) const {
  // A gripper band with min_child_cx 50 needs 12 + 50 = 62; a negative child minimum counts as 0.
  return header_width(band) + std::max(0, band.min_child_cx);
}

int RebarModel::band_height(const Band& band) const {
  // A band with min_child_cy 20 and RBBS_CHILDEDGE is 20 + 4 = 24 high; an empty band still gets
  // 4.
  int edge = (band.style & kBandChildEdge) != 0 ? 2 * kRebarChildEdge : 0;
  return std::max(kRebarMinRowHeight, std::max(0, band.min_child_cy) + edge);
}

int RebarModel::row_height(int row) const {
  if (row < 0 || row >= rows_) return 0;
  return row_heights_[row];
}

bool RebarModel::maximize(int index, bool ideal) {
  if (index < 0 || index >= count()) return false;
  Band& target = bands_[index];
  if (ideal && target.has_ideal) {
    target.cx = header_width(target) + target.ideal_cx;
    layout();
    return true;
  }
  // The first layout fixes the current rows; the target's row mates drop to cx 0 and so to their
  // minimum, and the target's cx of width_ is then cut back by the give-way step until the row
  // fits.
  layout();  // rows as they are now
  for (Band& other : bands_) {
    if (&other != &target && other.row == target.row && other.row >= 0) other.cx = 0;
  }
  target.cx = width_;
  layout();
  return true;
}

void RebarModel::layout() {
  // Rows: a band opens a new row when it asks to (RBBS_BREAK) or when its
  // minimum width no longer fits beside the bands before it.
  std::vector<std::vector<int>> rows;
  int x = 0;
  for (int i = 0; i < count(); ++i) {
    Band& b = bands_[i];
    // Reset first so hidden bands end with row -1 and empty rects.
    b.gripper = false;
    b.row = -1;
    b.rect = {};
    b.child_rect = {};
    if ((b.style & kBandHidden) != 0) continue;
    int min = min_width(b);
    bool fits = x + min <= width_;
    if (rows.empty() || (b.style & kBandBreak) != 0 || !fits) {
      if (rows.empty() || !rows.back().empty()) rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += min + kRebarBandGap;
  }

  rows_ = static_cast<int>(rows.size());
  row_heights_.assign(rows.size(), 0);
  int top = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<int>& row = rows[r];
    int height = 0;
    for (int i : row) height = std::max(height, band_height(bands_[i]));
    row_heights_[r] = height;

    // Widths: each band its requested width (at least its minimum); when the
    // row is too wide, bands give way from the right down to their minimum;
    // the last band takes whatever is left.
    std::vector<int> widths;
    int total = kRebarBandGap * static_cast<int>(row.size() - 1);
    for (int i : row) {
      widths.push_back(std::max(bands_[i].cx, min_width(bands_[i])));
      total += widths.back();
    }
    // Example: width_ 100 with bands of minimum 30 and 40 asking 60 and 70 gives total 2 + 130 =
    // 132; the right band gives min(32, 30) = 30 down to 40, then the left gives 2, ending at 58
    // and 40.
    for (size_t k = row.size(); k-- > 0 && total > width_;) {
      int give = std::min(total - width_, widths[k] - min_width(bands_[row[k]]));
      widths[k] -= give;
      total -= give;
    }
    // If every band is at its minimum and the row is still wider than width_, nothing is added and
    // the row runs past the right edge.
    if (total < width_) widths.back() += width_ - total;

    int left = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      Band& b = bands_[row[k]];
      int header = header_width(b);
      b.row = static_cast<int>(r);
      b.gripper = header == kRebarGripperHeader;
      b.rect = {left, top, left + widths[k], top + height};
      int edge = (b.style & kBandChildEdge) != 0 ? kRebarChildEdge : 0;
      int child_left = std::min(b.rect.right, left + header);
      b.child_rect = {child_left, top + edge, b.rect.right,
                      top + edge + std::max(0, b.min_child_cy)};
      left += widths[k] + kRebarBandGap;
    }
    top += height + kRebarRowGap;
  }
  // The last row's trailing gap is not part of the bar; no visible bands means height 0.
  bar_height_ = rows.empty() ? 0 : top - kRebarRowGap;
}

}  // namespace twwin::models
