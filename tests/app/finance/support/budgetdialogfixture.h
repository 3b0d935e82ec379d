// Dialog 263 "Category Budget" opened from SCREEN_CATEGORIES in the running program: its
// fields, its list of years and the budgets the store holds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "categorieslayout.h"
#include "categoriesview.h"
#include "categorybudgetdlg.h"
#include "categorydata.h"
#include "commandids.h"
#include "dlg_categorybudget.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "store.h"

namespace finance {

// OpenOn supplies the steps that seed a category and bring up the dialog, and Run puts them before
// a test's own. The helpers then work on the dialog's controls through its handle, while Stored
// asks the store directly, so a test can compare what is shown with what was saved.
class BudgetDialog : public CategoryProgramTest {
 protected:
  static HWND Dialog() { return ActiveWindowTitled("Category Budget"); }
  static std::string Text(HWND dlg, ULONG id) {
    char text[64] = "";
    WinQueryDlgItemText(dlg, id, sizeof text, text);
    return text;
  }
  static std::vector<std::string> Years(HWND dlg) {
    std::vector<std::string> out;
    const SHORT n = SHORT(SHORT1FROMMR(
        WinSendDlgItemMsg(dlg, IDL_BUDGET_YEARS, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT i = 0; i < n; ++i) {
      char text[16] = "";
      // The first parameter packs the item index with the buffer size, which limits the text
      // copied.
      WinSendDlgItemMsg(dlg, IDL_BUDGET_YEARS, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text),
                        MPFROMP(text));
      out.push_back(text);
    }
    return out;
  }
  static void Month(HWND dlg, int month, const char* text) {
    // Months count from 1 and their field ids are consecutive: month 1 is the first id, month 12
    // the first plus 11.
    WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + month - 1, text);
  }
  static double Stored(ULONG category, int month, int year, LONG* prc = nullptr) {
    // Stays -1 when the query writes no amount; pass `prc` to tell that from a stored value.
    double amount = -1;
    const LONG rc = DBBudgetMonthYearAmount(SHORT(category), SHORT(month), SHORT(year), &amount);
    if (prc != nullptr) *prc = rc;
    return amount;
  }
  // Steps that open the dialog on the one category of the list.
  std::vector<std::function<bool()>> OpenOn(ULONG* category, const char* name,
                                            std::function<void(ULONG)> more = nullptr) {
    // `category` is filled when the first step runs, not when the list is built, so it must
    // outlive the run and be read only in later steps.
    return {
        [=] {
          *category = AddCategory(0, name, 1);
          // Gets the new category's number and runs before the view opens, so budgets added here
          // are in place by then.
          if (more) more(*category);
          PostCommand(IDC_CATEGORIES);
          return true;
        },
        [] {
          const RECTL r = CategoryLineRect(MainWindowData->Categories, 0);
          POINTL pt{r.xLeft + 40, (r.yBottom + r.yTop) / 2};
          WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
          platform::pm::test::Click(1, pt.x, pt.y);
          return true;
        },
        [] {
          // Posted rather than sent, so the step returns without waiting for the command to be
          // handled.
          WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_CATEGORY_BUDGET), MPVOID);
          return true;
        },
    };
  }
  void Run(std::vector<std::function<bool()>> open, std::vector<std::function<bool()>> steps) {
    open.insert(open.end(), steps.begin(), steps.end());
    RunSteps(std::move(open));
  }
};

}  // namespace finance
