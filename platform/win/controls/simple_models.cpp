/*
 * Holds the window-free logic of the simple controls: it classifies a button style, changes check
 * state on clicks, applies one typed character to an edit field's text, and keeps a combo box's
 * item list and selection in step. The combo's selection is an index into items_, or -1 for none.
 * Add, remove, reset and the keyboard methods each shift, clear or move it so it keeps pointing at
 * the same item or at nothing.
 */
#include "platform/win/controls/simple_models.h"

#include <algorithm>
#include <cctype>

namespace twwin::models {

// Only the low four bits count. Example: style 0x50010003 gives 3, kAutoCheck. Values with no
// case, such as 5 or 8, give kOther.
ButtonKind button_kind(uint32_t style) {
  switch (style & 0xF) {
    case 0x0:  // BS_PUSHBUTTON
    case 0x1:  // BS_DEFPUSHBUTTON
      return ButtonKind::kPush;
    case 0x2:
      return ButtonKind::kCheck;
    case 0x3:
      return ButtonKind::kAutoCheck;
    case 0x4:
      return ButtonKind::kRadio;
    case 0x7:
      return ButtonKind::kGroupBox;
    case 0x9:
      return ButtonKind::kAutoRadio;
    default:
      return ButtonKind::kOther;
  }
}

bool ButtonModel::click() {
  switch (kind_) {
    case ButtonKind::kAutoCheck:
      // Any nonzero state, including 2, toggles to 0.
      check_ = check_ == 0 ? 1 : 0;
      return true;
    case ButtonKind::kAutoRadio:
      check_ = 1;
      return true;
    case ButtonKind::kGroupBox:
      return false;
    default:
      return true;
  }
}

// Edits the caller's text in place. Backspace removes the last character and fails on empty text.
// With a limit of 0, no character can be typed.
bool EditModel::type(char c, std::string& text) const {
  if (read_only_) return false;
  if (c == '\b') {
    if (text.empty()) return false;
    text.pop_back();
    return true;
  }
  // Control characters (Enter, Tab, Escape, ...) do not enter a single-line field.
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  if (text.size() >= limit_) return false;
  text.push_back(c);
  return true;
}

namespace {
bool less_nocase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}
}  // namespace

int ComboModel::add(std::string_view text) {
  auto at = items_.end();
  if (sorted_) {
    // Upper_bound with a case-insensitive comparison places a new item after the items equal to
    // it. Example: with items "a" and "c", "B" goes to index 1.
    at = std::upper_bound(
        items_.begin(), items_.end(), text,
        [](std::string_view t, const std::string& item) { return less_nocase(t, item); });
  }
  int index = static_cast<int>(at - items_.begin());
  items_.insert(at, std::string(text));
  // If the new item lands at or before the selected one, the selection moves with its item.
  // Example: selection 1 ("c"), then adding "B" at 1 makes the selection 2. A selection of -1
  // never moves, since index is at least 0.
  if (selection_ >= index) ++selection_;
  return index;
}

bool ComboModel::remove(int index) {
  if (index < 0 || index >= count()) return false;
  items_.erase(items_.begin() + index);
  if (selection_ == index) {
    selection_ = -1;
  } else if (selection_ > index) {
    --selection_;
  }
  return true;
}

void ComboModel::reset() {
  items_.clear();
  selection_ = -1;
}

bool ComboModel::select(int index) {
  if (index < 0 || index >= count()) {
    selection_ = -1;
    return false;
  }
  selection_ = index;
  return true;
}

bool ComboModel::step(int delta) {
  if (items_.empty()) return false;
  // With no selection, any step selects item 0. Otherwise the clamp keeps the selection inside the
  // list, so a step at either end reports no change.
  int next = selection_ < 0 ? 0 : std::clamp(selection_ + delta, 0, count() - 1);
  if (next == selection_) return false;
  selection_ = next;
  return true;
}

bool ComboModel::select_by_char(char c) {
  auto lower = [](char x) { return std::tolower(static_cast<unsigned char>(x)); };
  for (int k = 1; k <= count(); ++k) {
    // The search starts just after the selection and wraps around. Example: with 3 items and
    // selection 1, it tries 2, 0, then 1. With no selection it starts at 0. If the only match is
    // the current selection, the result is false.
    int i = (std::max(selection_, -1) + k) % count();
    if (!items_[i].empty() && lower(items_[i][0]) == lower(c)) {
      if (i == selection_) return false;
      selection_ = i;
      return true;
    }
  }
  return false;
}

}  // namespace twwin::models
