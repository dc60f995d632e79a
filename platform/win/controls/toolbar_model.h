// The toolbar's buttons, image list and layout, without any window. Text
// widths come from the toolbar's font through a measure function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/controls/layout.h"

namespace twwin::models {

// The platform's values for button styles and states.
inline constexpr uint8_t kBtnSep = 0x1;
inline constexpr uint8_t kBtnCheck = 0x2;
inline constexpr uint8_t kBtnGroup = 0x4;
inline constexpr uint8_t kBtnAutosize = 0x10;
inline constexpr uint8_t kBtnShowText = 0x40;
inline constexpr uint8_t kStateChecked = 0x1;
inline constexpr uint8_t kStatePressed = 0x2;
inline constexpr uint8_t kStateEnabled = 0x4;
inline constexpr uint8_t kStateHidden = 0x8;

class ToolbarModel {
 public:
  struct Image {
    uint32_t bitmap = 0;  // bitmap handle the image is cut from
    int index = 0;        // position in that bitmap, in image widths
  };
  struct Button {
    int image = -1;
    int command = 0;
    uint8_t state = kStateEnabled;
    uint8_t style = 0;
    uintptr_t data = 0;
    std::string text;
    // Filled by layout():
    Rect rect;
  };
  struct Measure {
    std::function<int(std::string_view)> text_width;
    int text_height = 0;
  };

  ToolbarModel() = default;
  explicit ToolbarModel(Measure measure) : measure_(std::move(measure)) {}

  void set_measure(Measure measure) { measure_ = std::move(measure); }
  void set_list(bool on) { list_ = on; }
  void set_wrapable(bool on) { wrapable_ = on; }
  void set_width(int width) { width_ = width; }

  // Taken only while the image list is empty; later the first size stays.
  bool set_bitmap_size(Size size);
  Size bitmap_size() const { return bitmap_; }
  // Zero in either dimension keeps that dimension.
  void set_button_size(Size size);
  Size button_size() const { return button_; }

  // Appends count images cut from one bitmap; returns the first new index.
  int add_images(uint32_t bitmap, int count);
  int image_count() const { return static_cast<int>(images_.size()); }
  // Null for an index outside the list (-1, -2, ...: no image).
  const Image* image(int index) const;

  void add_button(Button button) { buttons_.push_back(std::move(button)); }
  int count() const { return static_cast<int>(buttons_.size()); }
  Button& button(int index) { return buttons_[index]; }
  const Button& button(int index) const { return buttons_[index]; }
  const std::vector<Button>& buttons() const { return buttons_; }
  int command_to_index(int command) const;

  bool set_checked(int command, bool on);
  bool set_enabled(int command, bool on);
  bool set_hidden(int command, bool on);
  bool set_state(int command, uint8_t state);
  // Index of the button under a point that a click would act on, or -1.
  int hit(int x, int y) const;
  // What a completed click does: toggles a check button (a group's check
  // button stays checked and unchecks its neighbours); returns the command
  // to send, or false when the button ignores clicks.
  bool click(int index, int& command);

  // Places every button; call after any change.
  void layout();
  bool item_rect(int index, Rect& out) const;
  Size max_size() const { return max_size_; }
  // Height the toolbar takes from TB_AUTOSIZE (without its divider).
  int content_height() const;
  bool text_shown(const Button& b) const;

 private:
  int text_width(std::string_view text) const;
  int button_width(const Button& b, int widest_text) const;
  int button_height() const;
  void uncheck_group_of(int index);
  bool set_state_bit(int command, uint8_t bit, bool on);

  Measure measure_;
  std::vector<Image> images_;
  std::vector<Button> buttons_;
  Size bitmap_{kToolbarBitmapCx, kToolbarBitmapCy};
  Size button_{kToolbarBitmapCx + kToolbarPadX, kToolbarBitmapCy + kToolbarPadY};
  Size max_size_;
  int width_ = 0;
  bool list_ = false;
  bool wrapable_ = false;
};

}  // namespace twwin::models
