/*
 * Builds lists of steps, closures that drive the main window through posted commands, clicks and
 * typed keys, next to lookups that read the results back from the store. Command only queues its
 * message, so what depends on the screen it opens sits in a later step. Steps read window state
 * and rectangles when they run, not when the list is built, so a list can be put together before
 * its screens exist. The import steps share the dialog found through the focus and the file answer
 * scripted beforehand.
 */
#include "actionsteps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "categorieslayout.h"
#include "categoriesview.h"
#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "pmtest.h"
#include "store.h"
#include "storerecords.h"

namespace finance {

namespace actions {

std::string Trim(const char* text) {
  // Only blanks at the end go; a text of nothing but blanks becomes empty, and leading blanks
  // stay.
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

HWND ActiveTitled(const char* title) {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  // Holds 63 characters and the terminator, so a longer `title` can never match.
  CHAR text[64] = "";
  WinQueryWindowText(active, sizeof text, text);
  return std::strcmp(text, title) == 0 ? active : NULLHANDLE;
}

void Command(USHORT id) {
  WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void ClickWindow(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
  // WinQueryWindowPos answers relative to the parent, so the centre is mapped from the parent, not
  // from hwnd itself, to the desktop.
  WinMapWindowPoints(WinQueryWindow(hwnd, QW_PARENT), HWND_DESKTOP, &p, 1);
  platform::pm::test::Click(1, p.x, p.y);
}

void ClickAtClient(LONG x, LONG y) {
  POINTL pt{x, y};
  WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
  platform::clock::Advance(1000);
  platform::pm::test::Click(1, pt.x, pt.y);
}

void ClickInClient(const RECTL& r) {
  ClickAtClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
}

bool FindAccount(const char* holder, const char* name, ACCOUNT* out) {
  // Clears what an earlier lookup left, so that holder and name are the only values set for the
  // select. Text too long for its field is cut, and every nonzero return code counts as not found.
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->Account_Holder, sizeof out->Account_Holder, "%s", holder);
  std::snprintf(out->Account_Name, sizeof out->Account_Name, "%s", name);
  return DBSelectAccount(out) == 0;
}

std::vector<ACC_INFO> EntriesOf(USHORT account) { return ReadRegister(account); }

std::vector<ACC_INFO> RegisterOf(const char* holder, const char* name) {
  ACCOUNT a;
  // An empty result stands for a missing account as well as for one without entries.
  if (!FindAccount(holder, name, &a)) return {};
  return EntriesOf(a.Record_Number);
}

bool FindCategory(ULONG parent, const char* name, CATEGORY* out) {
  std::memset(out, 0, sizeof *out);
  // The parent is set along with the name, so equal names under different parents can be told
  // apart.
  out->Parent = parent;
  std::snprintf(out->Name, sizeof out->Name, "%s", name);
  return DBSelectCategoryName(out) == 0;
}

USHORT SeedAccount(const char* holder, const char* name, const char* number) {
  ACCOUNT a = MakeAccount(holder, name, number);
  std::strcpy(a.Active_From, "01-01-2024");
  EXPECT_EQ(DBInsertAccount(&a), 0);
  EXPECT_EQ(DBCommit(), 0);
  // The number returned is read from `a` after this lookup. The checks do not stop the function,
  // so a failed insert still returns whatever the record holds.
  EXPECT_EQ(DBSelectAccountRecNum(&a), 0);
  return a.Record_Number;
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<Step> OpenCategoriesOnFirstLine(std::function<void()> seed) {
  return {
      [seed] {
        // Runs inside the step, so the seeding happens when the step is reached, and is committed
        // before the view is asked for.
        seed();
        EXPECT_EQ(DBCommit(), 0) << "seeding";
        Command(IDC_CATEGORIES);
        return true;
      },
      [] {
        const RECTL r = CategoryLineRect(MainWindowData->Categories, 0);
        ClickAtClient(r.xLeft + 40, (r.yBottom + r.yTop) / 2);
        return true;
      },
  };
}

std::vector<Step> OpenAccountFormOnFirstRow() {
  return {
      [] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        const AccountsListState& d = MainWindowData->AccountsList;
        // Window y grows upwards, so the top row lies MaxLines - 0.5 rows above yBottom: with 10
        // rows of height 20 and yBottom 100, y is 290, the middle of 280 to 300.
        ClickAtClient(d.rAccount.xLeft + 40,
                      LONG((d.MaxLines - 0.5) * d.dHeight + d.rAccount.yBottom));
        return true;
      },
      [] {
        Command(IDC_EDIT_ACCOUNT);
        return true;
      },
  };
}

HWND ImportDialog() {
  // The focus may be on a control inside the dialog, so the walk goes up the parents until a
  // window has a child 115, the button ImportChosenFiles presses last.
  for (HWND w = WinQueryFocus(HWND_DESKTOP); w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT))
    if (WinWindowFromID(w, 115) != NULLHANDLE) return w;
  return NULLHANDLE;
}

std::vector<Step> OpenImportDialog(USHORT command, std::vector<std::string> files) {
  return {
      [=] {
        platform::pm::test::ScriptFileDialog({DID_OK, files});
        Command(command);
        return true;
      },
      [] {
        HWND dlg = ImportDialog();
        EXPECT_NE(dlg, NULLHANDLE);
        WinSendDlgItemMsg(dlg, 104, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        // The key press goes to the focus, so the list must have it before Enter.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 104));
        platform::pm::test::Press(platform::display::kKeyEnter);
        return true;
      },
  };
}

std::vector<Step> ImportChosenFiles() {
  return {
      [] {
        WinSendDlgItemMsg(ImportDialog(), 106, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        // Asks for the files; the answer is the one OpenImportDialog scripted, so its steps must
        // come first.
        WinSendDlgItemMsg(ImportDialog(), 103, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
      [] {
        WinSendDlgItemMsg(ImportDialog(), 115, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
  };
}

std::vector<Step> WizardToPageThree() {
  auto next = [] { ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow)); };
  return {
      [] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        Command(IDC_NEW_ACCOUNT);
        return true;
      },
      [next] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD1);
        WinSendMsg(MainWindowData->pAccountForm->hwndDropDown, LM_SELECTITEM, MPFROMSHORT(0),
                   MPFROMSHORT(TRUE));
        next();
        return true;
      },
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD2);
        // Each string is one Tab stop. An empty one types nothing but still tabs on, which brings
        // the date to the seventh field and the amount to the eighth.
        for (const char* field : {"Pat", "Wallet", "", "", "", "", "02/03/2024", "75.25"}) {
          if (*field != '\0') platform::pm::test::Type(field);
          platform::pm::test::Press(platform::display::kKeyTab);
        }
        return true;
      },
      [next] {
        next();
        return true;
      },
  };
}

bool ConnectAgain() {
  DBStart();
  CHAR host[1] = "", error[256] = "";
  const LONG rc = DBConnectFinance(host, error);
  EXPECT_EQ(rc, 0) << error;
  return rc == 0;
}

}  // namespace actions

}  // namespace finance
