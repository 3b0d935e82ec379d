// The window system's controls: static texts and group boxes, push buttons, check boxes and
// radio buttons, entry fields, list boxes, drop-down combination boxes and scroll bars.
//
// Each control is a window class (WC_STATIC, WC_BUTTON, WC_ENTRYFIELD, WC_LISTBOX,
// WC_COMBOBOX, WC_SCROLLBAR) registered by RegisterControlClasses. A control draws itself,
// takes the keyboard focus when clicked (static texts never do) and tells its owner what
// happened: WM_CONTROL (id, notification) sent at once, WM_COMMAND posted by push buttons,
// WM_VSCROLL sent by scroll bars. Keys a control does not use (Tab, Shift+Tab, Esc, Enter,
// Ctrl+Enter and every key release) go on to its owner as WM_CHAR.
#pragma once

#include "pmdefs.h"
#include "windraw.h"  // DT_* flags of static texts

// Registers the control classes with the window system. Safe to call more than once; the
// dialog and message-box calls call it themselves. Answers FALSE when the window system is
// not running.
BOOL RegisterControlClasses(HAB hab);

// ---- Static texts (WC_STATIC) ---------------------------------------------------------------
#define SS_TEXT 0x0001u
#define SS_GROUPBOX 0x0002u
#define SS_FGNDRECT 0x0005u
#define SS_HALFTONERECT 0x0007u
#define SS_FGNDFRAME 0x000Au
#define SS_AUTOSIZE 0x0040u
// SS_TEXT takes DT_LEFT / DT_CENTER / DT_RIGHT, DT_TOP / DT_VCENTER / DT_BOTTOM,
// DT_WORDBREAK and DT_MNEMONIC (windraw.h) in its style's low bits.

// ---- Buttons (WC_BUTTON) ----------------------------------------------------------------------
#define BS_PUSHBUTTON 0x0000u
#define BS_CHECKBOX 0x0001u
#define BS_AUTOCHECKBOX 0x0002u
#define BS_RADIOBUTTON 0x0003u
#define BS_AUTORADIOBUTTON 0x0004u
#define BS_3STATE 0x0005u
#define BS_AUTO3STATE 0x0006u
#define BS_PRIMARYSTYLES 0x000Fu
#define BS_HELP 0x0100u
#define BS_DEFAULT 0x0400u
#define BS_NOPOINTERFOCUS 0x0800u

#define BM_CLICK 0x0120          // mp1 TRUE: up only
#define BM_QUERYCHECKINDEX 0x0121  // index of the checked radio button of the group, or -1
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124     // 0 unchecked, 1 checked, 2 indeterminate
#define BM_SETCHECK 0x0125       // mp1 new state; answers the old one
#define BM_SETDEFAULT 0x0126     // mp1 TRUE: the button becomes the default button

#define BN_CLICKED 1
#define BN_DBLCLICKED 2

// ---- Entry fields (WC_ENTRYFIELD) -------------------------------------------------------------
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_AUTOSCROLL 0x0004u
#define ES_MARGIN 0x0008u
#define ES_AUTOTAB 0x0010u
#define ES_READONLY 0x0020u
#define ES_COMMAND 0x0040u
#define ES_UNREADABLE 0x0080u

#define EM_QUERYCHANGED 0x0140   // TRUE when the text changed since the last query
#define EM_QUERYSEL 0x0141       // answers (first, last) of the selection; last exclusive
#define EM_SETSEL 0x0142         // mp1 (first, last); 0xFFFF as last means the end
#define EM_SETTEXTLIMIT 0x0143   // mp1 the most characters the field holds (default 32)
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C
#define EM_QUERYTEXTLIMIT 0x014D

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020  // a typed character did not fit the text limit

// The text limit of a new entry field that was given none.
#define ENTRYFIELD_DEFAULT_LIMIT 32

// The control data of an entry field (the creation data of WinCreateWindow or of a dialog
// template item): its text limit and first selection. cb is the record's size.
struct ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
};
using PENTRYFDATA = ENTRYFDATA*;

