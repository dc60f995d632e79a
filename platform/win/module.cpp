// Resource modules over the PE resource reader, and the menus from them.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/peres/peres.h"
#include "platform/win/internal.h"
#include "platform/win/modules.h"

namespace twwin {
namespace {

// Ties a resource entry to the module that owns it; entry points into that module's peres::Module
// in the modules table, so FreeLibrary drops every ResourceRef of the module along with it.
struct ResourceRef {
  HMODULE module;
  const peres::Entry* entry;
};

// A loaded menu shares the module's parsed template; sub-menus are handles
// of their own onto one item list.
struct MenuRef {
  // items points either at root->items or at some pop-up's children inside root; the shared root
  // keeps that list alive while any handle onto it remains, even after the module is freed.
  std::shared_ptr<const peres::Menu> root;
  const std::vector<peres::MenuItem>* items;
};

struct ModuleTables {
  std::unordered_map<HMODULE, peres::Module> modules;
  std::unordered_map<HRSRC, ResourceRef> resources;
  std::unordered_map<HMENU, MenuRef> menus;
};

ModuleTables& mt() {
  static ModuleTables t;
  return t;
}

const peres::Module* module_of(HMODULE h) {
  const auto it = mt().modules.find(h);
  // The pointer stays valid while other modules are added, since unordered_map does not move its
  // elements on rehash; only erasing this module ends it.
  return it == mt().modules.end() ? nullptr : &it->second;
}

peres::ResourceId id_of(LPCSTR name) {
  // A numeric id travels in the pointer value itself and only its low 16 bits are kept:
  // MAKEINTRESOURCEA(4) becomes the number 4, while a real string is parsed.
  if (IS_INTRESOURCE(name)) {
    return peres::ResourceId::number(
        static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name)));
  }
  return peres::ResourceId::parse(name);
}

const ResourceRef* resource_of(HMODULE module, HRSRC h) {
  const auto it = mt().resources.find(h);
  // A handle found under another module, or whose module is no longer loaded, gives null, so
  // LoadResource and SizeofResource fail for it.
  if (it == mt().resources.end() || it->second.module != module || module_of(module) == nullptr) {
    return nullptr;
  }
  return &it->second;
}

const MenuRef* menu_of(HMENU h) {
  const auto it = mt().menus.find(h);
  return it == mt().menus.end() ? nullptr : &it->second;
}

const peres::MenuItem* item_of(HMENU menu, UINT item, UINT flags) {
  const MenuRef* m = menu_of(menu);
  if (m == nullptr) return nullptr;
  if ((flags & MF_BYPOSITION) != 0) {
    // A position is a zero-based index into this menu's own list only; pop-ups are not entered.
    return item < m->items->size() ? &(*m->items)[item] : nullptr;
  }
  // By command: the first item with that id, searching pop-ups too.
  std::vector<const std::vector<peres::MenuItem>*> todo{m->items};
  while (!todo.empty()) {
    const auto* list = todo.back();
    todo.pop_back();
    for (const peres::MenuItem& i : *list) {
      if (!i.is_popup() && i.id == item) return &i;
      if (i.is_popup()) todo.push_back(&i.children);
    }
  }
  return nullptr;
}

HMENU new_menu(std::shared_ptr<const peres::Menu> root, const std::vector<peres::MenuItem>* items) {
  const HMENU h = detail::new_handle();
  if (h != 0) mt().menus.emplace(h, MenuRef{std::move(root), items});
  return h;
}

}  // namespace

