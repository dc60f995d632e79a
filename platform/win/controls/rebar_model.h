// The rebar's bands and their layout into rows, without any window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/controls/layout.h"

namespace twwin::models {

// Band style bits the layout reads (the platform's values).
inline constexpr uint32_t kBandBreak = 0x1;
inline constexpr uint32_t kBandFixedSize = 0x2;
inline constexpr uint32_t kBandChildEdge = 0x4;
inline constexpr uint32_t kBandHidden = 0x8;
inline constexpr uint32_t kBandGripperAlways = 0x80;
inline constexpr uint32_t kBandNoGripper = 0x100;

class RebarModel {
 public:
  struct Band {
    uint32_t style = 0;
    uint32_t id = 0;
    uint32_t child = 0;  // window handle, 0 for none
    int min_child_cx = 0;
    int min_child_cy = 0;
    int cx = 0;  // requested band width, header included
    int ideal_cx = 0;
    bool has_ideal = false;
    // Filled by layout():
    int row = -1;  // -1 while hidden
    Rect rect;     // band rectangle in the rebar's client area
    Rect child_rect;
    bool gripper = false;
  };

  int count() const { return static_cast<int>(bands_.size()); }
  Band& band(int index) { return bands_[index]; }
  const Band& band(int index) const { return bands_[index]; }
  const std::vector<Band>& bands() const { return bands_; }

  // index -1 (or count) appends; false for any other index out of range.
  bool insert(int index, const Band& band);
  bool remove(int index);
  int id_to_index(uint32_t id) const;
  bool show(int index, bool visible);
  // Gives the band its ideal width (ideal true and an ideal size known) or
  // the whole row, the other bands of the row shrinking to their minimum.
  bool maximize(int index, bool ideal);

  void set_width(int width) { width_ = width; }
  int width() const { return width_; }

  // Places every band; call after any change.
  void layout();
  int row_count() const { return rows_; }
  int bar_height() const { return bar_height_; }
  int row_height(int row) const;

  int header_width(const Band& band) const;
  int min_width(const Band& band) const;
  int band_height(const Band& band) const;

 private:
  int visible_count() const;

  std::vector<Band> bands_;
  std::vector<int> row_heights_;
  int width_ = 0;
  int rows_ = 0;
  int bar_height_ = 0;
};

}  // namespace twwin::models
