// The tooltip control's tools and which tip shows, without any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/controls/layout.h"

namespace twwin::models {

inline constexpr uint32_t kToolIdIsWindow = 0x1;  // TTF_IDISHWND: the id is the tool window
inline constexpr uint32_t kToolSubclass = 0x10;   // TTF_SUBCLASS

class TooltipModel {
 public:
  struct Tool {
    uint32_t window = 0;
    uintptr_t id = 0;
    uint32_t flags = 0;
    Rect rect;  // in the tool window's client coordinates
    uint32_t instance = 0;
    std::string text;
    bool text_callback = false;  // LPSTR_TEXTCALLBACK: the owner gives the text
  };

  // A tool with the same window and id replaces the earlier one.
  void add(const Tool& tool);
  bool remove(uint32_t window, uintptr_t id);
  Tool* find(uint32_t window, uintptr_t id);
  int count() const { return static_cast<int>(tools_.size()); }
  const Tool& tool(int index) const { return tools_[index]; }
  const std::vector<Tool>& tools() const { return tools_; }

  void set_active(bool on);
  bool active() const { return active_; }

  // The mouse moved to (x, y) in the client area of `window` (whose client
  // rectangle is `client`, for tools that are whole windows). Returns the
  // index of the tool whose tip shows afterwards, or nothing.
  std::optional<int> mouse_move(uint32_t window, Rect client, int x, int y);
  // The mouse left or clicked: the tip goes.
  void hide() { shown_.reset(); }
  std::optional<int> shown() const { return shown_; }

 private:
  std::vector<Tool> tools_;
  std::optional<int> shown_;
  bool active_ = true;
};

}  // namespace twwin::models