// ---- List boxes (WC_LISTBOX) and the list of a combination box --------------------------------
#define LS_MULTIPLESEL 0x0001u
#define LS_OWNERDRAW 0x0002u
#define LS_NOADJUSTPOS 0x0004u
#define LS_HORZSCROLL 0x0008u
#define LS_EXTENDEDSEL 0x0010u

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161       // mp1 position (LIT_END, LIT_SORTASCENDING, ...), mp2 text
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163       // mp1 index; answers the items left
#define LM_SELECTITEM 0x0164       // mp1 index (LIT_NONE deselects all), mp2 TRUE select
#define LM_QUERYSELECTION 0x0165   // mp1 LIT_FIRST or the index to search after; LIT_NONE
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168    // mp1 (index, buffer size), mp2 buffer; answers the length
#define LM_SETITEMHANDLE 0x0169    // mp1 index, mp2 the handle (any pointer-sized value)
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B     // mp1 (LSS_* flags, start index), mp2 text
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5  // double click or Enter on an item

// ---- Combination boxes (WC_COMBOBOX) ----------------------------------------------------------
// A combination box takes the focus itself. Its window text is the text it shows. The height
// it is created with includes its list: closed, it occupies the top part of that rectangle
// (one line), dropped, all of it. It answers the LM_* messages of its list.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u      // typing allowed, list on request
#define CBS_DROPDOWNLIST 0x0004u  // choose from the list only

#define CBM_SHOWLIST 0x0170   // mp1 TRUE drops the list, FALSE closes it
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// ---- Scroll bars (WC_SCROLLBAR) ---------------------------------------------------------------
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBS_THUMBSIZE 0x0002u
#define SBS_AUTOTRACK 0x0004u

// Positions and ranges are signed 32-bit values: SBM_SETSCROLLBAR takes the position as mp1
// and the range as MPFROM2LONG(first, last) or, as the window system always allowed,
// MPFROM2SHORT(first, last) (16-bit halves, then widened with their sign).
#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1       // mp1 the position, kept within the range
#define SBM_QUERYPOS 0x01A2     // answers the position
#define SBM_QUERYRANGE 0x01A3   // answers (first, last) as two 16-bit halves; see below
#define SBM_SETTHUMBSIZE 0x01A6 // mp1 (visible, total) as two 16-bit halves, or MPFROM2LONG
#define SBM_QUERYRANGE32 0x01A7 // mp1 and mp2 point to LONGs that receive first and last

// A message parameter holding two signed values: l1 in the low 32 bits, l2 (31 bits with its
// sign, so within +-2^30) above it, and a marker in the top bit that tells the scroll bar this
// form from two 16-bit halves. Needs 64-bit message parameters.
#define MP2LONG_MARK 0x8000000000000000ull
#define MPFROM2LONG(l1, l2)                                                     \
  ((MPARAM)(uintptr_t)(MP2LONG_MARK |                                           \
                       (((unsigned long long)(ULONG)(l2) & 0x7FFFFFFFull) << 32) | \
                       (unsigned long long)(ULONG)(l1)))
static_assert(sizeof(MPARAM) == 8, "MPFROM2LONG needs 64-bit message parameters");

// WM_VSCROLL / WM_HSCROLL: mp1 the scroll bar's id, mp2 (position, SB_* command). For
// SB_SLIDERTRACK and SB_SLIDERPOSITION the scroll bar also puts the whole position (31 bits,
// marked by the top bit) above those two halves, so ranges beyond 16 bits can be dragged
// through; ScrollPosFromMP reads it, and the 16-bit half from any other sender.
#define MPFROMSCROLLPOS(pos, cmd)                                                         \
  ((MPARAM)(uintptr_t)(MP2LONG_MARK | (((unsigned long long)(ULONG)(pos) & 0x7FFFFFFFull) << 32) | \
                       (ULONG)(uintptr_t)MPFROM2SHORT((pos), (cmd))))
inline LONG ScrollPosFromMP(MPARAM mp2) {
  const unsigned long long v = (unsigned long long)(uintptr_t)mp2;
  if (v & MP2LONG_MARK) return (LONG)((v >> 32) & 0x7FFFFFFFull);
  return (SHORT)SHORT1FROMMP(mp2);
}
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---- Presentation parameters ------------------------------------------------------------------
// Kept per window; the controls draw their text in the PP_FONTNAMESIZE font ("7.Helv": point
// size, a dot, a face name of the font catalogue). Other parameters are kept and answered.
#define PP_FOREGROUNDCOLOR 1
#define PP_BACKGROUNDCOLOR 3
#define PP_FONTNAMESIZE 15

// Sets parameter id to the cbParam bytes at pbParam; the window is repainted.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Copies the first of id1 / id2 that is set (at most cbBuf bytes) and answers its length, 0
// when neither is set. *pulId receives which one it was. fs is ignored.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                        PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);
