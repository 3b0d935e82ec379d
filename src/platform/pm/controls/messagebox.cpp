// Message boxes: a dialog built for the text, an icon and the buttons the style names.
#include <algorithm>
#include <cstdio>

#include "controls.h"
#include "dialogwatch.h"
#include "pmdlg.h"

namespace platform::pm::controls {

namespace {

constexpr PCSZ kIconClass = "#MessageBoxIcon";
constexpr USHORT kIconId = 0x7FE0;
constexpr LONG kIconSize = 32;
constexpr LONG kButtonWidth = 80;
constexpr LONG kButtonHeight = 26;
constexpr LONG kMargin = 12;

struct ButtonInfo {
  const char* text;
  USHORT id;
};

std::vector<ButtonInfo> ButtonsFor(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL: return {{"~OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{"~Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}};
    case MB_YESNO: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}};
    case MB_YESNOCANCEL: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    case MB_CANCEL: return {{"Cancel", MBID_CANCEL}};
    case MB_ENTER: return {{"~Enter", MBID_ENTER}};
    case MB_ENTERCANCEL: return {{"~Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}};
    default: return {{"~OK", MBID_OK}};
  }
}

// A box's text without tabs, which the font has no picture for (a server's error text indents
// its hints with them): tabs that begin a line go, any other tab is one blank.
std::string WithoutTabs(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (c == '\t') {
      if (!lineStart) out.push_back(' ');
      continue;
    }
    out.push_back(c);
    lineStart = c == '\r' || c == '\n';
  }
  return out;
}

// The text's lines (CR, LF or CR LF end a line).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  out.push_back(line);
  return out;
}

// Lines wider than maxWidth broken at the last space that fits, or inside a word that is
// wider than maxWidth on its own, so that no text is cut off at the box's edge.
std::vector<std::string> Wrap(HPS hps, const std::vector<std::string>& lines, LONG maxWidth) {
  std::vector<std::string> out;
  for (std::string rest : lines) {
    bool broken = false;
    while (!rest.empty() && TextWidth(hps, rest) > maxWidth) {
      size_t fit = 1;  // the longest prefix that fits, at least one character
      while (fit < rest.size() && TextWidth(hps, rest.substr(0, fit + 1)) <= maxWidth) ++fit;
      size_t cut = fit;
      size_t first = rest.find_first_not_of(' ');
      size_t space = rest.rfind(' ', fit);
      if (space != std::string::npos && first != std::string::npos && space > first) cut = space;
      std::string head = rest.substr(0, cut);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      out.push_back(head);
      broken = true;
      size_t next = rest.find_first_not_of(' ', cut);
      rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    if (!rest.empty() || !broken) out.push_back(rest);
  }
  return out;
}

MRESULT IconProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Paint p(hwnd);
  HPS hps = p.hps();
  RECTL r = p.rect();
  Fill(hps, r, kFace);
  ULONG icon = WinQueryWindowULong(hwnd, QWL_STYLE) & 0x00F0;
  LONG color = icon == MB_ICONHAND ? 0xC00000 : icon == MB_ICONEXCLAMATION ? 0xE0B000 : 0x0040C0;
  const char* glyph = icon == MB_ICONHAND ? "X" : icon == MB_ICONEXCLAMATION ? "!"
                    : icon == MB_ICONQUESTION ? "?" : "i";
  GpiSetColor(hps, color);
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
  GpiMove(hps, &a);
  GpiBox(hps, DRO_FILL, &b, r.xRight, r.yTop);
  Text(hps, r, glyph, 0xFFFFFF, DT_CENTER | DT_VCENTER);
  return nullptr;
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    USHORT id = SHORT1FROMMP(mp1);
    if (id == DID_CANCEL && WinWindowFromID(hwnd, DID_CANCEL) == NULLHANDLE) {
      // Esc: the only button answers when there is no Cancel
      std::vector<HWND> buttons;
      for (HWND h : Children(hwnd))
        if (IsPushButton(h)) buttons.push_back(h);
      if (buttons.size() != 1) return nullptr;
      id = ControlId(buttons.front());
    }
    WinDismissDlg(hwnd, id);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG FirstAnswer(ULONG style) { return ButtonsFor(style).front().id; }

// The box's inner size and where its text goes.
struct BoxLayout {
  bool icon = false;
  LONG textLeft = 0, lineHeight = 0, buttonsWidth = 0, innerW = 0, innerH = 0;
};

// Breaks the text into lines that fit the widest box the desktop holds and sizes the box
// to hold them and the buttons.
BoxLayout LayOut(const std::string& text, ULONG flStyle, size_t buttonCount,
                 std::vector<std::string>& lines) {
  BoxLayout b;
  b.icon = (flStyle & 0x00F0) != 0;
  LONG screenW = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  b.buttonsWidth = static_cast<LONG>(buttonCount) * (kButtonWidth + 8) - 8;
  b.textLeft = kMargin + (b.icon ? kIconSize + kMargin : 0);
  LONG maxTextWidth = std::max<LONG>(200, screenW - 20) - b.textLeft - kMargin;
  LONG textWidth = 0;
  HPS hps = WinGetPS(HWND_DESKTOP);
  lines = Wrap(hps, Lines(text), maxTextWidth);
  for (const auto& l : lines) textWidth = std::max(textWidth, TextWidth(hps, l));
  WinReleasePS(hps);
  b.lineHeight = LineHeight();
  LONG innerW = std::max(b.textLeft + textWidth + kMargin, b.buttonsWidth + 2 * kMargin);
  b.innerW = std::min(std::max<LONG>(innerW, 200), std::max<LONG>(200, screenW - 20));
  LONG textH =
      std::max<LONG>(static_cast<LONG>(lines.size()) * b.lineHeight, b.icon ? kIconSize : 0);
  b.innerH = kMargin + kButtonHeight + kMargin + textH + kMargin;
  return b;
}

// The dialog, centred on the desktop: the icon, a static line per text line, the buttons.
// Its items point into title, lines and buttons, which must outlive it.
platform::pm::DialogTemplate BoxTemplate(const std::string& title, ULONG flStyle,
                                         const BoxLayout& b, const std::vector<std::string>& lines,
                                         const std::vector<ButtonInfo>& buttons, size_t def) {
  const LONG border = platform::pm::BorderWidth(FCF_DLGBORDER);
  LONG cx = b.innerW + 2 * border;
  LONG cy = b.innerH + 2 * border + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  platform::pm::DialogTemplate tmpl;
  tmpl.title = title.c_str();
  tmpl.x = std::max<LONG>(0, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx) / 2);
  tmpl.y = std::max<LONG>(0, (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy) / 2);
  tmpl.cx = cx;
  tmpl.cy = cy;
  tmpl.frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;
  tmpl.style = FS_DLGBORDER;
  if (b.icon)
    tmpl.items.push_back({kIconClass, "", kIconId, kMargin, b.innerH - kMargin - kIconSize,
                          kIconSize, kIconSize, WS_VISIBLE | (flStyle & 0x00F0), nullptr});
  LONG y = b.innerH - kMargin - b.lineHeight;
  for (size_t i = 0; i < lines.size(); ++i, y -= b.lineHeight)
    tmpl.items.push_back({WC_STATIC, lines[i].c_str(), static_cast<USHORT>(0x7FE1 + i), b.textLeft,
                          y, b.innerW - b.textLeft - kMargin, b.lineHeight,
                          WS_VISIBLE | SS_TEXT | DT_LEFT, nullptr});
  LONG bx = (b.innerW - b.buttonsWidth) / 2;
  for (size_t i = 0; i < buttons.size(); ++i, bx += kButtonWidth + 8)
    tmpl.items.push_back({WC_BUTTON, buttons[i].text, buttons[i].id, bx, kMargin, kButtonWidth,
                          kButtonHeight,
                          WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                              (i == def ? BS_DEFAULT : 0),
                          nullptr});
  return tmpl;
}

