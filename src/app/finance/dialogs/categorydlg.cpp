/*
 * Fills the category dialog from the caller's record, checks what was entered and writes the
 * result back. The record's address is kept as decimal text in a hidden item, so that Ok can find
 * it again long after WM_INITDLG. Init lists the category tree in pre-order, and the later steps
 * depend on it: a position in the parent list is also the pre-order index that Ok and
 * WithinSubtree work with. Ok gathers the entries in a copy and assigns it to the record only once
 * the checks have passed, so a refusal changes nothing.
 */
#include "categorydlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogplace.h"
#include "dlg_category.h"
#include "pmdlg.h"

namespace finance {

namespace {

BOOL Checked(HWND hWndDlg, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hWndDlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
}

void Check(HWND hWndDlg, ULONG id) {
  WinSendDlgItemMsg(hWndDlg, id, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

void EnableItem(HWND hWndDlg, ULONG id, BOOL fEnable) {
  WinEnableWindow(WinWindowFromID(hWndDlg, id), fEnable);
}

void Init(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  CentreDialog(hWndDlg);
  SetCategoryDlgRecord(hWndDlg, d);
  // The limit is one less than the array, which leaves room for the terminating null when Ok reads
  // the text back.
  WinSendDlgItemMsg(hWndDlg, IDE_CATEGORY_NAME, EM_SETTEXTLIMIT,
                    MPFROMSHORT(sizeof d->Category.Name - 1), MPVOID);
  WinSendDlgItemMsg(hWndDlg, IDE_CATEGORY_DESCRIP, EM_SETTEXTLIMIT,
                    MPFROMSHORT(sizeof d->Category.Descrip - 1), MPVOID);

  // Every category in pre-order, indented two blanks per level.
  for (ULONG i = 0;; ++i) {
    ULONG counter = 0;
    USHORT level = 0;
    CATEGORY c;
    // The walk ends at the first index the tree has no node for, so an empty tree gives an empty
    // list. Inserting at the end keeps list position i equal to pre-order index i, which Ok needs
    // to turn a selection into a category; a sorted list would break that.
    if (!GetCategoryRecord(d->Cat_Data, d->ulCount, i, &counter, &c, &level)) break;
    const std::string item = std::string(size_t(level) * 2, ' ') + c.Name;
    WinSendDlgItemMsg(hWndDlg, IDL_CATEGORY_PARENT, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(item.c_str()));
  }
  EnableItem(hWndDlg, IDL_CATEGORY_PARENT, FALSE);

  // An edited category shows its values; so does a new one the store refused (it comes back
  // with what was typed).
  if (d->usType == 1 || d->Category.Name[0] != '\0') {
    WinSetDlgItemText(hWndDlg, IDE_CATEGORY_NAME, d->Category.Name);
    WinSetDlgItemText(hWndDlg, IDE_CATEGORY_DESCRIP, d->Category.Descrip);
    // Parent 0 marks a top-level category, shown by its type. Otherwise the parent's record number
    // is turned into its list position; if the tree no longer has that parent, no type is checked
    // and the list stays disabled.
    if (d->Category.Parent == 0) {
      if (d->Category.Cat_Type == 0) Check(hWndDlg, IDR_CATEGORY_INCOME);
      if (d->Category.Cat_Type == 1) Check(hWndDlg, IDR_CATEGORY_EXPENSE);
    } else {
      ULONG index = 0;
      if (FindCategoryIndex(d->Cat_Data, d->ulCount, d->Category.Parent, &index)) {
        WinSendDlgItemMsg(hWndDlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(index),
                          MPFROMSHORT(TRUE));
        EnableItem(hWndDlg, IDL_CATEGORY_PARENT, TRUE);
        Check(hWndDlg, IDR_CATEGORY_SUB);
      }
    }
  }
  EnableItem(hWndDlg, IDK_CATEGORY_TAX_RELATED, FALSE);
  EnableItem(hWndDlg, IDL_CATEGORY_FORM, FALSE);
}

// Keeps the parent list in step with the type buttons. Leaving the subcategory type also drops the
// selection, so coming back to it starts without a parent left over from before.
void TypeChanged(HWND hWndDlg) {
  if (Checked(hWndDlg, IDR_CATEGORY_SUB)) {
    EnableItem(hWndDlg, IDL_CATEGORY_PARENT, TRUE);
  } else {
    WinSendDlgItemMsg(hWndDlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(LIT_NONE),
                      MPFROMSHORT(FALSE));
    WinSetDlgItemText(hWndDlg, IDL_CATEGORY_PARENT, "");
    EnableItem(hWndDlg, IDL_CATEGORY_PARENT, FALSE);
  }
}

void Refuse(HWND hWndDlg, const char* text) {
  WinMessageBox(HWND_DESKTOP, hWndDlg, text, "Entry Error", 0, MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

// TRUE when the node of pre-order index ulIndex is the category numbered ulSelf or lies
// below it.
BOOL WithinSubtree(CATEGORY_DLG_STRUCT* d, ULONG ulSelf, ULONG ulIndex) {
  ULONG first = 0;
  if (!FindCategoryIndex(d->Cat_Data, d->ulCount, ulSelf, &first)) return FALSE;
  ULONG counter = 0;
  USHORT level = 0;
  CATEGORY_DATA_STRUCT* node = nullptr;
  if (!GetCategoryDeleteRecord(d->Cat_Data, d->ulCount, first, &counter, &node, &level))
    return FALSE;
  // The 1 stands for the node itself. With the node at index 4 and a count of 3 below it, size is
  // 4: indexes 4 to 7 are inside, 8 is outside.
  const ULONG size = 1 + CountCategoryData(node->CatChildren, node->ulChildCount);
  return ulIndex >= first && ulIndex < first + size;
}

// The length is bounded by size, so a field filled to its last byte without a null is read
// correctly. The view points into text and must not outlive it; a text of blanks gives an empty
// view.
std::string_view WithoutTrailingBlanks(const char* text, size_t size) {
  std::string_view v(text, strnlen(text, size));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Whether a category other than c itself, directly under c's parent, has c's name (trailing
// blanks aside): two would be one name for two categories. The "Entry Error" box says so.
BOOL NameTaken(HWND hWndDlg, CATEGORY_DLG_STRUCT* d, const CATEGORY& c) {
  CATEGORY_DATA_STRUCT* level = d->Cat_Data;
  ULONG count = d->ulCount;
  std::string where = "at the top level";
  // Only siblings are compared, so the same name may occur under two different parents. For a
  // subcategory the siblings are the parent's children; when the parent cannot be found there is
  // nothing to compare and the name passes.
  if (c.Parent != 0) {
    ULONG index = 0, counter = 0;
    USHORT depth = 0;
    CATEGORY_DATA_STRUCT* parent = nullptr;
    if (!FindCategoryIndex(d->Cat_Data, d->ulCount, c.Parent, &index) ||
        !GetCategoryDeleteRecord(d->Cat_Data, d->ulCount, index, &counter, &parent, &depth))
      return FALSE;
    level = parent->CatChildren;
    count = parent->ulChildCount;
    where = "under " + std::string(WithoutTrailingBlanks(parent->Category.Name,
                                                         sizeof parent->Category.Name));
  }
  const std::string_view name = WithoutTrailingBlanks(c.Name, sizeof c.Name);
  for (ULONG i = 0; level != nullptr && i < count; ++i) {
    const CATEGORY& other = level[i].Category;
    // Nodes without a record number are passed over, and so is the category being edited, which
    // would otherwise clash with its own stored name.
    if (other.Record_Number == 0 || other.Record_Number == c.Record_Number) continue;
    // The comparison is exact apart from trailing blanks: "Food " equals "Food", but "food" does
    // not.
    if (WithoutTrailingBlanks(other.Name, sizeof other.Name) != name) continue;
    Refuse(hWndDlg, ("Name: there is a category named " + std::string(name) + " " + where +
                     " already.").c_str());
    return TRUE;
  }
  return FALSE;
}

// Order matters here: the parent has to be settled before NameTaken runs, because that check looks
// among the children of c.Parent.
void Ok(HWND hWndDlg) {
  CATEGORY_DLG_STRUCT* d = CategoryDlgRecord(hWndDlg);
  if (d == nullptr) {
    WinDismissDlg(hWndDlg, 0);
    return;
  }
  CATEGORY c = d->Category;
  WinQueryDlgItemText(hWndDlg, IDE_CATEGORY_NAME, sizeof c.Name, c.Name);
  WinQueryDlgItemText(hWndDlg, IDE_CATEGORY_DESCRIP, sizeof c.Descrip, c.Descrip);
  // strspn counts the leading blanks; when that equals the whole length the name is only blanks.
  // Three blanks give 3 and 3, and are refused like an empty name.
  if (c.Name[0] == '\0' || std::strspn(c.Name, " ") == std::strlen(c.Name)) {
    Refuse(hWndDlg, "Please enter the category's name.");
    return;
  }
  if (Checked(hWndDlg, IDR_CATEGORY_INCOME)) {
    c.Cat_Type = 0;
    c.Parent = 0;
  }
  if (Checked(hWndDlg, IDR_CATEGORY_EXPENSE)) {
    c.Cat_Type = 1;
    c.Parent = 0;
  }
  if (Checked(hWndDlg, IDR_CATEGORY_SUB)) {
    const SHORT sel = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(
        hWndDlg, IDL_CATEGORY_PARENT, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
    if (sel != LIT_NONE && sel >= 0) {
      ULONG counter = 0;
      USHORT level = 0;
      CATEGORY parent;
      if (GetCategoryRecord(d->Cat_Data, d->ulCount, ULONG(sel), &counter, &parent, &level)) {
        // A category under itself or one of its own subcategories would form a loop.
        if (d->usType == 1 && WithinSubtree(d, c.Record_Number, ULONG(sel))) {
          Refuse(hWndDlg,
                 "A category cannot be placed under itself or one of its own subcategories.");
          return;
        }
        c.Parent = parent.Record_Number;
      }
    }
  }
  if (NameTaken(hWndDlg, d, c)) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hWndDlg, IDE_CATEGORY_NAME));
    return;
  }
  d->Category = c;
  WinDismissDlg(hWndDlg, 1);
}

}  // namespace

// Reverses SetCategoryDlgRecord. The text "0", written for a null record, also comes back as null,
// so callers have one case to test.
CATEGORY_DLG_STRUCT* CategoryDlgRecord(HWND hWndDlg) {
  char text[32] = "";
  WinQueryDlgItemText(hWndDlg, IDT_DLG_RECORD, sizeof text, text);
  if (text[0] == '\0') return nullptr;
  return reinterpret_cast<CATEGORY_DLG_STRUCT*>(std::strtoull(text, nullptr, 10));
}

void SetCategoryDlgRecord(HWND hWndDlg, CATEGORY_DLG_STRUCT* pRecord) {
  // A 64-bit address has at most 20 decimal digits, so 32 characters are enough.
  char text[32];
  std::snprintf(text, sizeof text, "%llu",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pRecord)));
  WinSetDlgItemText(hWndDlg, IDT_DLG_RECORD, text);
}

MRESULT CategoryDlgProc(HWND hWndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      Init(hWndDlg, static_cast<CATEGORY_DLG_STRUCT*>(PVOIDFROMMP(mp2)));
      return 0;
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id == IDR_CATEGORY_INCOME || id == IDR_CATEGORY_EXPENSE || id == IDR_CATEGORY_SUB)
        TypeChanged(hWndDlg);
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          Ok(hWndDlg);
          break;
        case DID_CANCEL:
          WinDismissDlg(hWndDlg, 0);
          break;
        default:
          break;  // "~Help" and anything else: nothing
      }
      return 0;
    default:
      return WinDefDlgProc(hWndDlg, msg, mp1, mp2);
  }
}

}  // namespace finance
