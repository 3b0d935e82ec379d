// Dialogs: creation from templates, the modal loop, the default dialog procedure and the
// item calls.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "pmdlg.h"

namespace platform::pm::controls {

namespace {

// Lives from CreateDialog until DialogFrameProc sees WM_DESTROY. Focus calls and sent messages can
// run program code that destroys the dialog, so a pointer to this state must be fetched again from
// the table after such a call.
struct DialogState {
  PFNWP dlgProc = nullptr;    // the program's dialog procedure
  PFNWP frameProc = nullptr;  // the frame's own procedure, for WinDefDlgProc
  // Set by WinDismissDlg and tested by the loop in WinProcessDlg before it waits for each message;
  // result counts only while this is true.
  bool dismissed = false;
  ULONG result = 0;
  HWND lastFocus = NULLHANDLE;  // the control to give the focus back to
};

StateTable<DialogState>& Dialogs() {
  static StateTable<DialogState> table;
  return table;
}

// Whether a control can take the focus (its dialog may still be hidden).
bool CanFocus(HWND h) {
  return (Style(h) & WS_VISIBLE) && WinIsWindowEnabled(h) && !IsClass(h, WC_STATIC);
}

bool IsTabStop(HWND h) { return (Style(h) & WS_TABSTOP) && CanFocus(h); }

// The dialog's child that holds the focus (the focus may be in a child of that control).
HWND FocusItem(HWND dlg) {
  HWND f = WinQueryFocus(HWND_DESKTOP);
  // Climbs the parents until it reaches the window directly below the dialog. A focus outside the
  // dialog, or on the dialog itself, runs out of parents and gives NULLHANDLE.
  while (f != NULLHANDLE) {
    HWND parent = WinQueryWindow(f, QW_PARENT);
    if (parent == dlg) return f;
    f = parent;
  }
  return NULLHANDLE;
}

// The second pass is the fallback for a dialog without a usable WS_TABSTOP control: the first
// child that can take the focus at all.
HWND FirstTabStop(HWND dlg) {
  for (HWND h : Children(dlg))
    if (IsTabStop(h)) return h;
  for (HWND h : Children(dlg))
    if (CanFocus(h)) return h;
  return NULLHANDLE;
}

void FocusItemNow(HWND dlg, HWND item, bool selectAll) {
  if (item == NULLHANDLE) return;
  WinSetFocus(HWND_DESKTOP, item);
  // Looked up only after the focus has moved, because the focus messages may have destroyed the
  // dialog. The upper end 0xFFFF in EM_SETSEL selects everything, since the entry field cuts it to
  // its text length.
  if (DialogState* d = Dialogs().Get(dlg)) d->lastFocus = item;
  if (selectAll && IsClass(item, WC_ENTRYFIELD))
    WinSendMsg(item, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), nullptr);
}

void Tab(HWND dlg, bool back) {
  std::vector<HWND> all = Children(dlg);
  if (all.empty()) return;
  HWND cur = FocusItem(dlg);
  auto it = std::find(all.begin(), all.end(), cur);
  long n = static_cast<long>(all.size());
  // With no focused child the start lies just outside the list: forward from -1 tries index 0
  // first, back from 0 tries the last child first.
  long at = it == all.end() ? (back ? 0 : -1) : static_cast<long>(it - all.begin());
  for (long k = 1; k <= n; ++k) {
    // The second modulo keeps the index positive: with 5 children, going back from 0 gives -1 % 5
    // = -1, then (-1 + 5) % 5 = 4. As k runs up to n, the starting child is tried last.
    long i = ((at + (back ? -k : k)) % n + n) % n;
    if (IsTabStop(all[static_cast<size_t>(i)])) {
      HWND target = all[static_cast<size_t>(i)];
      // Tab into a radio group lands on its checked button
      if (IsRadioButton(target)) {
        // Only CanFocus is asked of the checked button, so it is reached even when it has no
        // WS_TABSTOP itself. With none checked, the tab stop found above stays the target.
        for (HWND g : GroupOf(target))
          if (IsRadioButton(g) && CanFocus(g) && WinSendMsg(g, BM_QUERYCHECK, nullptr, nullptr))
            target = g;
      }
      FocusItemNow(dlg, target, true);
      return;
    }
  }
}

void Arrow(HWND dlg, bool back) {
  HWND cur = FocusItem(dlg);
  if (cur == NULLHANDLE) return;
  std::vector<HWND> group = GroupOf(cur);
  auto it = std::find(group.begin(), group.end(), cur);
  long n = static_cast<long>(group.size());
  long at = static_cast<long>(it - group.begin());
  // Stops before n, so the search never comes back to the current control; in a group of one,
  // nothing happens.
  for (long k = 1; k < n; ++k) {
    long i = ((at + (back ? -k : k)) % n + n) % n;
    HWND target = group[static_cast<size_t>(i)];
    if (!CanFocus(target)) continue;
    FocusItemNow(dlg, target, true);
    // Only automatic radio buttons are clicked when an arrow reaches them; other controls, plain
    // radio buttons among them, just get the focus.
    if (IsRadioButton(target) && (Style(target) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
      WinSendMsg(target, BM_CLICK, nullptr, nullptr);
    return;
  }
}

HWND DefaultButton(HWND dlg) {
  for (HWND h : Children(dlg))
    if (IsPushButton(h) && (Style(h) & BS_DEFAULT)) return h;
  return NULLHANDLE;
}

// The control whose caption has "~" before `ch`.
HWND Mnemonic(HWND dlg, USHORT ch) {
  // The first visible match in child order wins, and only the first "~" of a caption counts.
  // "~Save" answers both s and S; a "~" at the very end matches nothing. Disabled controls are
  // found too, and DialogKey deals with them.
  for (HWND h : Children(dlg)) {
    if (!(Style(h) & WS_VISIBLE)) continue;
    std::string t = WindowText(h);
    size_t p = t.find('~');
    if (p != std::string::npos && p + 1 < t.size() &&
        std::tolower(static_cast<unsigned char>(t[p + 1])) == std::tolower(ch))
      return h;
  }
  return NULLHANDLE;
}

// Answers true when the key is used up, even if nothing moved or was clicked; WinDefDlgProc passes
// this on as the answer to WM_CHAR.
bool DialogKey(HWND dlg, USHORT fs, USHORT ch, USHORT vk) {
  if (fs & KC_KEYUP) return false;
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_TAB:
        Tab(dlg, false);
        return true;
      case VK_BACKTAB:
        Tab(dlg, true);
        return true;
      case VK_ESC:
        // Posted, so the key is finished before the dialog procedure gets the command. WM_CLOSE
        // takes the same path, so a procedure handles cancelling in one place.
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
      case VK_NEWLINE:
      case VK_ENTER: {
        HWND cur = FocusItem(dlg);
        // A focused push button takes precedence over the default one. If the chosen button is
        // disabled, the key is still used up and no other button is tried.
        HWND button = cur != NULLHANDLE && IsPushButton(cur) ? cur : DefaultButton(dlg);
        if (button != NULLHANDLE && WinIsWindowEnabled(button))
          WinSendMsg(button, BM_CLICK, nullptr, nullptr);
        return true;
      }
      case VK_UP:
      case VK_LEFT:
        Arrow(dlg, true);
        return true;
      case VK_DOWN:
      case VK_RIGHT:
        Arrow(dlg, false);
        return true;
      default:
        break;
    }
  }
  if ((fs & KC_CHAR) && ch > ' ' && !(fs & KC_CTRL)) {
    HWND cur = FocusItem(dlg);
    bool typing = cur != NULLHANDLE && (IsClass(cur, WC_ENTRYFIELD) || IsClass(cur, WC_COMBOBOX));
    // In a text control a plain letter is input, so a mnemonic there needs Alt; elsewhere the
    // letter alone is enough.
    if (typing && !(fs & KC_ALT)) return false;
    HWND target = Mnemonic(dlg, ch);
    if (target == NULLHANDLE) return false;
    if (IsClass(target, WC_STATIC)) {
      // a label: the next control that can take the focus
      std::vector<HWND> all = Children(dlg);
      auto it = std::find(all.begin(), all.end(), target);
      // Starts behind the label itself. When no later control can take the focus, the focus stays
      // where it is and the key is still used up.
      for (++it; it != all.end(); ++it)
        if (CanFocus(*it)) {
          FocusItemNow(dlg, *it, true);
          break;
        }
      return true;
    }
    // A disabled control keeps its mnemonic: the key is used up without effect.
    if (!CanFocus(target)) return true;
    FocusItemNow(dlg, target, false);
    if (IsClass(target, WC_BUTTON)) WinSendMsg(target, BM_CLICK, nullptr, nullptr);
    return true;
  }
  return false;
}

MRESULT DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DialogState* d = Dialogs().Get(hwnd);
  if (d == nullptr || d->dlgProc == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  // Copied first, because the call may destroy the dialog and its state with it.
  PFNWP proc = d->dlgProc;
  MRESULT r = proc(hwnd, msg, mp1, mp2);
  // The state goes only after the program's procedure has handled WM_DESTROY, so that
  // WinDefDlgProc can still find frameProc in it. Messages after this take the branch without a
  // state above.
  if (msg == WM_DESTROY) {
    Dialogs().Drop(hwnd);
    ForgetChildOrder(hwnd);
  }
  return r;
}

// Disables the top-level windows of the owner chain; answers those it disabled.
std::vector<HWND> DisableOwners(HWND dlg) {
  std::vector<HWND> done;
  HWND h = WinQueryWindow(dlg, QW_OWNER);
  // The guard ends the walk after 64 steps, should the owner chain run in a circle.
  for (int guard = 0; h != NULLHANDLE && h != HWND_DESKTOP && guard < 64; ++guard) {
    // An owner may be a child window, so the climb finds the top-level window that contains it;
    // disabling that one blocks everything in it.
    HWND top = h;
    while (true) {
      HWND parent = WinQueryWindow(top, QW_PARENT);
      if (parent == NULLHANDLE || parent == HWND_DESKTOP || parent == HWND_OBJECT) break;
      top = parent;
    }
    // The dialog may sit inside its own owner's top-level window or lead back to itself; it must
    // never disable itself.
    if (top == dlg) break;
    // Windows already disabled, for instance by an outer modal dialog, are left out of the list,
    // so WinProcessDlg does not enable them too early.
    if (WinIsWindowEnabled(top)) {
      WinEnableWindow(top, FALSE);
      done.push_back(top);
    }
    h = WinQueryWindow(top, QW_OWNER);
  }
  return done;
}

}  // namespace

}  // namespace platform::pm::controls

