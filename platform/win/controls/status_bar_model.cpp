/*
 * Holds a status bar's parts and their geometry without any window. Set_parts fixes the parts'
 * right edges. Set_text and text_of reach either a numbered part or, through kStatusSimplePart,
 * the separate simple-mode part. Part_rect and grip_rect derive rectangles from the stored edges,
 * width_ and the fixed height constants; in simple mode every valid index maps to the full-width
 * rectangle.
 */
#include "platform/win/controls/status_bar_model.h"

#include <algorithm>

namespace twwin::models {

bool StatusBarModel::set_parts(const std::vector<int>& right_edges) {
  if (right_edges.empty() || right_edges.size() > static_cast<size_t>(kStatusMaxParts)) {
    return false;
  }
  // Texts stay with the parts that remain.
  parts_.resize(right_edges.size());
  // Growing adds parts with empty text; shrinking drops the texts of the removed parts.
  for (size_t i = 0; i < right_edges.size(); ++i) parts_[i].right_edge = right_edges[i];
  return true;
}

bool StatusBarModel::set_text(int index, std::string_view text, unsigned type) {
  Part* part = index == kStatusSimplePart             ? &simple_part_
               : (index >= 0 && index < part_count()) ? &parts_[index]
                                                      : nullptr;
  if (part == nullptr) return false;
  part->text.assign(text);
  part->type = type;
  return true;
}

const StatusBarModel::Part* StatusBarModel::text_of(int index) const {
  if (index == kStatusSimplePart) return &simple_part_;
  if (index >= 0 && index < part_count()) return &parts_[index];
  return nullptr;
}

bool StatusBarModel::part_rect(int index, Rect& out) const {
  if (simple_) {
    if (index != kStatusSimplePart && (index < 0 || index >= part_count())) return false;
    out = {0, kStatusPartTop, width_, kStatusHeight};
    return true;
  }
  if (index < 0 || index >= part_count()) return false;
  // A negative right edge stretches the part to the bar's width. Example: with edges {100, -1} and
  // width 300, part 1 runs from 100 plus kStatusPartGap to 300.
  auto edge = [&](int i) { return parts_[i].right_edge < 0 ? width_ : parts_[i].right_edge; };
  int left = index == 0 ? 0 : edge(index - 1) + kStatusPartGap;
  // If the edges are out of order, std::max keeps right from falling below left, which gives an
  // empty part.
  int right = std::max(left, edge(index));
  out = {left, kStatusPartTop, right, kStatusHeight};
  return true;
}

Rect StatusBarModel::grip_rect() const {
  // Without size_grip_, this returns an empty rectangle.
  if (!size_grip_) return {};
  return {width_ - kStatusGripSize, kStatusHeight - kStatusGripSize, width_, kStatusHeight};
}

}  // namespace twwin::models
