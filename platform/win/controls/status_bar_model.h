// The status bar's state without any window: parts with their right edges,
// texts and drawing types, simple mode and the size grip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/controls/layout.h"

namespace twwin::models {

class StatusBarModel {
 public:
  struct Part {
    int right_edge = -1;  // -1: to the right edge of the bar
    std::string text;
    unsigned type = 0;  // drawing type as given in bits 8-15 of SB_SETTEXTA's wParam
  };

  StatusBarModel() : parts_(1) {}

  void set_width(int width) { width_ = width; }
  int width() const { return width_; }
  void set_size_grip(bool on) { size_grip_ = on; }
  bool size_grip() const { return size_grip_; }

  // Right edges in part order; fails (false) for 0 or more than 256 parts.
  bool set_parts(const std::vector<int>& right_edges);
  int part_count() const { return static_cast<int>(parts_.size()); }
  const Part& part(int index) const { return parts_[index]; }

  // index 0..count-1, or kStatusSimplePart for the simple-mode text.
  bool set_text(int index, std::string_view text, unsigned type);
  // Null when the index names no part.
  const Part* text_of(int index) const;

  void set_simple(bool on) { simple_ = on; }
  bool simple() const { return simple_; }

  // Rectangle of a part in client coordinates; in simple mode every index
  // gives the whole bar. False for an index that names no part.
  bool part_rect(int index, Rect& out) const;
  Rect grip_rect() const;

 private:
  std::vector<Part> parts_;
  Part simple_part_;
  int width_ = 0;
  bool simple_ = false;
  bool size_grip_ = false;
};

}  // namespace twwin::models