HMODULE LoadLibraryExA(LPCSTR path, HANDLE file, DWORD flags) {
  detail::ensure_started();
  constexpr DWORD kDataFile = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                              LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  // At least one data-file flag and nothing else: flags 0x02 or 0x22 pass, while 0, or 0x02 |
  // 0x08, fail.
  if (path == nullptr || file != 0 || (flags & kDataFile) == 0 || (flags & ~kDataFile) != 0) {
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return 0;
  peres::Result<peres::Module> module = peres::Module::load(std::move(bytes));
  if (!module) return 0;
  const HMODULE h = detail::new_handle();
  if (h == 0) return 0;
  mt().modules.emplace(h, *module);
  return h;
}

BOOL FreeLibrary(HMODULE module) {
  ModuleTables& t = mt();
  // Menus are left alone: each holds its own share of the parsed menu, so menu handles keep
  // working after their module is freed.
  if (t.modules.erase(module) == 0) return 0;
  for (auto it = t.resources.begin(); it != t.resources.end();) {
    it = it->second.module == module ? t.resources.erase(it) : std::next(it);
  }
  return 1;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  const peres::Module* m = module_of(module);
  if (m == nullptr || name == nullptr || type == nullptr) return 0;
  const peres::Entry* entry = m->find(id_of(type), id_of(name));
  if (entry == nullptr) return 0;
  // An entry that already has a handle gets the same one back, so repeated lookups do not grow the
  // table; the search is linear over all resource handles.
  for (const auto& [h, ref] : mt().resources) {
    if (ref.module == module && ref.entry == entry) return h;
  }
  const HRSRC h = detail::new_handle();
  if (h != 0) mt().resources.emplace(h, ResourceRef{module, entry});
  return h;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const ResourceRef* r = resource_of(module, resource);
  if (r == nullptr) return nullptr;
  // The bytes stay in the module; the caller only reads them.
  return const_cast<std::uint8_t*>(r->entry->data.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const ResourceRef* r = resource_of(module, resource);
  return r == nullptr ? 0 : static_cast<DWORD>(r->entry->data.size());
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // The buffer is emptied first, so every later failure leaves an empty string behind.
  buffer[0] = '\0';
  const peres::Module* m = module_of(module);
  if (m == nullptr || id > 0xFFFF) return 0;
  const std::optional<std::u16string> text = m->string(id);
  if (!text) return 0;
  const std::string bytes = peres::to_windows1252(*text);
  // Long strings are cut: with size 5 and the 11-byte text "Hello world", n is 4, "Hell" and a NUL
  // are written and 4 is returned.
  const int n = std::min<int>(size - 1, static_cast<int>(bytes.size()));
  std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  const peres::Module* m = module_of(module);
  if (m == nullptr || name == nullptr) return 0;
  const peres::Result<peres::Bitmap> bmp = m->bitmap(id_of(name));
  if (!bmp || bmp->width > 0x7FFFFFFF || bmp->height > 0x7FFFFFFF) return 0;
  // CreateBitmap takes 32-bit pixels blue first, which is 0x00RRGGBB read
  // as a little-endian word.
  std::vector<std::uint8_t> bits(bmp->pixels.size() * 4);
  for (std::size_t i = 0; i < bmp->pixels.size(); ++i) {
    const std::uint32_t p = bmp->pixels[i];
    // The fourth byte of each pixel stays 0 from the vector's zero fill, and any top byte of p is
    // dropped: 0x00FF8000 becomes the bytes 00 80 FF 00.
    bits[4 * i] = static_cast<std::uint8_t>(p);
    bits[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    bits[4 * i + 2] = static_cast<std::uint8_t>(p >> 16);
  }
  return CreateBitmap(static_cast<int>(bmp->width), static_cast<int>(bmp->height), 1, 32,
                      bits.data());
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  const peres::Module* m = module_of(module);
  if (m == nullptr || name == nullptr) return 0;
  peres::Result<peres::Menu> menu = m->menu(id_of(name));
  if (!menu) return 0;
  // The parsed menu moves into a shared allocation so that sub-menu handles from GetSubMenu can
  // share it.
  auto root = std::make_shared<const peres::Menu>(std::move(*menu));
  const auto* items = &root->items;
  return new_menu(std::move(root), items);
}

BOOL DestroyMenu(HMENU menu) { return mt().menus.erase(menu) != 0 ? 1 : 0; }

int GetMenuItemCount(HMENU menu) {
  const MenuRef* m = menu_of(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items->size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  const peres::MenuItem* i =
      position < 0 ? nullptr : item_of(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return i == nullptr || i->is_popup() ? 0xFFFFFFFFu : i->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  const peres::MenuItem* i =
      position < 0 ? nullptr : item_of(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (i == nullptr || !i->is_popup()) return 0;
  // menu_of cannot be null here, since item_of has just found the item; each call makes a new
  // handle, even for the same position, and each stays in the table until DestroyMenu is called on
  // it.
  return new_menu(menu_of(menu)->root, &i->children);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  const peres::MenuItem* i = item_of(menu, item, flags);
  if (i == nullptr) return 0;
  const std::string text = peres::to_windows1252(i->text);
  // Without a buffer the full length, not counting the NUL, is returned so the caller can size
  // one.
  if (buffer == nullptr || size <= 0) return static_cast<int>(text.size());
  const int n = std::min<int>(size - 1, static_cast<int>(text.size()));
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const peres::MenuItem* i = item_of(menu, item, flags);
  if (i == nullptr) return 0xFFFFFFFFu;
  UINT state = i->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (i->is_separator()) state |= MF_SEPARATOR;
  // A pop-up's child count goes in bits 8 upward: three children add 0x300.
  if (i->is_popup()) state |= static_cast<UINT>(i->children.size()) << 8;
  return state;
}

}  // namespace twwin
