/*
 * Keeps a tooltip's tools, keyed by window and id, and the index of the tool whose tip shows.
 * mouse_move picks the first fitting tool in list order, while remove and deactivation drop the
 * shown index.
 */
#include "platform/win/controls/tooltip_model.h"

namespace twwin::models {

void TooltipModel::add(const Tool& tool) {
  if (Tool* same = find(tool.window, tool.id)) {
    *same = tool;
    return;
  }
  tools_.push_back(tool);
}

bool TooltipModel::remove(uint32_t window, uintptr_t id) {
  for (size_t i = 0; i < tools_.size(); ++i) {
    if (tools_[i].window == window && tools_[i].id == id) {
      tools_.erase(tools_.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing shifts every later index, so the shown index could name another tool; it is
      // dropped rather than adjusted.
      shown_.reset();
      return true;
    }
  }
  return false;
}

TooltipModel::Tool* TooltipModel::find(uint32_t window, uintptr_t id) {
  for (Tool& t : tools_) {
    if (t.window == window && t.id == id) return &t;
  }
  return nullptr;
}

void TooltipModel::set_active(bool on) {
  active_ = on;
  if (!on) shown_.reset();
}

std::optional<int> TooltipModel::mouse_move(uint32_t window, Rect client, int x, int y) {
  shown_.reset();
  if (!active_) return shown_;
  for (int i = 0; i < count(); ++i) {
    const Tool& t = tools_[i];
    bool whole = (t.flags & kToolIdIsWindow) != 0;
    // With kToolIdIsWindow the id is the window to match and its whole client rectangle is the hit
    // area.
    uint32_t tool_window = whole ? static_cast<uint32_t>(t.id) : t.window;
    if (tool_window != window) continue;
    if (!(whole ? client : t.rect).contains(x, y)) continue;
    if (t.text.empty() && !t.text_callback) continue;
    shown_ = i;
    break;
  }
  return shown_;
}

}  // namespace twwin::models