using namespace platform::pm::controls;

namespace platform::pm {

HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DialogTemplate& tmpl,
                  PVOID pCreateParams) {
  HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
  if (!RegisterControlClasses(hab)) return NULLHANDLE;
  if (hwndParent == NULLHANDLE) hwndParent = HWND_DESKTOP;
  ULONG flags = tmpl.frameFlags;
  // Created hidden whatever the template says, so that WM_INITDLG can fill the controls before
  // anything shows. The template's own WS_VISIBLE is honoured at the end.
  ULONG style = (tmpl.style & ~WS_VISIBLE) | WS_CLIPSIBLINGS;
  HWND dlg = WinCreateWindow(hwndParent, WC_FRAME, tmpl.title != nullptr ? tmpl.title : "", style,
                             tmpl.x, tmpl.y, tmpl.cx, tmpl.cy, hwndOwner, HWND_TOP, 0, &flags,
                             nullptr);
  if (dlg == NULLHANDLE) return NULLHANDLE;
  DialogState* d = Dialogs().Create(dlg);
  d->dlgProc = pfnDlgProc != nullptr ? pfnDlgProc : WinDefDlgProc;
  // Subclassed only once the state exists, since DialogFrameProc depends on it. Messages sent
  // while the frame is being created therefore do not reach the program's procedure.
  d->frameProc = WinSubclassWindow(dlg, DialogFrameProc);
  // Item positions in a template count from inside the border: with a border of 4, an item at x =
  // 10 is created at 14.
  LONG border = platform::pm::BorderWidth(flags);
  std::vector<HWND> order;
  for (const DialogItemTemplate& item : tmpl.items) {
    if (item.windowClass == nullptr) continue;
    HWND h = WinCreateWindow(dlg, item.windowClass, item.text, item.style, border + item.x,
                             border + item.y, item.cx, item.cy, dlg, HWND_TOP, item.id,
                             const_cast<void*>(item.controlData), nullptr);
    if (h != NULLHANDLE) order.push_back(h);
    // A control that fails is reported and left out; the dialog still opens with the others.
    if (h == NULLHANDLE)
      std::fprintf(stderr, "dialog \"%s\": control %u of class %s could not be created\n",
                   tmpl.title != nullptr ? tmpl.title : "", item.id, item.windowClass);
  }
  SetChildOrder(dlg, std::move(order));
  HWND first = FirstTabStop(dlg);
  // A nonzero answer means that the procedure has set the focus itself, and the default focus
  // below is then skipped.
  MRESULT handled = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(first), MPFROMP(pCreateParams));
  // The procedure may have destroyed the dialog during WM_INITDLG.
  if (!WinIsWindow(hab, dlg)) return NULLHANDLE;
  if (d = Dialogs().Get(dlg); d != nullptr && d->lastFocus == NULLHANDLE && !handled)
    d->lastFocus = first;
  if (tmpl.style & WS_VISIBLE) {
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    if (!handled && first != NULLHANDLE && FocusItem(dlg) == NULLHANDLE)
      FocusItemNow(dlg, first, true);
  }
  return dlg;
}

}  // namespace platform::pm

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
  const platform::pm::DialogTemplate* tmpl = platform::pm::FindDialog(idDlg);
  // An unknown id ends here with NULLHANDLE, which WinDlgBox turns into DID_ERROR.
  if (tmpl == nullptr) return NULLHANDLE;
  platform::pm::DialogTemplate copy = *tmpl;  // the registry may change while we run
  return platform::pm::CreateDialog(hwndParent, hwndOwner, pfnDlgProc, copy, pCreateParams);
}

