// The records that pass between the host runtime and an add-on library.
//
// On a 32-bit target every field sits at the byte offset the host expects
// (checked below); on a 64-bit target the same fields keep their order with
// natural widths, so pointers grow to 8 bytes and later offsets move.
#pragma once

#include <cstddef>
#include <cstdint>

namespace addon {

struct ServiceVector;
struct CallRecord;

// Handler status values.
inline constexpr std::int32_t kCompleted = 0;
inline constexpr std::int32_t kFailed = 2;

using Handler = std::int32_t (*)(CallRecord*);

// {length; pointer} text parameter or result.
struct TextDescriptor {
  std::uint32_t length;
  const char* text;
};

// The text descriptor at call record offset 8: a text argument in, or a
// host buffer (capacity from slot 98) that a handler fills and whose length
// it sets.
struct TextResult {
  std::uint32_t length;
  char* text;
};

struct BarSet;  // addon/bar_set.h

// The host's window record (offset 124): its window, the frame around it,
// the metrics the window add-ons size controls with, and the bar set a
// status-bar subroutine attached. Window handles are opaque here.
struct HostWindowRecord {
  std::uint8_t host_owned_0[48];
  std::int32_t form_rows;  // 0 for a window that is not a form
  std::uint8_t host_owned_52[8];
  std::int32_t form_width;  // in columns
  std::uint8_t host_owned_64[16];
  std::uint8_t title_font;  // host font number of the title
  std::uint8_t host_owned_81[3];
  std::int32_t char_width;   // average character width, pixels
  std::int32_t line_height;  // pixels
  std::uint8_t host_owned_92[36];
  void* window;
  void* frame;  // the frame around the window, or null
  std::uint32_t style;
  std::uint32_t ex_style;
  std::uint8_t host_owned_144[8];
  std::uint32_t title_length;
  const char* title;
  void* element_list;
  std::uint8_t host_owned_164[4];
  HostWindowRecord* parent;  // null at the top
  std::uint8_t host_owned_172[16];
  BarSet* bar_set;
  void* frame_object;  // the framework frame wrapping the window, or null
};

// The host's stream control block (offset 72): a handle, two counters and
// a limit; the rest is the host's.
struct StreamBlock {
  std::int32_t handle;
  std::int32_t counter4;
  std::uint32_t host_owned_8[2];
  std::int32_t counter16;
  std::uint32_t host_owned_20[7];
  std::int32_t limit;
};

// Opaque host lists and their entries (offset 60, slots 60 and 61).
struct HostList;
struct HostListEntry;

// A buffer handed between host and handler.
struct BufferDescriptor {
  std::uint8_t* data;
  std::uint32_t capacity;
  std::uint32_t position;  // read cursor; the reference position of a delta
  std::uint32_t length;    // bytes valid
};

// The host object at call record offset 96; only its hand-off function is
// ours to call.
struct HostContext {
  std::uint8_t host_owned[4164];
  std::int32_t (*hand_off)(CallRecord*);
};

// One of the host's font descriptions: letters "p" points, "s" character
// set, "h" pitch and family, each with a number, then "+" and the face name.
struct FontDescription {
  std::uint32_t length;
  const char* text;
};

// Sets a world transform on a device context (the XFORM is opaque here).
using WorldTransformFunction = void (*)(void* dc, const void* xform);

// The host structure the data block points at (offset 24).
struct HostStructure {
  void* resource_module;  // where button bitmaps come from; null outside IconDll
  std::uint8_t host_owned[1928];
  std::uint32_t font_count;
  void** screen_fonts;  // font handles by host font number
  const FontDescription* font_descriptions;
  std::uint32_t host_owned_1944[3];
  WorldTransformFunction world_transform;  // null when the host has none
};

// The block the Tarn export points at.
struct HostData {
  std::uint32_t host_owned[4];
  const std::uint8_t* char_class;  // indexed by character code
  void* instance;
  HostStructure* host_structure;
};

// Bit of HostData::char_class that marks an upper-case letter.
inline constexpr std::uint8_t kUpperCaseClass = 4;

struct CallRecord {
  std::uint32_t value_length;
  std::uint8_t* value;
  TextResult* text;
  std::uint32_t host_owned_12;
  std::uint32_t second_length;
  void* second_pointer;
  std::uint32_t further_length;
  void* further_pointer;
  std::int32_t status;
  const ServiceVector* services;
  std::int32_t integer;
  std::int32_t integer2;
  std::uint32_t host_owned_48[3];
  HostList* host_list;
  std::uint32_t host_owned_64[2];
  StreamBlock* stream_block;
  void* owner;
  std::uint32_t host_owned_80[4];
  HostContext* host_context;
  std::uint32_t host_owned_100[6];
  HostWindowRecord* window_context;
  BufferDescriptor* buffer;
  std::uint8_t host_owned_132[60];
  // One byte of host memory a handler may make the current value point at.
  std::uint8_t value_byte;
  std::uint8_t host_owned_193[3];
};

// Mode codes of the file services: two letters, the first in the low byte.
using ModeCode = std::uint16_t;
constexpr ModeCode mode_code(const char (&letters)[3]) {
  return static_cast<ModeCode>(static_cast<std::uint8_t>(letters[0]) |
                               static_cast<std::uint8_t>(letters[1]) << 8);
}
inline constexpr ModeCode kReadOnly = mode_code("ro");
inline constexpr ModeCode kReadWrite = mode_code("rw");
inline constexpr ModeCode kCreate = mode_code("cr");
static_assert(kReadOnly == 0x6f72 && kReadWrite == 0x7772 && kCreate == 0x7263);

// Error codes blockio32 passes to slots 41 and 92.
namespace error {
inline constexpr std::int32_t kNoBuffer = 35;
inline constexpr std::int32_t kValueTooShort = 66;
inline constexpr std::int32_t kValueEmpty = 67;
inline constexpr std::int32_t kNoOutputSize = 70;
inline constexpr std::int32_t kStreamFailed = 74;
inline constexpr std::int32_t kBeforeReference = 76;
inline constexpr std::int32_t kBeyondBounds = 77;
inline constexpr std::int32_t kSystemBase = 256;  // + system error number
// Class passed with every code to slot 92.
inline constexpr std::int32_t kReportClass = 3;
}  // namespace error

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TextDescriptor) == 8);
static_assert(sizeof(TextResult) == 8);
static_assert(offsetof(HostWindowRecord, form_rows) == 48);
static_assert(offsetof(HostWindowRecord, form_width) == 60);
static_assert(offsetof(HostWindowRecord, title_font) == 80);
static_assert(offsetof(HostWindowRecord, char_width) == 84);
static_assert(offsetof(HostWindowRecord, line_height) == 88);
static_assert(offsetof(HostWindowRecord, window) == 128);
static_assert(offsetof(HostWindowRecord, frame) == 132);
static_assert(offsetof(HostWindowRecord, style) == 136);
static_assert(offsetof(HostWindowRecord, ex_style) == 140);
static_assert(offsetof(HostWindowRecord, title_length) == 152);
static_assert(offsetof(HostWindowRecord, title) == 156);
static_assert(offsetof(HostWindowRecord, element_list) == 160);
static_assert(offsetof(HostWindowRecord, parent) == 168);
static_assert(offsetof(HostWindowRecord, bar_set) == 188);
static_assert(offsetof(HostWindowRecord, frame_object) == 192);
static_assert(sizeof(FontDescription) == 8);
static_assert(offsetof(HostStructure, resource_module) == 0);
static_assert(offsetof(HostStructure, font_count) == 1932);
static_assert(offsetof(HostStructure, screen_fonts) == 1936);
static_assert(offsetof(HostStructure, font_descriptions) == 1940);
static_assert(offsetof(HostStructure, world_transform) == 1956);
static_assert(offsetof(StreamBlock, counter4) == 4);
static_assert(offsetof(StreamBlock, counter16) == 16);
static_assert(offsetof(StreamBlock, limit) == 48);
static_assert(sizeof(BufferDescriptor) == 16);
static_assert(offsetof(BufferDescriptor, capacity) == 4);
static_assert(offsetof(BufferDescriptor, position) == 8);
static_assert(offsetof(BufferDescriptor, length) == 12);
static_assert(offsetof(HostContext, hand_off) == 4164);
static_assert(offsetof(HostData, char_class) == 16);
static_assert(offsetof(HostData, instance) == 20);
static_assert(offsetof(HostData, host_structure) == 24);
static_assert(offsetof(CallRecord, value_length) == 0);
static_assert(offsetof(CallRecord, value) == 4);
static_assert(offsetof(CallRecord, text) == 8);
static_assert(offsetof(CallRecord, second_length) == 16);
static_assert(offsetof(CallRecord, second_pointer) == 20);
static_assert(offsetof(CallRecord, further_length) == 24);
static_assert(offsetof(CallRecord, further_pointer) == 28);
static_assert(offsetof(CallRecord, status) == 32);
static_assert(offsetof(CallRecord, services) == 36);
static_assert(offsetof(CallRecord, integer) == 40);
static_assert(offsetof(CallRecord, integer2) == 44);
static_assert(offsetof(CallRecord, host_list) == 60);
static_assert(offsetof(CallRecord, stream_block) == 72);
static_assert(offsetof(CallRecord, owner) == 76);
static_assert(offsetof(CallRecord, host_context) == 96);
static_assert(offsetof(CallRecord, window_context) == 124);
static_assert(offsetof(CallRecord, buffer) == 128);
static_assert(offsetof(CallRecord, value_byte) == 192);
#endif

}  // namespace addon
