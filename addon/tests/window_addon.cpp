// A test add-on for the host's windows: it reads numbers through the host's
// readers, attaches a bar set to the call's host window as a status-bar
// subroutine does, and keeps a pointer into a value past its call.
#include <cstring>

#include "addon/bar_set.h"
#include "addon/linkage.h"
#include "addon/services.h"
#include "platform/win/twwin.h"

namespace {

using addon::CallRecord;
namespace slot = addon::slot;

// Slots 45, 46 and 47 over the same value; each result and how many bytes
// it took go to slot 99 (the real number in thousandths).
std::int32_t numbers(CallRecord* r) {
  const auto& s = *r->services;
  const std::uint32_t length = r->value_length;
  std::uint8_t* const start = r->value;
  const std::uint32_t flags = s.call<slot::ReadFlags>(r);
  s.call<slot::StoreValue>(r, static_cast<std::int32_t>(flags),
                           static_cast<std::int32_t>(length - r->value_length));
  addon::TextCursor cursor{length, start};
  const std::int32_t n = s.call<slot::ReadNumber>(&cursor);
  s.call<slot::StoreValue>(r, n, static_cast<std::int32_t>(length - cursor.remaining));
  r->value_length = length;
  r->value = start;
  const double real = s.call<slot::ReadReal>(r);
  s.call<slot::StoreValue>(r, static_cast<std::int32_t>(real * 1000),
                           static_cast<std::int32_t>(length - r->value_length));
  r->value_length = length;
  r->value = start;
  return 0;
}

twwin::HWND handle(const void* p) {
  return static_cast<twwin::HWND>(reinterpret_cast<std::uintptr_t>(p));
}
void* pointer(twwin::HWND h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }

void resize(twwin::HWND owner) {
  twwin::RECT rc{};
  twwin::GetClientRect(owner, &rc);
  twwin::SendMessageA(owner, twwin::WM_SIZE, 0, twwin::MAKELPARAM(rc.right, rc.bottom));
}

// A status bar and a rebar on the frame of the call's host window for the
// length of the block: part count from the integer, widths after "p".
std::int32_t bars(CallRecord* r) {
  const auto& s = *r->services;
  addon::HostWindowRecord* w = r->window_context;
  if (w == nullptr || w->frame == nullptr) return 0;
  const auto parts = static_cast<std::uint32_t>(r->integer);
  const std::uint32_t size = addon::bar_set_size(parts);
  auto* set = static_cast<addon::BarSet*>(s.call<slot::AllocateResult>(r, size));
  if (set == nullptr) return addon::kFailed;
  set->part_count = parts;
  set->size = size;
  addon::TextCursor cursor{r->value_length, r->value};
  for (std::uint32_t i = 0; i < parts && cursor.remaining > 0;) {
    const char c = static_cast<char>(*cursor.text);
    ++cursor.text;
    --cursor.remaining;
    if (c == 'p') addon::part_widths(*set)[i++] = s.call<slot::ReadNumber>(&cursor);
  }
  const twwin::HWND owner = handle(w->frame);
  const auto instance =
      static_cast<twwin::HINSTANCE>(reinterpret_cast<std::uintptr_t>(Tarn->instance));
  set->owner = w->frame;
  set->status_bar = pointer(twwin::CreateWindowExA(0, "msctls_statusbar32", "Ready",
                                                   twwin::WS_CHILD | twwin::WS_VISIBLE, 0, 0, 0, 0,
                                                   owner, 0, instance, nullptr));
  set->rebar =
      pointer(twwin::CreateWindowExA(0, "ReBarWindow32", "", twwin::WS_CHILD | twwin::WS_VISIBLE, 0,
                                     0, 0, 0, owner, 0, instance, nullptr));
  addon::BarSet* outer = w->bar_set;
  w->bar_set = set;
  resize(owner);
  s.call<slot::RunWithResult>(r);
  twwin::DestroyWindow(handle(set->rebar));
  twwin::DestroyWindow(handle(set->status_bar));
  w->bar_set = outer;
  s.call<slot::ReleaseResult>(r, set, size);
  resize(owner);
  return r->status;
}

// Writes the byte after the value and puts it back, as a handler that
// terminates a value for one message does, and keeps a pointer to the value.
const std::uint8_t* g_kept = nullptr;
std::uint32_t g_kept_length = 0;
std::int32_t keep(CallRecord* r) {
  if (r->value == nullptr) return addon::kFailed;
  const std::uint8_t saved = r->value[r->value_length];
  r->value[r->value_length] = 0;
  r->value[r->value_length] = saved;
  g_kept = r->value;
  g_kept_length = r->value_length;
  return 0;
}

// The text result becomes what the kept pointer shows now.
std::int32_t kept(CallRecord* r) {
  char* text = r->services->call<slot::SetTextResult>(r, g_kept_length, ' ');
  if (text == nullptr || g_kept == nullptr) return addon::kFailed;
  std::memcpy(text, g_kept, g_kept_length);
  return 0;
}

constinit const addon::SubroutineEntry kSubroutines[] = {
    {"Numbers", &numbers, 0x7101, {}},
    {"Bars", &bars, 0x7102, {}},
    {"Keep", &keep, 0x7103, {}},
    {"Kept", &kept, 0x7104, {}},
    {},
};

}  // namespace

TW_ADDON_LINKAGE(nullptr, {addon::kind::kSubroutines, kSubroutines})