// Shows the box until a button answers; a system-modal box disables every other window
// on the desktop meanwhile.
ULONG RunBox(HWND owner, const platform::pm::DialogTemplate& tmpl, USHORT defId, ULONG flStyle) {
  std::vector<HWND> blocked;
  HWND dlg = platform::pm::CreateDialog(HWND_DESKTOP, owner == HWND_DESKTOP ? NULLHANDLE : owner,
                                        BoxProc, tmpl, nullptr);
  if (dlg == NULLHANDLE) return MBID_ERROR;
  if (HWND b = WinWindowFromID(dlg, defId)) WinSetFocus(HWND_DESKTOP, b);
  if (flStyle & MB_SYSTEMMODAL) {
    for (HWND h : Children(HWND_DESKTOP))
      if (h != dlg && WinIsWindowEnabled(h)) {
        WinEnableWindow(h, FALSE);
        blocked.push_back(h);
      }
  }
  ULONG result = WinProcessDlg(dlg);
  for (HWND h : blocked) WinEnableWindow(h, TRUE);
  WinDestroyWindow(dlg);
  return result == DID_ERROR ? MBID_ERROR : result;
}

}  // namespace

}  // namespace platform::pm::controls

using namespace platform::pm::controls;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                    ULONG idWindow, ULONG flStyle) {
  std::string text = WithoutTabs(pszText != nullptr ? pszText : "");
  std::string title = pszCaption != nullptr ? pszCaption : "";
  HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
  if (!RegisterControlClasses(hab)) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return FirstAnswer(flStyle);
  }
  const MessageBoxShown shown{text, title, flStyle, hwndParent, hwndOwner, idWindow};
  DialogWatcher* watcher = InstalledDialogWatcher();
  auto answered = [&](ULONG answer) {
    if (watcher != nullptr) watcher->MessageBoxAnswered(shown, answer);
    return answer;
  };
  if (watcher != nullptr)
    if (std::optional<ULONG> given = watcher->MessageBoxShowing(shown)) return answered(*given);
  WinRegisterClass(hab, kIconClass, IconProc, 0, 8);
  std::vector<ButtonInfo> buttons = ButtonsFor(flStyle);
  std::vector<std::string> lines;
  const BoxLayout box = LayOut(text, flStyle, buttons.size(), lines);
  size_t def = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  def = std::min(def, buttons.size() - 1);
  const platform::pm::DialogTemplate tmpl = BoxTemplate(title, flStyle, box, lines, buttons, def);
  return answered(RunBox(hwndOwner, tmpl, buttons[def].id, flStyle));
}
