// SCREEN_CATEGORIES in the running program: its lines, buttons and colours as drawn, and the
// category dialog's fields.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "categorieslayout.h"
#include "categoriesview.h"
#include "categorydata.h"
#include "categorytree.h"
#include "commandids.h"
#include "dlg_category.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"

namespace finance {

// The list's background colour.
constexpr uint32_t kListBack = 0xFFFBF0;

class CategoriesView : public CategoryProgramTest {
 protected:
  static CategoriesState& C() { return MainWindowData->Categories; }
  static SessionState& S() { return MainWindowData->Session; }

  // The store's order and depth of every node, as "name/level", in pre-order.
  static std::vector<std::string> Tree() {
    std::vector<std::string> out;
    for (ULONG i = 0;; ++i) {
      ULONG counter = 0;
      USHORT level = 0;
      CATEGORY c;
      if (!GetCategoryRecord(S().Cat_Data, S().ulCatCount, i, &counter, &c, &level)) break;
      out.push_back(std::string(c.Name) + "/" + std::to_string(level));
    }
    return out;
  }

  static std::vector<SHORT> ButtonStates() {
    return std::vector<SHORT>(C().sButtonState, C().sButtonState + 5);
  }

  // Clicks mouse button 1 at client coordinates.
  static void ClickClient(LONG x, LONG y) {
    POINTL pt{x, y};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
    platform::pm::test::Click(1, pt.x, pt.y);
  }
  static void ClickLine(ULONG line) {
    const RECTL r = CategoryLineRect(C(), line);
    ClickClient(r.xLeft + 40, (r.yBottom + r.yTop) / 2);
  }
  static void ClickButton(int k) {
    const RECTL& r = C().rButtons[k];
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }

  static LONG ColumnEdge(int i) {
    const RECTL& in = C().rWindowInner;
    return in.xLeft + LONG((in.xRight - in.xLeft) * C().dColumnRatio[i]);
  }
  // The first x of a column's cell on a line where the picture is not the list's background.
  static LONG FirstInk(ULONG line, int column) {
    const RECTL r = CategoryLineRect(C(), line);
    for (LONG x = ColumnEdge(column) + 1; x < ColumnEdge(column + 1); ++x)
      for (LONG y = r.yBottom + 1; y < r.yTop; ++y)
        if (ClientPel(x, y) != kListBack) return x;
    return -1;
  }
  // The text of a column's cell on a line: the pels of the box around its ink.
  static std::vector<uint32_t> CellPels(ULONG line, int column) {
    const RECTL r = CategoryLineRect(C(), line);
    LONG x0 = std::numeric_limits<LONG>::max(), y0 = x0;
    LONG x1 = std::numeric_limits<LONG>::min(), y1 = x1;
    for (LONG y = r.yBottom + 1; y < r.yTop; ++y)
      for (LONG x = ColumnEdge(column) + 1; x < ColumnEdge(column + 1); ++x)
        if (ClientPel(x, y) != kListBack) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    std::vector<uint32_t> pels;
    for (LONG y = y0; y <= y1; ++y)
      for (LONG x = x0; x <= x1; ++x) pels.push_back(ClientPel(x, y));
    return pels;
  }

  static LONG ScrollLast() {
    LONG first = -1, last = -1;
    WinSendMsg(C().hwndButtons[0], SBM_QUERYRANGE32, MPFROMP(&first), MPFROMP(&last));
    EXPECT_EQ(first, 0);
    return last;
  }
  static void Scroll(USHORT cmd) {
    WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_CATEGORIES), MPFROM2SHORT(0, cmd));
  }
  // The client's whole picture, as the user sees it.
  static std::vector<uint32_t> ClientPicture() {
    RECTL r{};
    WinQueryWindowRect(hwndClient, &r);
    std::vector<uint32_t> pels;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) pels.push_back(ClientPel(x, y));
    return pels;
  }
};

// ---- the category dialog ------------------------------------------------------------------

class CategoryDialog : public CategoriesView {
 protected:
  static HWND Dialog() { return ActiveWindowTitled("Categories"); }
  // The category dialog, which must be open.
  static HWND OpenDialog() {
    const HWND dlg = Dialog();
    EXPECT_NE(dlg, NULLHANDLE);
    return dlg;
  }
  static constexpr LONG kNoLine = -1;
  // Adds the categories of `fill`, shows the view, clicks `line` (unless kNoLine) and button
  // `button` (0 New, 1 Edit), then runs `rest`, whose first step finds the dialog open.
  void RunFromDialog(const std::function<void()>& fill, LONG line, int button,
                     std::vector<std::function<bool()>> rest) {
    std::vector<std::function<bool()>> steps{[&] {
      fill();
      PostCommand(IDC_CATEGORIES);
      return true;
    }};
    if (line != kNoLine) {
      steps.push_back([line] {
        ClickLine(ULONG(line));
        return true;
      });
    }
    steps.push_back([button] {
      ClickButton(button);
      return true;
    });
    steps.insert(steps.end(), rest.begin(), rest.end());
    RunSteps(std::move(steps));
  }
  static bool IsChecked(HWND dlg, ULONG id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
  }
  static std::string Text(HWND dlg, ULONG id) {
    char text[64] = "";
    WinQueryDlgItemText(dlg, id, sizeof text, text);
    return text;
  }
  static SHORT Selection(HWND dlg) {
    return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYSELECTION,
                                                MPFROMSHORT(LIT_FIRST), MPVOID)));
  }
};

}  // namespace finance
