// A dialog with one control of every kind: static text, group box, push buttons (one the
// default), check box, radio buttons, entry fields (one right-aligned), list box, drop-down
// list, drop-down combination box and scroll bar.
//
//   controls_demo                  opens it in a real window (needs a display); OK or Cancel
//                                  ends it, then a message box shows what was chosen
//   controls_demo --headless DIR   plays a script on the headless desktop, checks the
//                                  results and writes DIR/controls_demo.png
#include <cstdio>
#include <cstring>
#include <string>

#include "display.h"
#include "dosclock.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"

namespace {

// Ties the template stored by RegisterDemoDialog to the WinDlgBox call in main; both must use the
// same number.
constexpr ULONG kDialog = 900;
// Carries the chosen values out of the dialog: DemoDlgProc fills it on OK, and main reads it once
// WinDlgBox has returned. It stays empty when the dialog is cancelled.
std::string g_summary;
// Last position read back from scroll bar 160. It stays 0 until the first WM_VSCROLL that moves
// the bar.
LONG g_scrollPos = 0;

// Stores the template under kDialog, so it has to run before WinDlgBox asks for that number.
void RegisterDemoDialog() {
  const ULONG v = WS_VISIBLE;
  platform::pm::DialogTemplate t;
  t.title = "Controls";
  t.x = 150;
  t.y = 80;
  t.cx = 500;
  t.cy = 440;
  t.style = FS_DLGBORDER;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  // Each row is class, text, id, x, y, cx, cy and style, with y counted upwards from the bottom:
  // Ok at y 20 sits below Payee at y 370. Row order is also Tab order, which the headless script
  // relies on. WS_GROUP opens a group that runs to the next WS_GROUP, so 111, 112 and 113 form one
  // radio group that ends at 120. Item 104 leaves out WS_VISIBLE and so is not shown.
  t.items = {
      {WC_STATIC, "~Payee:", 100, 10, 370, 90, 20, v | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC},
      {WC_ENTRYFIELD, "", 101, 100, 370, 220, 22, v | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL},
      {WC_STATIC, "Amount:", 102, 10, 340, 90, 20, v | SS_TEXT | DT_LEFT | DT_VCENTER},
      {WC_ENTRYFIELD, "0.00", 103, 100, 340, 120, 22, v | WS_TABSTOP | WS_GROUP | ES_RIGHT},
      {WC_STATIC, "hidden storage", 104, 0, 0, 10, 10, SS_TEXT},
      {WC_STATIC, "Type", 110, 10, 220, 200, 105, v | SS_GROUPBOX},
      {WC_BUTTON, "~Income", 111, 20, 280, 180, 20, v | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
      {WC_BUTTON, "~Expense", 112, 20, 255, 180, 20, v | BS_AUTORADIOBUTTON},
      {WC_BUTTON, "~Subcategory", 113, 20, 230, 180, 20, v | BS_AUTORADIOBUTTON},
      {WC_BUTTON, "~Cleared", 120, 10, 190, 180, 20, v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
      {WC_LISTBOX, "", 130, 230, 150, 150, 180, v | WS_TABSTOP | WS_GROUP},
      {WC_STATIC, "Account:", 139, 10, 155, 80, 20, v | SS_TEXT | DT_LEFT | DT_VCENTER},
      {WC_COMBOBOX, "", 140, 90, 55, 130, 122, v | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST},
      {WC_STATIC, "Category:", 149, 10, 120, 80, 20, v | SS_TEXT | DT_LEFT | DT_VCENTER},
      {WC_COMBOBOX, "", 150, 90, 20, 130, 122, v | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
      {WC_SCROLLBAR, "", 160, 390, 150, 16, 180, v | SBS_VERT},
      {WC_BUTTON, "~Ok", DID_OK, 270, 20, 90, 30, v | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "Cancel", DID_CANCEL, 380, 20, 90, 30, v | WS_TABSTOP | BS_PUSHBUTTON},
  };
  platform::pm::RegisterDialog(kDialog, t);
}

// Fills the controls on WM_INITDLG, moves the scroll bar on WM_VSCROLL and collects the choices on
// OK. WinDefDlgProc gets everything else, and also WM_COMMAND after the choices are saved, because
// it is what ends the dialog.
MRESULT DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      // Sorted insertion makes the index differ from the order given here: Books is 0, Dining 1
      // and Fuel 2, so the script's "item 2" means Fuel.
      for (const char* s : {"Groceries", "Fuel", "Rent", "Salary", "Phone", "Insurance", "Gifts",
                            "Travel", "Books", "Repairs", "Taxes", "Dining"})
        WinSendDlgItemMsg(hwnd, 130, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(s));
      for (const char* s : {"Checking", "Savings", "Visa"})
        WinSendDlgItemMsg(hwnd, 140, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s));
      for (const char* s : {"Food", "Fuel", "Home"})
        WinSendDlgItemMsg(hwnd, 150, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s));
      // Starts the drop-down list on Checking, so that one Down key in the script moves it to
      // Savings.
      WinSendDlgItemMsg(hwnd, 140, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      WinSendDlgItemMsg(hwnd, 111, BM_SETCHECK, MPFROMSHORT(1), nullptr);
      // Range 0 to 20 agrees with the thumb size set next: 5 units visible out of 25 leave 25 - 5
      // = 20 as the last position.
      WinSendDlgItemMsg(hwnd, 160, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 20));
      WinSendDlgItemMsg(hwnd, 160, SBM_SETTHUMBSIZE, MPFROM2SHORT(5, 25), nullptr);
      // 40 characters plus the terminating zero exactly fill payee[41] in the WM_COMMAND case.
      WinSendDlgItemMsg(hwnd, 101, EM_SETTEXTLIMIT, MPFROMSHORT(40), nullptr);
      // FALSE says that the focus was not moved here, so it goes to the first tab stop, entry
      // field 101, where the script starts typing.
      return MRFROMLONG(FALSE);
    }
    case WM_VSCROLL: {
      // The scroll bar only reports what the user did; the new position has to be worked out from
      // the current one and set by this procedure.
      LONG pos = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(hwnd, 160, SBM_QUERYPOS, nullptr, nullptr)));
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= 5; break;
        case SB_PAGEDOWN: pos += 5; break;
        // The slider position is the low half of mp2, taken as signed 16 bits; the high half is
        // the scroll code tested by the switch.
        case SB_SLIDERPOSITION: pos = static_cast<SHORT>(SHORT1FROMMP(mp2)); break;
        // Other codes, such as the end of a scroll, leave the position and g_scrollPos as they
        // are.
        default: return nullptr;
      }
      WinSendDlgItemMsg(hwnd, 160, SBM_SETPOS, MPFROMLONG(static_cast<ULONG>(pos)), nullptr);
      // Read back instead of copying pos, so that g_scrollPos holds the position the control
      // really took when a step would leave the range, for example -1 from a line up at 0.
      g_scrollPos = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(hwnd, 160, SBM_QUERYPOS, nullptr, nullptr)));
      return nullptr;
    }
    case WM_COMMAND:
      // The values must be fetched before WinDefDlgProc below ends the dialog and its controls
      // with it. Cancel skips this block.
      if (SHORT1FROMMP(mp1) == DID_OK) {
        char payee[41], amount[16], account[32], category[32];
        WinQueryDlgItemText(hwnd, 101, sizeof payee, payee);
        WinQueryDlgItemText(hwnd, 103, sizeof amount, amount);
        WinQueryDlgItemText(hwnd, 140, sizeof account, account);
        WinQueryDlgItemText(hwnd, 150, sizeof category, category);
        // Sent to the first radio button but answered for the whole group as a zero-based index:
        // Income 0, Expense 1, Subcategory 2. The cast to SHORT keeps -1, for no button checked,
        // negative.
        SHORT type = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 111, BM_QUERYCHECKINDEX, nullptr, nullptr)));
        USHORT cleared = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 120, BM_QUERYCHECK, nullptr, nullptr));
        // Signed for the same reason: an empty selection is reported as a negative index.
        SHORT item = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 130, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
        // The four texts take at most 40 + 15 + 31 + 31 = 117 characters, which leaves ample room
        // for the labels and numbers.
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s|%s|%s|%s|type %d|cleared %u|item %d|scroll %ld", payee,
                      amount, account, category, type, cleared, item, static_cast<long>(g_scrollPos));
        g_summary = buf;
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// Returns 1 so that a caller can report and set its exit code in one statement.
int Fail(const std::string& why) {
  std::fprintf(stderr, "controls_demo: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace t = platform::pm::test;
  namespace display = platform::display;
  // Both the switch and a directory are needed; with the directory left out the dialog opens in a
  // real window.
  bool headless = argc >= 3 && std::strcmp(argv[1], "--headless") == 0;
  std::string outDir = headless ? argv[2] : "";
  if (headless) {
    // The headless desktop has to be chosen before WinInitialize starts the window system. The
    // fixed clock keeps runs repeatable.
    t::UseHeadless(800, 600);
    platform::clock::SetFixed(2024, 5, 6, 10, 0, 0);
  }
  HAB hab = WinInitialize(0);
  if (hab == NULLHANDLE) return 2;  // the reason is on standard error
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // The template names these classes, so they must exist before WinDlgBox creates the items.
  RegisterControlClasses(hab);
  RegisterDemoDialog();

  std::string pictureError;
  bool pictureWritten = false;
  int step = 0;
  if (headless) {
    // Runs from inside WinDlgBox whenever its message loop has nothing left to do, so each step
    // sees the effects of the one before. True means that input was supplied, false that the
    // script is over.
    t::SetIdleHook([&] {
      switch (step++) {
        case 0: t::Type("Corner Store"); return true;     // the payee field has the focus
        case 1: t::Press(display::kKeyTab); return true;  // amount
        // "0.00" loses its last digit to Backspace and becomes "0.0"; typing 5 then gives "0.05".
        case 2: t::Press(display::kKeyEnd); t::Press(display::kKeyBackspace, 0);
                t::Type("5"); return true;
        case 3: t::Press(display::kKeyTab); return true;  // radio group: Income
        case 4: t::Press(display::kKeyDown); return true; // Expense
        case 5: t::Press(display::kKeyTab); t::Press(' ', 0, " "); return true;  // Cleared
        case 6: t::Press(display::kKeyTab); t::Press(display::kKeyDown);
                t::Press(display::kKeyDown); return true;  // list: third item
        case 7: t::Press(display::kKeyTab); t::Press(display::kKeyDown); return true;  // Savings
        // "Gas" is not among the list's entries; this combination box also accepts typed text.
        case 8: t::Press(display::kKeyTab); t::Type("Gas"); return true;
        case 9: {  // two clicks on the scroll bar's down arrow (dialog at 150,80; border 3)
          // x = 551 is the middle of the 16 wide bar, and y = 238 is 5 above its lower end, inside
          // the down arrow.
          LONG x = 150 + 3 + 390 + 8, y = 80 + 3 + 150 + 5;
          t::Click(1, x, y);
          t::Click(1, x, y + 1000);  // outside: nothing
          t::Click(1, x, y);
          return true;
        }
        case 10:
          // Taken before Enter, because Enter closes the dialog and nothing of it would be left to
          // draw.
          pictureWritten = t::WritePicture(outDir + "/controls_demo.png", &pictureError);
          t::Press(display::kKeyEnter);  // the default button
          return true;
        default: return false;
      }
    });
  }
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, DemoDlgProc, NULLHANDLE, kDialog, nullptr);
  int rc = 0;
  if (headless) {
    // The hook refers to locals of main, so it is removed as soon as the dialog no longer needs
    // it.
    t::SetIdleHook(nullptr);
    // Must match the snprintf format in DemoDlgProc field by field. Type 1 is Expense, item 2 is
    // Fuel, and scroll 2 comes from the two arrow clicks.
    const std::string expected = "Corner Store|0.05|Savings|Gas|type 1|cleared 1|item 2|scroll 2";
    // The checks do not stop at the first failure: each one prints its own message, and rc is 1 if
    // any failed.
    if (!pictureWritten) rc = Fail("the picture was not written: " + pictureError);
    if (result != DID_OK) rc = Fail("the dialog did not end with OK: " + std::to_string(result));
    if (g_summary != expected) rc = Fail("got \"" + g_summary + "\", expected \"" + expected + "\"");
    if (rc == 0) std::printf("controls_demo: %s; picture %s/controls_demo.png\n", g_summary.c_str(), outDir.c_str());
  } else {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                  result == DID_OK ? g_summary.c_str() : "Cancelled", "Controls", 0,
                  MB_OK | MB_INFORMATION);
  }
  // Taken down in reverse order of creation: the queue belongs to hab and goes first.
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return rc;
}
