/*
 * Keeps a toolbar's buttons, image list and geometry apart from any window. Buttons are found by
 * command through command_to_index, which takes the first match, and the setters and click edit
 * their state bytes; set_hidden and set_state rerun layout() themselves. layout() combines one
 * shared height from button_height() with each width from button_width(), measuring text through
 * the Measure functions. The bitmap size can change only before the first image.
 */
#include "platform/win/controls/toolbar_model.h"

#include <algorithm>

namespace twwin::models {

bool ToolbarModel::set_bitmap_size(Size size) {
  if (!images_.empty()) return false;
  if (size.cx <= 0 || size.cy <= 0) return false;
  bitmap_ = size;
  // Resets the button size to the bitmap plus padding, replacing any earlier set_button_size.
  button_ = {size.cx + kToolbarPadX, size.cy + kToolbarPadY};
  return true;
}

void ToolbarModel::set_button_size(Size size) {
  if (size.cx > 0) button_.cx = size.cx;
  if (size.cy > 0) button_.cy = size.cy;
}

int ToolbarModel::add_images(uint32_t bitmap, int count) {
  // Adding 3 then 2 images returns 0 then 3; the second batch has positions 0 and 1 in its own
  // bitmap.
  if (count <= 0) return -1;
  int first = image_count();
  for (int i = 0; i < count; ++i) images_.push_back({bitmap, i});
  return first;
}

const ToolbarModel::Image* ToolbarModel::image(int index) const {
  if (index < 0 || index >= image_count()) return nullptr;
  return &images_[index];
}

int ToolbarModel::command_to_index(int command) const {
  for (int i = 0; i < count(); ++i) {
    if (buttons_[i].command == command) return i;
  }
  return -1;
}

bool ToolbarModel::set_checked(int command, bool on) {
  int index = command_to_index(command);
  // Neighbours are cleared only when a grouped button is checked; no relayout, since checking
  // changes no size.
  if (index >= 0 && on && (buttons_[index].style & kBtnGroup) != 0) uncheck_group_of(index);
  return set_state_bit(command, kStateChecked, on);
}

bool ToolbarModel::set_state_bit(int command, uint8_t bit, bool on) {
  int index = command_to_index(command);
  if (index < 0) return false;
  if (on) {
    buttons_[index].state |= bit;
  } else {
    buttons_[index].state &= ~bit;
  }
  return true;
}

bool ToolbarModel::set_enabled(int command, bool on) {
  return set_state_bit(command, kStateEnabled, on);
}

bool ToolbarModel::set_hidden(int command, bool on) {
  // Hidden buttons take no space, so the layout is redone.
  if (!set_state_bit(command, kStateHidden, on)) return false;
  layout();
  return true;
}

bool ToolbarModel::set_state(int command, uint8_t state) {
  int index = command_to_index(command);
  if (index < 0) return false;
  buttons_[index].state = state;
  layout();
  return true;
}

// A group is the run of neighbouring buttons that carry BTNS_GROUP.
void ToolbarModel::uncheck_group_of(int index) {
  auto in_group = [&](int i) { return (buttons_[i].style & kBtnGroup) != 0; };
  // Walks outwards both ways and stops at the first button without BTNS_GROUP; the button at index
  // is left alone.
  for (int i = index - 1; i >= 0 && in_group(i); --i) buttons_[i].state &= ~kStateChecked;
  for (int i = index + 1; i < count() && in_group(i); ++i) buttons_[i].state &= ~kStateChecked;
}

int ToolbarModel::hit(int x, int y) const {
  for (int i = 0; i < count(); ++i) {
    const Button& b = buttons_[i];
    // Separators and hidden buttons are never hit; the first rect in order holding the point wins.
    if ((b.state & kStateHidden) != 0 || (b.style & kBtnSep) != 0) continue;
    if (b.rect.contains(x, y)) return i;
  }
  return -1;
}

bool ToolbarModel::click(int index, int& command) {
  if (index < 0 || index >= count()) return false;
  Button& b = buttons_[index];
  // Only an enabled, visible, non-separator button is accepted; a plain button just reports its
  // command.
  if ((b.state & (kStateEnabled | kStateHidden)) != kStateEnabled || (b.style & kBtnSep) != 0) {
    return false;
  }
  if ((b.style & kBtnCheck) != 0) {
    bool group = (b.style & kBtnGroup) != 0;
    if (group) {
      // A grouped check button always ends checked, even when clicked while checked.
      uncheck_group_of(index);
      b.state |= kStateChecked;
    } else {
      b.state ^= kStateChecked;
    }
  }
  command = b.command;
  return true;
}

int ToolbarModel::text_width(std::string_view text) const {
  if (text.empty() || !measure_.text_width) return 0;
  return measure_.text_width(text);
}

bool ToolbarModel::text_shown(const Button& b) const {
  return !b.text.empty() && (b.style & kBtnSep) == 0;
}

int ToolbarModel::button_width(const Button& b, int widest_text) const {
  // A separator's width is its image field when positive, else kToolbarSeparator.
  if ((b.style & kBtnSep) != 0) return b.image > 0 ? b.image : kToolbarSeparator;
  int text = text_shown(b) ? text_width(b.text) : 0;
  if (list_) {
    int natural = bitmap_.cx + (text > 0 ? kToolbarListGap + text : 0) + kToolbarPadX;
    return (b.style & kBtnAutosize) != 0 ? natural : std::max(button_.cx, natural);
  }
  if ((b.style & kBtnAutosize) != 0) return std::max(bitmap_.cx, text) + kToolbarPadX;
  // Without list or autosize all buttons share one width: the button width, or the widest visible
  // text plus padding if larger.
  return std::max(button_.cx, widest_text > 0 ? widest_text + kToolbarPadX : 0);
}

// Every button of a toolbar has the same height; text under the images adds
// a line to all of them.
int ToolbarModel::button_height() const {
  if (list_) return std::max(button_.cy, measure_.text_height + kToolbarPadY);
  bool any_text =
      std::any_of(buttons_.begin(), buttons_.end(), [&](const Button& b) { return text_shown(b); });
  return button_.cy + (any_text ? measure_.text_height + kToolbarTextGap : 0);
}

void ToolbarModel::layout() {
  int widest_text = 0;
  for (const Button& b : buttons_) {
    if (text_shown(b) && (b.state & kStateHidden) == 0) {
      widest_text = std::max(widest_text, text_width(b.text));
    }
  }
  int height = button_height();
  int x = 0;
  int y = 0;
  max_size_ = {};
  for (Button& b : buttons_) {
    b.rect = {};
    if ((b.state & kStateHidden) != 0) continue;
    int w = button_width(b, widest_text);
    // Wraps only when wrapable, past width_ and not first in the row, so an over-wide button stays
    // alone on its row. With width 100 and 40-wide buttons the third, at x 80, moves to x 0 one
    // row lower.
    if (wrapable_ && x > 0 && x + w > width_) {
      x = 0;
      y += height;
    }
    b.rect = {x, y, x + w, y + height};
    x += w;
    max_size_.cx = std::max(max_size_.cx, b.rect.right);
    max_size_.cy = std::max(max_size_.cy, b.rect.bottom);
  }
}

bool ToolbarModel::item_rect(int index, Rect& out) const {
  if (index < 0 || index >= count()) return false;
  if ((buttons_[index].state & kStateHidden) != 0) return false;
  out = buttons_[index].rect;
  return true;
}

// At least one button height even when no button is visible.
int ToolbarModel::content_height() const { return std::max(max_size_.cy, button_height()); }

}  // namespace twwin::models
