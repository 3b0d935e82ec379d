// What the new-account wizard (SCREEN_WIZARD1-3) and the account form (SCREEN_EDITACCOUNT)
// share: the form record, the form's rectangle and its drawn parts.
#pragma once

#include "gpi.h"
#include "pmwin.h"
#include "records.h"

namespace finance {

// One tax form the wizard's tax-form list offers.
typedef struct _TAX_FORM_STRUCT {
  CHAR szRevision[5];
  CHAR szFormID[20];
  CHAR szPDFDesc[50];
  CHAR szFormDesc[65];
} TAX_FORM_STRUCT;

#define ACCNEW_GRID 10        // rows and columns of the edit grid
#define ACCNEW_FIELDS 9       // entry fields of the wizard's second page
#define ACCNEW_TEXT 101       // the longest field (Comments) and its NUL

// The state of the new-account wizard and the account form (the main window holds it),
// allocated while one of them is shown (AllocAccountNew, FreeAccountNew); null otherwise.
struct AccountFormState {
  ACCOUNT Account;                           // the account the wizard builds
  RECTL rWindow;                             // the form's area
  HWND hwndDropDown;                         // the wizard's account-type combobox (170)
  HWND hwndEntry[10];                        // the wizard's entry fields (180-188)
  HWND hwnd[ACCNEW_GRID][ACCNEW_GRID];       // the edit grid's controls by row and column
  USHORT usHwndNumY;
  USHORT usHwndNumX[ACCNEW_GRID];
  ULONG ulHeadingColor[ACCNEW_GRID][ACCNEW_GRID];
  ULONG ulHeadingAttr[ACCNEW_GRID][ACCNEW_GRID];
  PCSZ ulControlType[ACCNEW_GRID][ACCNEW_GRID];
  ULONG ulControlFlags[ACCNEW_GRID][ACCNEW_GRID];
  CHAR szHeading[ACCNEW_GRID][ACCNEW_GRID][30];
  CHAR szInitText[ACCNEW_GRID][ACCNEW_GRID][ACCNEW_TEXT];
  BOOL bShowWindow[ACCNEW_GRID][ACCNEW_GRID];
  RECTL rHwnd[ACCNEW_GRID][ACCNEW_GRID];    // x, y, width, height
  USHORT usWinPosX[ACCNEW_GRID][ACCNEW_GRID];
  USHORT usWinPosY[ACCNEW_GRID];
  HWND hwndList;                             // the wizard's tax-form list (190)
  USHORT usEntrySelect;                      // the wizard field with the focus
  USHORT usMaxEntry;                         // 9
  USHORT usEntrySize;                        // 200
  USHORT usListBoxSize;
  RECTL rDropDown;                           // x, y, width, height
  RECTL rListBox;                            // x, y, width, height
  TAX_FORM_STRUCT* Taxes;                    // the tax forms chosen on the second page
  USHORT usTaxCount;
  // What was typed on the second page, kept so that a refused save can show it again.
  CHAR szTyped[ACCNEW_FIELDS][ACCNEW_TEXT];
  double dInitialBalance;
};

// The form record, zero-filled, in *ppForm; FALSE when memory runs out.
BOOL AllocAccountNew(AccountFormState** ppForm);
// Frees the chosen tax forms and the form record *ppForm; *ppForm becomes null.
void FreeAccountNew(AccountFormState** ppForm);

// The form's area: 5 % to 95 % of the client's width and height.
RECTL FormRect(HWND hwnd);

// The light blue form with four bevel layers just inside it.
void PaintFormBackground(HPS hps, const RECTL& r);
// A drawn button with rounded ends and its caption; fPressed draws the pressed look.
void PaintFormButton(HPS hps, const RECTL& r, PCSZ caption, BOOL fPressed);
// rings one-pel rings around r (counted from the inside from 0), left and top in light(ring),
// right and bottom in dark(ring).
void PaintFrameRings(HPS hps, const RECTL& r, int rings, LONG (*light)(int), LONG (*dark)(int));
// A line of text in black, ended in "..." where r would cut it.
void FormText(HPS hps, RECTL r, PCSZ text, ULONG flags);
// The form's text font (the accounts list font: its attributes pfat, its character box sf,
// left as it is when zero) selected in hps; released again by FormFontDone.
void FormFont(HPS hps, FATTRS* pfat, const SIZEF& sf);
void FormFontDone(HPS hps);

// Whether an account other than number except (0: any) has a's holder and name; when one
// has, an "Entry Error" box names both. A second account of a holder and name is refused:
// accounts are found by holder and name (the wizard reads its new account's number back that
// way, the import dialogs and the batch list choose theirs so), so entries meant for one would
// land in the other.
BOOL AccountNameTaken(const ACCOUNT& a, USHORT except);

// The text of a control, at most cchMax characters.
void ControlText(HWND hwnd, PSZ psz, LONG cchMax);

}  // namespace finance
