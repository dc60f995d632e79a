// Structures, messages and styles of the common controls (status bar, rebar,
// toolbar, tooltips) and of the simple controls (button, edit, combo box,
// static), with the names and values the add-ons use.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/types.h"

namespace twwin {

// Class names.
inline constexpr const char STATUSCLASSNAMEA[] = "msctls_statusbar32";
// Each class name is a narrow string, to go with the A-suffixed functions and messages declared
// below.
inline constexpr const char REBARCLASSNAMEA[] = "ReBarWindow32";
inline constexpr const char TOOLBARCLASSNAMEA[] = "ToolbarWindow32";
inline constexpr const char TOOLTIPS_CLASSA[] = "tooltips_class32";
inline constexpr const char WC_BUTTONA[] = "Button";
inline constexpr const char WC_EDITA[] = "Edit";
inline constexpr const char WC_COMBOBOXA[] = "ComboBox";
inline constexpr const char WC_STATICA[] = "Static";

// Styles every bar control shares.
inline constexpr DWORD CCS_TOP = 0x0001;
inline constexpr DWORD CCS_NOMOVEY = 0x0002;
// CCS_BOTTOM is CCS_TOP | CCS_NOMOVEY (0x0001 | 0x0002), so a style with CCS_BOTTOM also passes a
// bit test for CCS_TOP; top and bottom are told apart by comparing the two low bits as one value.
inline constexpr DWORD CCS_BOTTOM = 0x0003;
inline constexpr DWORD CCS_NORESIZE = 0x0004;
inline constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
inline constexpr DWORD CCS_NODIVIDER = 0x0040;

// ---------------------------------------------------------------------------
// Status bar.

inline constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// Control messages count from WM_USER, and one number means different things per class:
// SB_SETTEXTA, RB_INSERTBANDA, TB_ENABLEBUTTON and TTM_ACTIVATE are all WM_USER + 1, so a message
// only has meaning together with the class of the window it is sent to.
inline constexpr UINT SB_SETTEXTA = WM_USER + 1;
inline constexpr UINT SB_GETTEXTA = WM_USER + 2;
inline constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
inline constexpr UINT SB_SETPARTS = WM_USER + 4;
inline constexpr UINT SB_GETPARTS = WM_USER + 6;
inline constexpr UINT SB_GETRECT = WM_USER + 10;
inline constexpr UINT SB_SIMPLE = WM_USER + 9;
inline constexpr UINT SB_ISSIMPLE = WM_USER + 14;

// Drawing types (bits 8-15 of SB_SETTEXTA's wParam).
inline constexpr WPARAM SBT_NOBORDERS = 0x0100;
inline constexpr WPARAM SBT_POPOUT = 0x0200;
// 0x00FF fills the low byte, where SB_SETTEXTA's wParam carries the part index, and equals
// models::kStatusSimplePart (255).
inline constexpr WPARAM SBT_SIMPLEID = 0x00FF;  // part index of the simple-mode text

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);

// ---------------------------------------------------------------------------
// Rebar.

inline constexpr DWORD RBS_TOOLTIPS = 0x0100;
// Rebar, toolbar and status bar styles start at 0x0100, clear of the CCS_ bits (0x0001 to 0x0040),
// so one window style can carry both kinds.
inline constexpr DWORD RBS_VARHEIGHT = 0x0200;
inline constexpr DWORD RBS_BANDBORDERS = 0x0400;
inline constexpr DWORD RBS_FIXEDORDER = 0x0800;
inline constexpr DWORD RBS_AUTOSIZE = 0x2000;
inline constexpr DWORD RBS_DBLCLKTOGGLE = 0x8000;

inline constexpr UINT RBBS_BREAK = 0x0001;
inline constexpr UINT RBBS_FIXEDSIZE = 0x0002;
inline constexpr UINT RBBS_CHILDEDGE = 0x0004;
inline constexpr UINT RBBS_HIDDEN = 0x0008;
inline constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;
inline constexpr UINT RBBS_NOGRIPPER = 0x0100;

