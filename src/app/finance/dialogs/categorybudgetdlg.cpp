#include "categorybudgetdlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogplace.h"
#include "dlg_categorybudget.h"
#include "entryvalues.h"
#include "pmdlg.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

#define WM_FILL_YEARS WM_USER

// A store's failure ("Database Error") names a lost connection.
void ShowError(HWND hWndDlg, const std::string& text, PCSZ title) {
  const std::string shown =
      std::string_view(title) == "Database Error" ? StoreFailureText(text) : text;
  WinMessageBox(HWND_DESKTOP, hWndDlg, shown.c_str(), title, 0,
                MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

std::string ItemText(HWND hWndDlg, ULONG id, LONG cchMax) {
  std::string text(size_t(cchMax), '\0');
  const ULONG n = WinQueryDlgItemText(hWndDlg, id, cchMax, text.data());
  text.resize(n);
  return text;
}


void ClearMonths(HWND hWndDlg) {
  for (int m = 0; m < 12; ++m) WinSetDlgItemText(hWndDlg, IDE_BUDGET_MONTH_FIRST + m, "");
}

const char* MonthName(int month) {
  static const char* const kNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
  return kNames[month - 1];
}

// The years that have budgets for the category.
void FillYears(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  WinSendDlgItemMsg(hWndDlg, IDL_BUDGET_YEARS, LM_DELETEALL, MPVOID, MPVOID);
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = d->Category.Record_Number;
  LONG rc = DBBudgetAllYearOpen(&b);
  if (rc == 0) {
    for (;;) {
      std::memset(&b, 0, sizeof b);
      rc = DBBudgetAllYearCursor(&b);
      if (rc != 0) break;
      char text[16];
      std::snprintf(text, sizeof text, "%d", int(b.Year));
      WinSendDlgItemMsg(hWndDlg, IDL_BUDGET_YEARS, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                        MPFROMP(text));
    }
    DBBudgetAllYearClose();
  }
  // 100: no budget yet, or a store that lists no budget years.
  if (rc != 0 && rc != DB_NOT_FOUND) {
    ShowError(hWndDlg,
              "Database error " + std::to_string(rc) + " in reading the budget years of " +
                  d->Category.Name + ".",
              "Database Error");
  }
}

// "~Edit": the selected year's twelve amounts into the fields.
void LoadYear(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  const SHORT sel = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(
      hWndDlg, IDL_BUDGET_YEARS, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (sel < 0) return;
  char year[10] = "";
  WinSendDlgItemMsg(hWndDlg, IDL_BUDGET_YEARS, LM_QUERYITEMTEXT,
                    MPFROM2SHORT(sel, sizeof year), MPFROMP(year));
  WinSetDlgItemText(hWndDlg, IDE_BUDGET_YEAR, year);
  WinSetDlgItemText(hWndDlg, IDB_BUDGET_ADD, "Update");
  const SHORT sYear = SHORT(std::atoi(year));
  for (int m = 1; m <= 12; ++m) {
    double amount = 0.0;
    if (DBBudgetMonthYearAmount(SHORT(d->Category.Record_Number), SHORT(m), sYear, &amount) != 0)
      amount = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f", amount);
    WinSetDlgItemText(hWndDlg, IDE_BUDGET_MONTH_FIRST + m - 1, text);
  }
}

// The twelve amounts typed (an empty month is 0). The first month holding no amount a store
// keeps is refused: the "Entry Error" box naming it, the focus on it, nothing stored.
BOOL ReadMonths(HWND hWndDlg, double amounts[12]) {
  for (int m = 1; m <= 12; ++m) {
    const ULONG id = IDE_BUDGET_MONTH_FIRST + m - 1;
    const std::string text = ItemText(hWndDlg, id, 64);
    const AmountCheck check = ReadAmount(text, &amounts[m - 1]);
    if (!AmountRefused(check)) continue;
    ShowError(hWndDlg, AmountEntryError(MonthName(m), text, check), "Entry Error");
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hWndDlg, id));
    return FALSE;
  }
  return TRUE;
}

BOOL YearFromField(HWND hWndDlg, SHORT* psYear) {
  const std::string text = ItemText(hWndDlg, IDE_BUDGET_YEAR, 20);
  if (ParseBudgetYear(text.c_str(), psYear)) return TRUE;
  ShowError(hWndDlg, "Invalid Year - " + text + "\nA year has four digits, 1980 to 2079.",
            "Entry Error");
  return FALSE;
}

// Stores the twelve amounts for `year` month by month with `store` (the insert or the
// update); a refused month is reported ("... in <doing> the budget of ...") and ends the run.
// Answers the number of months stored.
int StoreYear(HWND hWndDlg, const CATEGORY_DLG_STRUCT* d, SHORT year, const double amounts[12],
              LONG (*store)(BUDGET*), const char* doing) {
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Year = year;
  b.Category = d->Category.Record_Number;
  for (int m = 1; m <= 12; ++m) {
    b.Month = SHORT(m);
    b.Amount = amounts[m - 1];
    const LONG rc = store(&b);
    if (rc != 0) {
      ShowError(hWndDlg,
                "Database error " + std::to_string(rc) + " in " + doing + " the budget of " +
                    MonthName(m) + " " + std::to_string(year) + ". Changes not saved",
                "Database Error");
      return m - 1;
    }
  }
  return 12;
}

// Ends the unit of work of an Add or Update that stored something. A commit the store refuses
// is shown with its cause; answers whether the budgets were kept.
bool KeepBudgets(HWND hWndDlg, SHORT year) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  ShowError(hWndDlg,
            "The budgets of " + std::to_string(year) + " could not be kept: " +
                CommitFailureWords(rc) + ". Changes not saved",
            "Database Error");
  return false;
}