ULONG WinProcessDlg(HWND hwndDlg) {
  DialogState* d = Dialogs().Get(hwndDlg);
  if (d == nullptr) return DID_ERROR;
  // Clears the dismissal of an earlier run, so that a dialog that was only hidden can be run
  // again.
  d->dismissed = false;
  HAB hab = WinQueryAnchorBlock(hwndDlg);
  std::vector<HWND> disabled = DisableOwners(hwndDlg);
  WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  // Showing the dialog runs its procedure, so the state is fetched anew. The remembered control is
  // used only if it still exists.
  if ((d = Dialogs().Get(hwndDlg)) != nullptr && FocusItem(hwndDlg) == NULLHANDLE) {
    HWND want = WinIsWindow(hab, d->lastFocus) ? d->lastFocus : FirstTabStop(hwndDlg);
    if (want != NULLHANDLE) FocusItemNow(hwndDlg, want, true);
  }
  ULONG result = DID_ERROR;
  QMSG q;
  // The state is looked up on each turn because any dispatched message may destroy the dialog; the
  // loop then ends with DID_ERROR.
  while ((d = Dialogs().Get(hwndDlg)) != nullptr && !d->dismissed) {
    if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
      // WM_QUIT is meant for the whole program, so it is posted again for the message loop
      // outside. This dialog ends with DID_ERROR.
      WinPostMsg(q.hwnd, WM_QUIT, q.mp1, q.mp2);
      break;
    }
    WinDispatchMsg(hab, &q);
  }
  if ((d = Dialogs().Get(hwndDlg)) != nullptr && d->dismissed) result = d->result;
  // The owners are enabled before the dialog is hidden and the focus handed back, so that the
  // owner can take it.
  for (HWND h : disabled) WinEnableWindow(h, TRUE);
  if (WinIsWindow(hab, hwndDlg)) WinShowWindow(hwndDlg, FALSE);
  // the owner gets the focus back
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  // The focus moves to the owner only if it is nowhere or still in the dialog; a window that has
  // taken it meanwhile keeps it.
  if (owner != NULLHANDLE && owner != HWND_DESKTOP && WinIsWindow(hab, owner) &&
      (WinQueryFocus(HWND_DESKTOP) == NULLHANDLE ||
       WinIsChild(WinQueryFocus(HWND_DESKTOP), hwndDlg) ||
       WinQueryFocus(HWND_DESKTOP) == hwndDlg))
    WinSetFocus(HWND_DESKTOP, owner);
  return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (dlg == NULLHANDLE) return DID_ERROR;
  ULONG result = WinProcessDlg(dlg);
  // Dismissing only hides the dialog, so its window and state have to be destroyed here, after the
  // result has been read.
  WinDestroyWindow(dlg);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult) {
  DialogState* d = Dialogs().Get(hwndDlg);
  if (d == nullptr) return FALSE;
  d->dismissed = true;
  d->result = ulResult;
  // Read before hiding, which can move the focus away.
  HWND f = FocusItem(hwndDlg);
  if (f != NULLHANDLE) d->lastFocus = f;
  WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DialogState* d = Dialogs().Get(hwndDlg);
  PFNWP frame = d != nullptr ? d->frameProc : nullptr;
  switch (msg) {
    case WM_INITDLG:
    case WM_CONTROL:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      // Any command that the program's procedure passes on closes the dialog, with the command id
      // as its result. A procedure must therefore answer commands that should leave it open
      // itself.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_CHAR:
      // Keys that a control does not use arrive here too: an entry field, for example, sends Tab,
      // Esc and Enter to its owner.
      if (DialogKey(hwndDlg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
        return MRFROMLONG(TRUE);
      return MRFROMLONG(FALSE);
    case WM_ACTIVATE:
      // remember where the focus was, to give it back when the dialog is active again
      if (!SHORT1FROMMP(mp1) && d != nullptr) {
        HWND f = FocusItem(hwndDlg);
        if (f != NULLHANDLE) d->lastFocus = f;
      }
      break;
    case WM_SETFOCUS:
      // A dialog that gains the focus passes it on to a control: the last one used if it can still
      // take it, else the first tab stop. The selection in an entry field is left alone.
      if (SHORT1FROMMP(mp2) && d != nullptr) {
        HAB hab = WinQueryAnchorBlock(hwndDlg);
        HWND want = WinIsWindow(hab, d->lastFocus) && CanFocus(d->lastFocus) ? d->lastFocus
                                                                            : FirstTabStop(hwndDlg);
        if (want != NULLHANDLE) FocusItemNow(hwndDlg, want, false);
      }
      return nullptr;
    default:
      break;
  }
  // This is the procedure that DialogFrameProc replaced. Without a state, the message gets the
  // plain window default.
  if (frame != nullptr) return frame(hwndDlg, msg, mp1, mp2);
  return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  // A missing item answers null, which looks the same as an item that answers 0.
  return item != NULLHANDLE ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

// The item shows its new text at once, also while the program is busy and takes no messages
// (the progress texts of a long import). A text set again before the display takes its next
// picture is drawn with that picture: a program that sets it for every record it reads pays
// for the pictures the display shows, not for one per record.
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (item == NULLHANDLE || !WinSetWindowText(item, pszText)) return FALSE;
  if (platform::pm::PictureDue()) WinUpdateWindow(item);
  return TRUE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  if (pchBuffer == nullptr || cchBufferMax <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the item does not exist.
  pchBuffer[0] = '\0';
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (item == NULLHANDLE) return 0;
  return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item != NULLHANDLE ? WinQueryWindowTextLength(item) : 0;
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char text[16];
  // The same bits read two ways: 65535 becomes "-1" when signed and "65535" when not.
  if (fSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<SHORT>(usValue));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(usValue));
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  if (pResult == nullptr) return FALSE;
  char text[32];
  if (WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text) == 0) return FALSE;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  while (end != nullptr && *end == ' ') ++end;
  // Spaces after the number are accepted, anything else is not: "12 " gives 12, "12x" fails. On
  // failure the caller's value stays untouched.
  if (end == text || (end != nullptr && *end != '\0')) return FALSE;
  // "40000" fails as signed but passes as unsigned; it is then stored as the SHORT -25536, which
  // read as a USHORT is 40000 again.
  if (fSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)) return FALSE;
  *pResult = static_cast<SHORT>(v);
  return TRUE;
}
