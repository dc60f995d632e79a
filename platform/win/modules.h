// Resource modules opened as data files, and the menus loaded from them.
#pragma once

#include "platform/win/types.h"

namespace twwin {

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;

// Resource types as MAKEINTRESOURCEA values.
inline constexpr WORD RT_BITMAP_ID = 2;
inline constexpr WORD RT_MENU_ID = 4;
inline constexpr WORD RT_STRING_ID = 6;
inline constexpr WORD RT_RCDATA_ID = 10;

// Menu item flags (GetMenuState).
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Only data files: a PE32 or PE32+ file is read, never run. Without one of
// the data-file flags, or with a file handle, the call fails.
HMODULE LoadLibraryExA(LPCSTR path, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// name and type: a string ("#12" is the number 12) or MAKEINTRESOURCEA.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's bytes, inside the module: valid until FreeLibrary.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Copies at most size - 1 bytes (Windows-1252) and a NUL; returns the bytes
// copied, 0 when there is no such string.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);
// A bitmap resource as a 32-bit GDI bitmap.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for pop-ups and bad positions
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF when there is none

}  // namespace twwin
