// The bar set a status-bar subroutine attaches to a host window record
// (HostWindowRecord::bar_set): the bars' windows, the current item the
// toolbar subroutines work on, the custom band template and the status
// part widths, which run on past the fixed part of the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "addon/abi.h"

namespace addon {

// One entry of the command-tip table, indexed by command id modulo 4096.
struct CommandTip {
  std::uint32_t length;
  const char* text;
};
inline constexpr std::uint32_t kCommandTipCount = 4096;

// One control of a custom tool band.
struct BandItem {
  std::uint8_t bytes[104];
};

// The template a custom tool band window builds its controls from.
struct BandTemplate {
  static constexpr int kMaxItems = 32;
  BandItem items[kMaxItems];
  char caption[32];
  std::uint32_t band_style;
  std::uint32_t band_id;
  std::uint32_t item_count;
};

struct BarSet {
  void* status_bar;
  void* rebar;
  void* owner;          // the frame window of the host window record
  void* current_child;  // the toolbar or control the next subroutine works on
  void* tooltip;
  std::uint32_t part_count;
  std::uint32_t size;  // of this record in bytes
  std::int32_t status_height;
  CommandTip* tips;  // kCommandTipCount entries
  std::int32_t band_index;
  std::int32_t child_width;
  std::int32_t child_height;
  // The item settings, reset together.
  std::int32_t bitmap_index;
  std::int32_t button_index;
  std::uint32_t style;
  std::uint32_t ex_style;
  std::int32_t control_width;
  std::int32_t control_height;
  void* font;
  char class_name[64];
  BandTemplate band_template;
  // part_count widths follow: a negative one reaches the right edge.
  std::int32_t part_widths[1];
};

// The part widths after the fixed part of the record.
inline std::int32_t* part_widths(BarSet& bars) {
  return reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uint8_t*>(&bars) +
                                         offsetof(BarSet, part_widths));
}
inline const std::int32_t* part_widths(const BarSet& bars) {
  return part_widths(const_cast<BarSet&>(bars));
}

// The record's size for `parts` status parts.
constexpr std::uint32_t bar_set_size(std::uint32_t parts) {
  return static_cast<std::uint32_t>(offsetof(BarSet, part_widths)) + 8 * parts;
}

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(CommandTip) == 8);
static_assert(sizeof(BandTemplate) == 3372);
static_assert(offsetof(BandTemplate, caption) == 3328);
static_assert(offsetof(BandTemplate, band_style) == 3360);
static_assert(offsetof(BandTemplate, band_id) == 3364);
static_assert(offsetof(BandTemplate, item_count) == 3368);
static_assert(offsetof(BarSet, rebar) == 4);
static_assert(offsetof(BarSet, owner) == 8);
static_assert(offsetof(BarSet, current_child) == 12);
static_assert(offsetof(BarSet, tooltip) == 16);
static_assert(offsetof(BarSet, part_count) == 20);
static_assert(offsetof(BarSet, size) == 24);
static_assert(offsetof(BarSet, status_height) == 28);
static_assert(offsetof(BarSet, tips) == 32);
static_assert(offsetof(BarSet, band_index) == 36);
static_assert(offsetof(BarSet, child_width) == 40);
static_assert(offsetof(BarSet, child_height) == 44);
static_assert(offsetof(BarSet, bitmap_index) == 48);
static_assert(offsetof(BarSet, button_index) == 52);
static_assert(offsetof(BarSet, style) == 56);
static_assert(offsetof(BarSet, ex_style) == 60);
static_assert(offsetof(BarSet, control_width) == 64);
static_assert(offsetof(BarSet, control_height) == 68);
static_assert(offsetof(BarSet, font) == 72);
static_assert(offsetof(BarSet, class_name) == 76);
static_assert(offsetof(BarSet, band_template) == 140);
static_assert(offsetof(BarSet, part_widths) == 3512);
static_assert(bar_set_size(2) == 3528);
#endif

}  // namespace addon
