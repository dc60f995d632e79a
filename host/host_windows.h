// The host's own windows on the window layer: host window records (a frame
// "TarnHostFrame" around a client "TarnHostWindow", a frameless window, or a
// child of another record's window), the controls a script puts in them,
// the messages they receive, and the screen fonts of the host structure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/abi.h"
#include "host/call.h"
#include "platform/win/types.h"

namespace host {

struct NewWindow {
  std::string name;
  int x = 40, y = 40, width = 360, height = 240;
  std::string title;
  bool frameless = false;
  std::string parent;  // the name of the record whose window holds this one
  std::optional<int> char_width, line_height;
};

class HostWindows {
 public:
  HostWindows();
  ~HostWindows();
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;

  // The record of a new host window, or null with the reason in `error`.
  addon::HostWindowRecord* make(const NewWindow& wanted, std::string& error);
  addon::HostWindowRecord* find(std::string_view name);
  addon::HostWindowRecord* last();  // the one made last, or null
  std::string name_of(const addon::HostWindowRecord& record) const;
  // The top-level window that holds a record's window (its frame, itself).
  twwin::HWND top_level(const addon::HostWindowRecord& record) const;

  // Screen fonts: description `number` (the letters "p", "s", "h" with a
  // number, "+" and the face name) and its font; false when out of range.
  bool set_font(std::size_t number, std::string description);
  addon::HostStructure& structure() { return structure_; }

  // The messages received, in order; whoever reads them clears them.
  std::vector<WindowEvent>& events() { return events_; }

  // The bar set of a record as a JSON object, or "null".
  static std::string describe_bar_set(const addon::BarSet* bars);

  static constexpr std::size_t kMaxFonts = 64;

 public:
  struct Entry;  // one record with its name and title

 private:
  static twwin::LRESULT frame_proc(twwin::HWND, twwin::UINT, twwin::WPARAM, twwin::LPARAM);
  static twwin::LRESULT window_proc(twwin::HWND, twwin::UINT, twwin::WPARAM, twwin::LPARAM);
  static bool record_message(Entry& entry, twwin::UINT msg, twwin::WPARAM wp, twwin::LPARAM lp);
  static Entry* entry_during(twwin::HWND hwnd, twwin::UINT msg, twwin::LPARAM lp);
  static bool recorded(Entry& entry, twwin::UINT msg, twwin::WPARAM wp, twwin::LPARAM lp);
  static void lay_out(Entry& entry);
  void rebuild_fonts();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<WindowEvent> events_;
  addon::HostStructure structure_{};
  std::vector<std::string> descriptions_;
  std::vector<addon::FontDescription> description_records_;
  std::vector<void*> screen_fonts_;
};

}  // namespace host
