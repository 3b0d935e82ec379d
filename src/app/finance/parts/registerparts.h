// Pieces the register (SCREEN_REGISTER) shares with the entry forms: the register's state,
// the line colours and column headings by account type, the open account, the load of its
// entries and the full names of categories.
#pragma once

#include <string>

#include "fontrecords.h"
#include "pmwin.h"
#include "records.h"

namespace finance {

struct AccountsListState;

// The register's state (the main window holds it). The shell uses the geometry, the update
// flags and the pressed states (the entry forms draw their Cancel and Save with them); the
// register view owns the rest. Counts and positions of entries are 32-bit, so a register
// longer than 65,535 entries is held, scrolled and selected through its whole length.
struct RegisterState {
  ACC_INFO* pEntries;              // the open account's entries, usNumRec of them
  SIZEF sfAccount;
  ULONG usNumRec;                  // entries in pEntries
  RECTL rWindow;                   // the register rectangle
  RECTL rScroll;                   // scroll bar: x, y, width, height
  HWND hwndScroll;                 // scroll bar 151
  ULONG usSliderPos;               // index of the first entry drawn
  BOOL bSliderUpdate;              // the next paint is a list-only update
  BOOL bRegisterUpdate;            // the next paint refills only the cells it draws
  LONG lcxBorder, lcyBorder;
  USHORT usSlideRings;
  USHORT usPositions[10];
  USHORT usNumPositions;
  double dPositionsRatio[10];
  ULONG ulTextRegColor;
  ULONG ulTextMinusColor;
  USHORT MaxLines;                 // drawn lines, two per entry (registerlayout.h)
  double dHeight;                  // their height
  BOOL bLineValid;
  USHORT pLine;
  USHORT usOldLinePos;
  USHORT usLinePos;
  SHORT InflateX, InflateY;        // -25, -25
  ULONG usChkSel;                  // line chosen by a right click on the check number
  ULONG usDelSel;                  // entry chosen by the last right click
  BOOL bSelValid;                  // the last right click fell on a drawn entry
  USHORT usCancelSel, usSaveSel;   // pressed Cancel and Save of the entry forms
  USHORT usXval;                   // close box: 1 raised, 2 pressed
  LONG lColumnNeed[7];             // the width the cell texts of each column need; for the
                                   // payee, the least it keeps
  LONG lHeadingNeed[7];            // the width each column's heading needs
};

// The register's line colour: usLine 1 the light upper line of an entry, 0 the colour of the
// account type (RGB).
ULONG GetRegisteryColor(USHORT AccountType, USHORT usLine);
// The money-out and money-in column headings of an account type, copied into pszMessage
// (at least 9 bytes).
void GetCreditHeading(ULONG Account_Type, PSZ pszMessage);
void GetDebitHeading(ULONG Account_Type, PSZ pszMessage);
// "Item" for a retail-store account (type 10), else "Payee".
const char* PayeeHeading(ULONG Account_Type);

// The account whose register is open: the selected element of the accounts list's display
// list, or null when the selection does not name one.
const ACCOUNT* OpenAccount(const AccountsListState* a);

// Releases the register's entries and loads those of account (the open account; null: none)
// from the store: the count, then the register cursor (at most the counted entries), each
// transfer given the other account's holder and name. bTrim removes trailing blanks from
// payee and memo. A failing count leaves the register empty; a failing cursor leaves the
// counted entries zeroed. Nothing is read without a connection to the store.
void LoadRegister(RegisterState* r, const ACCOUNT* account, BOOL bTrim);

// The text of an entry's lower line beside the memo: for either entry of a transfer pair
// "[holder:name]" of the other account (the name and its colon left out when empty), else the
// category's full name; at most 89 characters.
std::string TransferOrCategoryText(const ACC_INFO& e);

// The full name of category ulCat, from the top level down joined by ':', each name without
// trailing blanks; cut to cchMax - 1 characters. Empty when the category is not found; a
// missing parent ends the name at the last category found. The walk up the parents is
// bounded, so a damaged store cannot make it loop.
std::string CategoryFullName(ULONG ulCat, size_t cchMax);

// One column heading of the register: its text, the column's stretch (client x, right
// exclusive) and its flags (0x0440 left-aligned, 0x0540 centred).
struct HEADINGSPAN {
  const char* text;
  LONG from, to;
  ULONG flags;
};

// Widens each heading whose text (of the width given) is wider than its column into the room
// its neighbours' texts leave, keeping 3 pels from them: a centred heading to both sides
// (half each, the rest where there is room), a left-aligned one to the right only.
void FitHeadings(HEADINGSPAN* pHeadings, const LONG* plWidths, int n);

}  // namespace finance