// "Add": twelve new budgets for the year typed, and the category's mark that it has budgets,
// kept together; the fields empty once all are kept.
void AddYear(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  SHORT year = 0;
  double amounts[12];
  if (!YearFromField(hWndDlg, &year) || !ReadMonths(hWndDlg, amounts)) return;
  const int stored = StoreYear(hWndDlg, d, year, amounts, DBInsertBudget, "inserting");
  if (stored == 0) return;
  // The months stored carry the mark.
  CATEGORY marked = d->Category;
  marked.Budget = 1;
  if (d->Category.Budget != 1 && DBChangeCategory(&marked) != 0)
    marked.Budget = d->Category.Budget;
  if (!KeepBudgets(hWndDlg, year)) return;
  d->Category.Budget = marked.Budget;
  if (stored == 12) {
    ClearMonths(hWndDlg);
    WinSetDlgItemText(hWndDlg, IDE_BUDGET_YEAR, "");
  }
  WinPostMsg(hWndDlg, WM_FILL_YEARS, MPVOID, MPVOID);
}

// "Update": the twelve amounts of the year shown rewritten.
void UpdateYear(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  SHORT year = 0;
  double amounts[12];
  if (!YearFromField(hWndDlg, &year) || !ReadMonths(hWndDlg, amounts)) return;
  const int stored = StoreYear(hWndDlg, d, year, amounts, DBBudgetUpdate, "updating");
  if (stored > 0 && KeepBudgets(hWndDlg, year) && stored == 12) ClearMonths(hWndDlg);
}

void AddOrUpdate(HWND hWndDlg, CATEGORY_DLG_STRUCT* d) {
  std::string caption = ItemText(hWndDlg, IDB_BUDGET_ADD, 20);
  std::string plain;
  for (char ch : caption)
    if (ch != '~') plain += ch;
  if (plain == "Add") {
    AddYear(hWndDlg, d);
  } else if (plain == "Update") {
    UpdateYear(hWndDlg, d);
  }
}

}  // namespace

BOOL ParseBudgetYear(PCSZ pszYear, SHORT* psYear) {
  std::string s = pszYear != nullptr ? pszYear : "";
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return FALSE;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  if (s.size() != 4) return FALSE;
  for (char ch : s)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return FALSE;
  const int year = std::atoi(s.c_str());
  if (year < 1980 || year > 2079) return FALSE;
  *psYear = SHORT(year);
  return TRUE;
}

MRESULT CategoryBudgetDlgProc(HWND hWndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      CATEGORY_DLG_STRUCT* d = static_cast<CATEGORY_DLG_STRUCT*>(PVOIDFROMMP(mp2));
      CentreDialog(hWndDlg);
      SetCategoryDlgRecord(hWndDlg, d);
      if (d != nullptr) WinSetDlgItemText(hWndDlg, IDT_BUDGET_CATEGORY, d->Category.Name);
      WinPostMsg(hWndDlg, WM_FILL_YEARS, MPVOID, MPVOID);
      return 0;
    }
    case WM_FILL_YEARS: {
      CATEGORY_DLG_STRUCT* d = CategoryDlgRecord(hWndDlg);
      if (d != nullptr) FillYears(hWndDlg, d);
      return 0;
    }
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == IDL_BUDGET_YEARS && SHORT2FROMMP(mp1) == LN_ENTER)
        WinPostMsg(hWndDlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_EDIT), MPVOID);
      return 0;
    case WM_COMMAND: {
      CATEGORY_DLG_STRUCT* d = CategoryDlgRecord(hWndDlg);
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          WinDismissDlg(hWndDlg, 1);
          break;
        case DID_CANCEL:
          WinDismissDlg(hWndDlg, 0);
          break;
        case IDB_BUDGET_EDIT:
          if (d != nullptr) LoadYear(hWndDlg, d);
          break;
        case IDB_BUDGET_ADD:
          if (d != nullptr) AddOrUpdate(hWndDlg, d);
          break;
        default:
          break;  // "~Delete" and anything else: nothing
      }
      return 0;
    }
    default:
      return WinDefDlgProc(hWndDlg, msg, mp1, mp2);
  }
}

}  // namespace finance
