// What the add and edit entry forms (SCREEN_ADDENTRY, SCREEN_EDITENTRY) share: the grid of
// child controls inside a drawn panel, its placement, painting and keyboard navigation, the
// category chooser with its drill-down, the drawn Save and Cancel buttons and closing back to
// the register.
#pragma once

#include <string>

#include "gpi.h"
#include "pmwin.h"
#include "records.h"

namespace finance {

struct RegisterState;

#define FORM_ROWS 10
#define FORM_COLS 10

// The state of the add and edit entry forms (the main window holds it): the entry, the
// panel and the grid of child controls, the category chooser's lines. Allocated zeroed when a
// form opens (NewForm) and freed when it closes (ReleaseForm); null while no form is open.
struct EntryFormState {
  ACC_INFO Acc_Info;                          // the entry typed (add) or as loaded (edit)
  RECTL rWindow;                              // the form panel
  HWND hwnd[FORM_ROWS][FORM_COLS];            // the created controls
  PCSZ ulControlType[FORM_ROWS][FORM_COLS];   // window class of each control
  ULONG ulControlFlags[FORM_ROWS][FORM_COLS]; // window style of each control
  USHORT usTextLimit[FORM_ROWS][FORM_COLS];   // entry fields: the most characters they take
  USHORT usHwndNumY;                          // rows
  USHORT usHwndNumX[FORM_ROWS];               // controls in each row
  RECTL rHwnd[FORM_ROWS][FORM_COLS];          // placement: x, y, width, height
  POINTL ptlNextWin[FORM_ROWS][FORM_COLS];    // Tab / Enter goes to (x column, y row)
  POINTL ptlPrevWin[FORM_ROWS][FORM_COLS];    // Shift+Tab goes to
  CHAR szHeading[FORM_ROWS][FORM_COLS][30];   // drawn above the control
  CHAR szInitText[FORM_ROWS][FORM_COLS][61];
  BOOL bShowWindow[FORM_ROWS][FORM_COLS];     // the control exists
  ULONG ulHeadingColor[FORM_ROWS][FORM_COLS];
  ULONG ulHeadingAttr[FORM_ROWS][FORM_COLS];  // WinDrawText flags of the heading
  USHORT usWinPosX[FORM_ROWS][FORM_COLS + 1]; // x from the panel's left; after the last: row end
  USHORT usWinPosY[FORM_ROWS];                // each row's distance below the panel's top
  ULONG* pulCatNum;                           // category number behind each list line
  ULONG ulCatLines;                           // lines in pulCatNum
  ULONG ulCatSel;                             // the chosen category
  BOOL bEdit;                                 // SCREEN_EDITENTRY's form
};

// Control ids: 190 + 10 * row + column.
#define FORM_ID(row, col) (190 + 10 * (row) + (col))
#define ID_FORM_DATE FORM_ID(0, 0)
#define ID_FORM_CHKNUM FORM_ID(0, 1)
#define ID_FORM_IMAGE FORM_ID(0, 2)
#define ID_FORM_PAYEE FORM_ID(1, 0)
#define ID_FORM_MONEY_OUT FORM_ID(1, 1)
#define ID_FORM_MONEY_IN FORM_ID(1, 2)
#define ID_FORM_MEMO FORM_ID(2, 0)
#define ID_FORM_TRANSFER FORM_ID(3, 0)
#define ID_FORM_CATEGORY_NAME FORM_ID(3, 1)
#define ID_FORM_CATEGORY_LIST FORM_ID(4, 0)
#define ID_FORM_CLEARED FORM_ID(5, 0)

// One control of the grid: its place, kind, heading, first text and where Tab and Shift+Tab go.
struct FORM_CONTROL {
  USHORT row, col;
  USHORT x;                  // from the panel's left edge
  PCSZ cls;                  // WC_ENTRYFIELD, WC_STATIC, WC_COMBOBOX, WC_LISTBOX or WC_BUTTON
  ULONG style;
  const char* heading;
  ULONG headingAttr;         // WinDrawText flags of the heading
  const char* init;
  USHORT limit;              // entry fields: the most characters they take
  USHORT nextCol, nextRow;   // Tab / Enter
  USHORT prevCol, prevRow;   // Shift+Tab
};

// Allocates the zeroed form record into *ppForm (freeing one left there), sets the panel from
// the client size of hwnd, hides the register's scroll bar and clears the pressed Save and
// Cancel. FALSE when memory runs out (the form does not open).
BOOL NewForm(HWND hwnd, EntryFormState** ppForm, RegisterState* r, BOOL bEdit);
// Fills the grid: rows at rowY[] below the panel top, row ends at rowEnd[], then creates every
// control as a child of hwnd (owner hwnd) at its place.
void BuildForm(HWND hwnd, EntryFormState* f, const FORM_CONTROL* controls, size_t count,
               const USHORT* rowY, const USHORT* rowEnd, USHORT rows);

// The control with id, or 0.
HWND FormControl(const EntryFormState* f, USHORT id);
// A control's text, at most cchMax characters.
std::string FormText(const EntryFormState* f, USHORT id, LONG cchMax);
void SetFormText(const EntryFormState* f, USHORT id, const char* text);

// Shows the children of category t in the list (line 0 "<-BACK", or "NONE" at the top level)
// and, when bName, the full name of t in the static.
void ShowCategoryLevel(EntryFormState* f, ULONG t, BOOL bName);
// Enter or a double click on a line of the category list: chooses the line's category and
// shows its children.
void CategoryDrillDown(EntryFormState* f);

// Frees the form record *ppForm and what it holds; *ppForm becomes null.
void ReleaseForm(EntryFormState** ppForm);

// Destroys the controls, frees the form, clears the pressed Save and Cancel, reloads the
// register with the entries of account (when connected) and forgets the register's chosen
// entry. Showing the register again is the caller's.
void CloseForm(EntryFormState** ppForm, RegisterState* r, const ACCOUNT* account);

// Shows a store's refusal: its own text when it gave one, else a text naming the result.
void StoreErrorBox(HWND hwnd, const char* pszStoreText, LONG rc, const char* pszWhat);
// Ends the unit of work of a Save. A commit the store refuses is shown in the same box, with
// its cause ("<pszWhat> could not be kept: ..."); answers whether the work was kept.
bool KeepSaved(HWND hwnd, const char* pszWhat);
// The invalid-date box; the focus goes back to the date field.
void InvalidDateBox(HWND hwnd, const EntryFormState* f, const std::string& typed);
// A transfer whose other account is the entry's own is refused: the "Entry Error" box, the
// focus on the transfer list.
void SelfTransferBox(HWND hwnd, const EntryFormState* f);
// The amount of the two money fields of an account of type usType (each read up to cchMax
// characters): minus the money-out field, or the money-in field, or 0 when both are empty.
// Both fields filled, or one holding no amount a store keeps, is refused: an "Entry Error" box
// naming the field (by its heading), the focus on it, every typed value kept; FALSE then.
BOOL FormAmount(HWND hwnd, const EntryFormState* f, USHORT usType, LONG cchMax, double* pdAmount);

// What a key or a click asked of the form; the form's view does it (saves, or closes the form
// and shows the register again).
enum FORM_REQUEST { FORM_NOTHING, FORM_SAVE, FORM_CLOSE };

// What both forms do on their view's hooks. f may be null (no form open): nothing is done.
// Sizing places the panel and the controls in a client of cx by cy pels and keeps the
// register's scroll bar hwndScroll hidden.
void FormSize(EntryFormState* f, HWND hwndScroll, LONG cx, LONG cy);
// The panel in the colour of account type usAccountType, the headings in the font pfat with
// the character box sf, the frames of the fields, and Save and Cancel as r has them pressed.
void FormPaint(HPS hps, const EntryFormState* f, const RegisterState& r, USHORT usAccountType,
               FATTRS* pfat, const SIZEF& sf);
// WM_CHAR (Tab, Enter, Shift+Tab, Esc; Ctrl+Enter asks for a save), WM_CONTROL (the category
// list's LN_ENTER). TRUE when taken; *pRequest is what the view is to do then.
BOOL FormMessage(EntryFormState* f, ULONG msg, MPARAM mp1, MPARAM mp2, FORM_REQUEST* pRequest);
// Button 1 on the drawn buttons: the pressed look (in r); a click on Save asks for a save, on
// Cancel for closing.
FORM_REQUEST FormMouse(HWND hwnd, const EntryFormState* f, RegisterState* r, ULONG msg,
                       POINTL pt);
// The "..." button: a file dialog for the image file name.
void ChooseImageFile(HWND hwnd, EntryFormState* f);
// Esc: asks whether to cancel editing (the edit form) or adding; TRUE when the answer is OK
// and the form is to close.
BOOL AskCancelForm(const EntryFormState* f);

}  // namespace finance