// Each RBBIM_ bit goes in REBARBANDINFOA::fMask to name the fields a band message takes; the bits
// are distinct powers of two and combine with |.
inline constexpr UINT RBBIM_STYLE = 0x0001;
inline constexpr UINT RBBIM_COLORS = 0x0002;
inline constexpr UINT RBBIM_TEXT = 0x0004;
inline constexpr UINT RBBIM_IMAGE = 0x0008;
inline constexpr UINT RBBIM_CHILD = 0x0010;
inline constexpr UINT RBBIM_CHILDSIZE = 0x0020;
inline constexpr UINT RBBIM_SIZE = 0x0040;
inline constexpr UINT RBBIM_BACKGROUND = 0x0080;
inline constexpr UINT RBBIM_ID = 0x0100;
inline constexpr UINT RBBIM_IDEALSIZE = 0x0200;
inline constexpr UINT RBBIM_LPARAM = 0x0400;
inline constexpr UINT RBBIM_HEADERSIZE = 0x0800;

inline constexpr UINT RB_INSERTBANDA = WM_USER + 1;
inline constexpr UINT RB_DELETEBAND = WM_USER + 2;
inline constexpr UINT RB_SETBANDINFOA = WM_USER + 6;
inline constexpr UINT RB_GETRECT = WM_USER + 9;
inline constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
inline constexpr UINT RB_GETROWCOUNT = WM_USER + 13;
inline constexpr UINT RB_GETROWHEIGHT = WM_USER + 14;
inline constexpr UINT RB_IDTOINDEX = WM_USER + 16;
inline constexpr UINT RB_GETTOOLTIPS = WM_USER + 17;
inline constexpr UINT RB_SETTOOLTIPS = WM_USER + 18;
inline constexpr UINT RB_GETBARHEIGHT = WM_USER + 27;
inline constexpr UINT RB_GETBANDINFOA = WM_USER + 29;
inline constexpr UINT RB_MAXIMIZEBAND = WM_USER + 31;
inline constexpr UINT RB_SHOWBAND = WM_USER + 35;

// cbSize comes first so a receiver can check it with rebar_band_info_size_ok before reading any
// other field; on 32-bit builds the layout is 80 bytes, as asserted at the end.
struct REBARBANDINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
};

// ---------------------------------------------------------------------------
// Toolbar.

inline constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_LIST = 0x1000;

// Button styles are BYTEs because TBBUTTON::fsStyle is one; BTNS_BUTTON is 0, the absence of every
// other bit, so no bit test finds it.
inline constexpr BYTE BTNS_BUTTON = 0x00;
inline constexpr BYTE BTNS_SEP = 0x01;
inline constexpr BYTE BTNS_CHECK = 0x02;
inline constexpr BYTE BTNS_GROUP = 0x04;
// BTNS_CHECKGROUP is 0x06, so a bit test for BTNS_CHECK alone also matches it; a grouped check
// button needs both bits tested.
inline constexpr BYTE BTNS_CHECKGROUP = BTNS_GROUP | BTNS_CHECK;
inline constexpr BYTE BTNS_AUTOSIZE = 0x10;
inline constexpr BYTE BTNS_SHOWTEXT = 0x40;

inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;

inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
inline constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
inline constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
inline constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
inline constexpr UINT TB_SETSTATE = WM_USER + 17;
inline constexpr UINT TB_GETSTATE = WM_USER + 18;
inline constexpr UINT TB_ADDBITMAP = WM_USER + 19;
inline constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
inline constexpr UINT TB_GETITEMRECT = WM_USER + 29;
inline constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
inline constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
inline constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
inline constexpr UINT TB_AUTOSIZE = WM_USER + 33;
inline constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
inline constexpr UINT TB_SETTOOLTIPS = WM_USER + 36;
inline constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
inline constexpr UINT TB_GETMAXSIZE = WM_USER + 83;

// TBADDBITMAP.hInst for the control's own standard images (not provided here).
inline const HINSTANCE HINST_COMMCTRL = static_cast<HINSTANCE>(-1);

// hInst decides how nID is read: 0 makes nID a bitmap handle, HINST_COMMCTRL asks for the
// control's own images.
struct TBADDBITMAP {
  HINSTANCE hInst;  // 0: nID is a bitmap handle
  UINT_PTR nID;
};

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  // The padding puts dwData on pointer alignment: on 32-bit builds 4+4+1+1+2 = 12 bytes precede it
  // and the whole is 20 bytes; on 64-bit builds 4+4+1+1+6 = 16 precede it and the whole is 32.
  BYTE bReserved[sizeof(void*) == 8 ? 6 : 2];
  DWORD_PTR dwData;
  LONG_PTR iString;  // a string pointer (copied), or a small index: no text
};

