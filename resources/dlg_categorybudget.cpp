/*
 * Builds the Category Budget template item by item and registers it under IDD_CATEGORY_BUDGET. A
 * loop makes the twelve month labels and entry fields, with ids counted up from two base ids; the
 * year list, its buttons and the year field follow below them.
 */
#include "dlg_categorybudget.h"

#include "pmdlg.h"

void RegisterCategoryBudgetDialog() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  platform::pm::DialogTemplate d;
  d.title = "Category Budget";
  d.cx = 560;
  d.cy = 330;
  d.style = WS_VISIBLE | FS_DLGBORDER;
  d.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  const ULONG label = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
  const ULONG centred = WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER;
  const ULONG field = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_RIGHT | ES_AUTOSCROLL;
  d.items.push_back({WC_STATIC, "Category:", IDT_BUDGET_CATEGORY_LABEL, 10, 262, 80, 22, label});
  d.items.push_back({WC_STATIC, "Text", IDT_BUDGET_CATEGORY, 95, 262, 440, 22, label});
  // January to June in one row, July to December in the row below, each under its label.
  for (int m = 0; m < 12; ++m) {
    // Six columns, 90 apart, with y measured from the bottom. September (m = 8) gets x = 10 + 2 *
    // 90 = 190 and y = 140, its label at 166, and the ids 121 for the label and 109 for the field.
    const LONG x = 10 + (m % 6) * 90;
    const LONG y = m < 6 ? 200 : 140;
    d.items.push_back({WC_STATIC, kMonths[m], USHORT(IDT_BUDGET_MONTH_FIRST + m), x, y + 26, 84,
                       20, centred});
    // January alone carries WS_GROUP, so the twelve fields form one group that the cursor keys can
    // move through, while WS_TABSTOP still lets Tab stop at each month.
    d.items.push_back({WC_ENTRYFIELD, "", USHORT(IDE_BUDGET_MONTH_FIRST + m), x, y, 84, 24,
                       field | (m == 0 ? WS_GROUP : 0u)});
  }
  d.items.push_back({WC_STATIC, "Valid Years", IDT_BUDGET_YEARS_LABEL, 10, 110, 120, 20, label});
  d.items.push_back({WC_LISTBOX, "", IDL_BUDGET_YEARS, 10, 10, 120, 98,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP});
  d.items.push_back({WC_BUTTON, "~Edit", IDB_BUDGET_EDIT, 140, 82, 80, 26,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON});
  d.items.push_back({WC_BUTTON, "~Delete", IDB_BUDGET_DELETE, 140, 50, 80, 26,
                     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON});
  d.items.push_back({WC_STATIC, "Current Year:", IDT_BUDGET_YEAR_LABEL, 240, 84, 110, 22, label});
  d.items.push_back({WC_ENTRYFIELD, "", IDE_BUDGET_YEAR, 355, 84, 80, 24,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN});
  d.items.push_back({WC_BUTTON, "~Add", IDB_BUDGET_ADD, 445, 82, 90, 26,
                     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON});
  d.items.push_back({WC_BUTTON, "~Ok", DID_OK, 445, 10, 90, 26,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT});
  // Zero size and no WS_VISIBLE keep this item off the screen; it is there to hold text.
  d.items.push_back({WC_STATIC, "", IDT_DLG_RECORD, 0, 0, 0, 0, SS_TEXT});
  platform::pm::RegisterDialog(IDD_CATEGORY_BUDGET, d);
}
