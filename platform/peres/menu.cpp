// Standard menu templates: a 4-byte header (version 0, offset of the first
// item after it), then items. An item is its flags, its command id (absent
// for pop-ups) and a NUL-terminated UTF-16 text; a pop-up's items follow it
// straight away, and the last item of every level carries the end flag.
#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

using detail::fits;
using detail::u16_at;

namespace {

class MenuReader {
 public:
  explicit MenuReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Error read(Menu& menu) {
    if (!fits(bytes_, 0, 4)) return Error::kTruncated;
    if (u16_at(bytes_, 0) != 0) return Error::kUnsupported;  // the extended form
    at_ = std::uint64_t{4} + u16_at(bytes_, 2);
    return level(menu.items, 1);
  }

 private:
  Error level(std::vector<MenuItem>& items, int depth) {
    if (depth > kMaxMenuDepth) return Error::kBadMenu;
    for (;;) {
      MenuItem item;
      std::uint16_t flags = 0;
      if (!word(flags)) return Error::kTruncated;
      if ((flags & kMfPopup) == 0 && !word(item.id)) return Error::kTruncated;
      if (!text(item.text)) return Error::kTruncated;
      item.flags = flags & ~kMfEnd;
      if (item.is_popup()) {
        if (const Error e = level(item.children, depth + 1); e != Error::kNone) return e;
      }
      items.push_back(std::move(item));
      if ((flags & kMfEnd) != 0) return Error::kNone;
    }
  }

  bool word(std::uint16_t& out) {
    if (!fits(bytes_, at_, 2)) return false;
    out = u16_at(bytes_, static_cast<std::size_t>(at_));
    at_ += 2;
    return true;
  }

  bool text(std::u16string& out) {
    for (;;) {
      std::uint16_t c = 0;
      if (!word(c)) return false;
      if (c == 0) return true;
      out += static_cast<char16_t>(c);
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::uint64_t at_ = 0;
};

}  // namespace

Result<Menu> read_menu(std::span<const std::uint8_t> menu_template) {
  Menu menu;
  if (const Error e = MenuReader(menu_template).read(menu); e != Error::kNone) return e;
  return menu;
}

}  // namespace peres