// ---------------------------------------------------------------------------
// Tooltips.

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

// Tool flags go in TOOLINFOA::uFlags; with TTF_IDISHWND, uId holds a window handle instead of a
// chosen id.
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRANSPARENT = 0x0100;

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
inline constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
inline constexpr UINT TTM_DELTOOLA = WM_USER + 5;
inline constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
inline constexpr UINT TTM_GETTEXTA = WM_USER + 11;
inline constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_ENUMTOOLSA = WM_USER + 14;
inline constexpr UINT TTM_POP = WM_USER + 28;

// -1 through intptr_t gives the pointer with every bit set: a sentinel stored in lpszText and
// compared by value, not text to read.
inline const LPSTR LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<std::intptr_t>(-1));

// On 32-bit builds this is 44 bytes with lParam at offset 40; on 64-bit builds the handles and
// pointers grow to 8 bytes, lParam lands at 56 and the whole is 64, which is why kToolInfoSizeV1
// differs by build.
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};

// The first form of the structure, without lParam, is accepted too.
inline constexpr UINT kToolInfoSizeV1 = offsetof(TOOLINFOA, lParam);

// ---------------------------------------------------------------------------
// Button, edit, combo box, static.

inline constexpr DWORD BS_PUSHBUTTON = 0x0;
// Button types are small whole values in the low bits, not flags: BS_AUTORADIOBUTTON (0x9) shares
// its low bit with BS_DEFPUSHBUTTON (0x1), and BS_AUTOCHECKBOX (0x3) contains BS_CHECKBOX (0x2),
// so a type is found by comparing the low bits as one value.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
// Notification codes such as BN_CLICKED travel in the high word of WM_COMMAND's wParam, with the
// control id in the low word, as notify_parent builds it.
inline constexpr WORD BN_CLICKED = 0;

inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr WORD EN_CHANGE = 0x0300;

inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// CBS_DROPDOWNLIST (0x3) includes the CBS_DROPDOWN bit (0x2), so a drop-down list also passes a
// bit test for CBS_DROPDOWN.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;

// Static alignments are values, not bits: SS_LEFT is 0 and SS_CENTER and SS_RIGHT share no bit, so
// left is the absence of both.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr WORD STN_CLICKED = 0;

inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_DOWN = 0x28;

// The sizes the add-ons were written against. The add-ons state them as
// numbers, so the controls take them on every build as well as the native
// sizeof (the fields are always read in the native layout).
inline constexpr UINT kRebarBandInfoSize32 = 80;
inline constexpr UINT kTbButtonSize32 = 20;
inline constexpr UINT kToolInfoSize32 = 44;
inline constexpr UINT kToolInfoSizeV1_32 = 40;

// On 32-bit builds both sizes are 80 and this is one comparison; on 64-bit builds it accepts the
// native size or 80.
inline bool rebar_band_info_size_ok(UINT size) {
  return size == sizeof(REBARBANDINFOA) || size == kRebarBandInfoSize32;
}
inline bool tb_button_size_ok(UINT size) {
  return size == sizeof(TBBUTTON) || size == kTbButtonSize32;
}
// Four sizes pass: the native whole and first-form sizes (64 and 56 on 64-bit builds) and the
// 32-bit ones (44 and 40); on 32-bit builds the pairs coincide.
inline bool tool_info_size_ok(UINT size) {
  return size == sizeof(TOOLINFOA) || size == kToolInfoSizeV1 || size == kToolInfoSize32 ||
         size == kToolInfoSizeV1_32;
}

#if UINTPTR_MAX == 0xFFFFFFFFu
// Only in 32-bit builds, where pointers take 4 bytes, must the native layout equal the stated
// numbers; these checks keep sizeof and the constants above in step.
static_assert(sizeof(REBARBANDINFOA) == 80);
static_assert(sizeof(TBBUTTON) == 20);
static_assert(sizeof(TOOLINFOA) == 44);
static_assert(sizeof(TBADDBITMAP) == 8);
#endif

}  // namespace twwin
