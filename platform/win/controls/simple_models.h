// State of the simple controls (button, edit field, combo box) without any window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twwin::models {

// Button kinds by the low four bits of the style (the platform's values).
enum class ButtonKind { kPush, kCheck, kAutoCheck, kRadio, kAutoRadio, kGroupBox, kOther };
ButtonKind button_kind(uint32_t style);

class ButtonModel {
 public:
  explicit ButtonModel(uint32_t style) : kind_(button_kind(style)) {}
  ButtonKind kind() const { return kind_; }
  int check() const { return check_; }
  void set_check(int state) { check_ = state; }
  // A click: automatic check boxes toggle, automatic radio buttons check
  // themselves (the caller unchecks the others of the group). Returns
  // whether the parent hears BN_CLICKED.
  bool click();

 private:
  ButtonKind kind_;
  int check_ = 0;
};

class EditModel {
 public:
  explicit EditModel(bool read_only = false) : read_only_(read_only) {}
  // One typed character; true when the text changed (EN_CHANGE follows).
  bool type(char c, std::string& text) const;
  void set_read_only(bool on) { read_only_ = on; }
  void set_limit(size_t limit) { limit_ = limit; }
  size_t limit() const { return limit_; }

 private:
  bool read_only_;
  size_t limit_ = 30000;
};

class ComboModel {
 public:
  explicit ComboModel(bool sorted = false) : sorted_(sorted) {}
  // Index of the new item.
  int add(std::string_view text);
  bool remove(int index);
  void reset();
  int count() const { return static_cast<int>(items_.size()); }
  const std::string& item(int index) const { return items_[index]; }
  const std::vector<std::string>& items() const { return items_; }
  // -1 clears the selection; an index out of range fails (false) and clears it too.
  bool select(int index);
  int selection() const { return selection_; }
  // Keyboard: step the selection by delta, staying inside the list; the
  // first character of an item selects it. True when the selection changed.
  bool step(int delta);
  bool select_by_char(char c);

 private:
  std::vector<std::string> items_;
  int selection_ = -1;
  bool sorted_;
};

}  // namespace twwin::models
