// The standard font dialog: a family list, a style list (normal, bold, italic, bold
// italic), a size field with common sizes and a preview drawn in the caller's colours.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "controls.h"
#include "dialogwatch.h"
#include "pmstddlg.h"
#include "stddialog.h"

namespace platform::pm::controls {

namespace {

// Lets the user pick a font family, style and size and writes the result, with the font's measured
// metrics, into the caller's record. Initial turns the record into a Choice, Init shows it in the
// controls, and FontControl reads the controls back after each notification so that PreviewProc
// can redraw the sample. FontOk reads them a last time and passes the Choice to Answer. A watcher
// may supply the answer first, and then no window is created.
constexpr PCSZ kPreviewClass = "#FontPreview";
constexpr LONG kDeviceResolution = 96;  // pels per inch the point sizes are converted with
constexpr LONG kPreviewLcid = 200;
// The position is a code: bit 0 means bold and bit 1 italic, so 3 is "Bold Italic". Read and Init
// both compute with it, so the order must not change.
const char* const kStyles[] = {"Normal", "Bold", "Italic", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36};

// Initial and Read accept sizes from 1 to 400 points; anything else leaves the previous value, at
// first the 10 set here.
struct Choice {
  std::string family;
  LONG points = 10;
  USHORT selection = 0;  // FATTR_SEL_BOLD | FATTR_SEL_ITALIC
};

struct FontDlgState {
  PFONTDLG fd = nullptr;
  PFNWP hook = nullptr;
  Choice choice;
  std::string preview;
};

StateTable<FontDlgState>& FontDialogs() {
  static StateTable<FontDlgState> table;
  return table;
}

FontDlgState* g_pending = nullptr;

FATTRS AttrsFor(const Choice& c) {
  // Zeroed first, so the face name below is terminated without a further step as long as at most
  // FACESIZE - 1 bytes are copied.
  FATTRS fat{};
  fat.usRecordLength = sizeof(FATTRS);
  fat.fsSelection = c.selection;
  size_t n = std::min<size_t>(c.family.size(), FACESIZE - 1);
  std::memcpy(fat.szFacename, c.family.data(), n);
  return fat;
}

SIZEF BoxFor(LONG points) {
  // Pels in 16.16 fixed point: 10 points give 10 * 96 / 72 = 13.33 pels, stored as 873813. The
  // 64-bit step is needed because 400 points reach 38400 << 16, beyond a signed 32-bit value.
  FIXED f = static_cast<FIXED>((static_cast<long long>(points) * kDeviceResolution << 16) / 72);
  return SIZEF{f, f};
}

// Selects the chosen font in hps as logical font kPreviewLcid at its size.
bool UseFont(HPS hps, const Choice& c) {
  FATTRS fat = AttrsFor(c);
  // After success the caller must select LCID_DEFAULT before deleting kPreviewLcid, since a set
  // can't be deleted while it is selected. After failure neither the character set nor the box has
  // been changed.
  if (GpiCreateLogFont(hps, nullptr, kPreviewLcid, &fat) == GPI_ERROR) return false;
  GpiSetCharSet(hps, kPreviewLcid);
  SIZEF box = BoxFor(c.points);
  GpiSetCharBox(hps, &box);
  return true;
}

// Fills the record's answer fields from a choice.
void Answer(PFONTDLG fd, const Choice& c) {
  // Zeroed, so the metric fields of the record become 0 when no font could be measured.
  FONTMETRICS fm{};
  // Measuring in a desktop space needs no dialog window, which lets WinFontDlg use this for a
  // watcher's answer too.
  HPS hps = WinGetPS(HWND_DESKTOP);
  if (hps != NULLHANDLE) {
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    if (UseFont(hps, c)) GpiQueryFontMetrics(hps, sizeof fm, &fm);
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, kPreviewLcid);
    WinReleasePS(hps);
  }
  // AttrsFor builds a whole new structure, so the caller's code page has to be carried across the
  // assignment.
  USHORT codePage = fd->fAttrs.usCodePage;
  fd->fAttrs = AttrsFor(c);
  fd->fAttrs.usCodePage = codePage;
  fd->fAttrs.lMaxBaselineExt = fm.lMaxBaselineExt;
  fd->fAttrs.lAveCharWidth = fm.lAveCharWidth;
  fd->lEmHeight = fm.lEmHeight;
  fd->lXHeight = fm.lXHeight;
  fd->lExternalLeading = fm.lExternalLeading;
  // The same size in two units: 12 points are stored as 12 << 16 here and as 120 tenths of a point
  // below. Initial reads the fixed-point one back.
  fd->fxPointSize = MAKEFIXED(c.points, 0);
  fd->sNominalPointSize = static_cast<SHORT>(c.points * 10);
  fd->usWeight = (c.selection & FATTR_SEL_BOLD) ? 7 : 5;
  fd->usWidth = 5;
  if (fd->pszFamilyname != nullptr) {
    // A length of 0 stands for FACESIZE, as in Initial. So room is at least 1 and room - 1 can't
    // wrap.
    size_t room = fd->usFamilyBufLen != 0 ? fd->usFamilyBufLen : FACESIZE;
    size_t n = std::min(c.family.size(), room - 1);
    std::memcpy(fd->pszFamilyname, c.family.data(), n);
    fd->pszFamilyname[n] = '\0';
  }
  fd->lReturn = DID_OK;
}

std::vector<std::string> Families() {
  HPS hps = WinGetPS(HWND_DESKTOP);
  std::set<std::string> names;
  if (hps != NULLHANDLE) {
    LONG want = 0;
    // The first query asks for no fonts and yields the number available; the second fetches that
    // many into a vector of the right size.
    LONG total = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &want, sizeof(FONTMETRICS), nullptr);
    if (total > 0) {
      std::vector<FONTMETRICS> fms(static_cast<size_t>(total));
      want = total;
      GpiQueryFonts(hps, QF_PUBLIC, nullptr, &want, sizeof(FONTMETRICS), fms.data());
      // The second call sets want to the number delivered. The set drops repeated face names,
      // which fonts of several sizes share, and sorts the rest.
      for (LONG i = 0; i < want; ++i) names.insert(fms[static_cast<size_t>(i)].szFacename);
    }
    WinReleasePS(hps);
  }
  return std::vector<std::string>(names.begin(), names.end());
}

Choice Read(HWND dlg, const Choice& current) {
  // Starts from the current choice, so an empty name, an unselected style or an unusable size
  // keeps its last value.
  Choice c = current;
  char buf[64];
  WinQueryDlgItemText(dlg, DID_NAME, sizeof buf, buf);
  if (buf[0] != '\0') c.family = buf;
  LONG style = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dlg, DID_STYLE, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  // The reverse of the coding in Init: index 2 is italic alone. A negative index means that
  // nothing is selected.
  if (style >= 0)
    c.selection = static_cast<USHORT>(((style & 1) ? FATTR_SEL_BOLD : 0) |
                                      ((style & 2) ? FATTR_SEL_ITALIC : 0));
  WinQueryDlgItemText(dlg, DID_SIZE, sizeof buf, buf);
  // strtol takes leading digits and gives 0 for other text: "12pt" counts as 12, while "abc", "0"
  // and "401" are turned down.
  long points = std::strtol(buf, nullptr, 10);
  if (points >= 1 && points <= 400) c.points = points;
  return c;
}

MRESULT PreviewProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Paint p(hwnd);
  HWND dlg = WinQueryWindow(hwnd, QW_PARENT);
  // The state is stored under the dialog, so the sample must be its direct child. Without a state
  // the default colours are painted and no text.
  FontDlgState* s = FontDialogs().Get(dlg);
  RECTL r = p.rect();
  LONG back = s != nullptr ? s->fd->clrBack : kWindow;
  LONG fore = s != nullptr ? s->fd->clrFore : kText;
  Fill(p.hps(), r, back);
  Bevel(p.hps(), r, false);
  if (s == nullptr) return nullptr;
  if (UseFont(p.hps(), s->choice)) {
    // Two pels on each side keep the text off the bevel.
    RECTL inner{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2};
    WinDrawText(p.hps(), -1, s->preview.c_str(), &inner, fore, back, DT_CENTER | DT_VCENTER);
    GpiSetCharSet(p.hps(), LCID_DEFAULT);
    GpiDeleteSetId(p.hps(), kPreviewLcid);
  }
  return nullptr;
}

void SelectText(HWND dlg, USHORT id, const std::string& text) {
  // Flags of 0 ask for a whole match, so "1" doesn't pick "10". A text that isn't listed leaves
  // the selection as it was.
  LONG i = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(
      dlg, id, LM_SEARCHSTRING, MPFROM2SHORT(0, static_cast<USHORT>(LIT_FIRST)),
      MPFROMP(text.c_str()))));
  if (i >= 0) WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
}

void Init(HWND dlg, FontDlgState& s) {
  for (const auto& f : Families())
    WinSendDlgItemMsg(dlg, DID_NAME, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.c_str()));
  for (const char* st : kStyles)
    WinSendDlgItemMsg(dlg, DID_STYLE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(st));
  for (int sz : kSizes) {
    std::string t = std::to_string(sz);
    WinSendDlgItemMsg(dlg, DID_SIZE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t.c_str()));
  }
  // With no family in the record the first listed one is taken, so the names must have been
  // inserted by now. If there are none, first stays empty.
  if (s.choice.family.empty()) {
    char first[64] = {};
    WinSendDlgItemMsg(dlg, DID_NAME, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof first), first);
    s.choice.family = first;
  }
  SelectText(dlg, DID_NAME, s.choice.family);
  int style = ((s.choice.selection & FATTR_SEL_BOLD) ? 1 : 0) |
              ((s.choice.selection & FATTR_SEL_ITALIC) ? 2 : 0);
  WinSendDlgItemMsg(dlg, DID_STYLE, LM_SELECTITEM, MPFROMSHORT(style), MPFROMSHORT(TRUE));
  SelectText(dlg, DID_SIZE, std::to_string(s.choice.points));
  // SelectText finds just the listed sizes. Setting the text as well shows a size such as 13,
  // which has no entry.
  WinSetDlgItemText(dlg, DID_SIZE, std::to_string(s.choice.points).c_str());
}

MRESULT FontDlgFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return StdDialogFrameProc(FontDialogs(), g_pending, Init, WinDefFontDlgProc, hwnd, msg, mp1,
                            mp2);
}

platform::pm::DialogTemplate Layout(const FONTDLG& fd, const std::string& title) {
  platform::pm::DialogTemplate t =
      StdDialogFrame(title, 420, 330, (fd.fl & FNTS_CENTER) != 0, fd.x, fd.y);
  ULONG vis = WS_VISIBLE;
  // Name and style can be picked only from their lists, while the CBS_DROPDOWN size field accepts
  // typed numbers. That is why Read has to parse and check the size.
  t.items = {
      {WC_STATIC, "~Name:", DID_NAME_PREFIX, 10, 270, 200, 18, vis | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {WC_COMBOBOX, "", DID_NAME, 10, 130, 250, 140, vis | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST},
      {WC_STATIC, "~Style:", DID_STYLE_PREFIX, 270, 270, 130, 18, vis | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {WC_COMBOBOX, "", DID_STYLE, 270, 170, 130, 100, vis | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST},
      {WC_STATIC, "Si~ze:", DID_SIZE_PREFIX, 270, 212, 130, 18, vis | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {WC_COMBOBOX, "", DID_SIZE, 270, 90, 130, 122, vis | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
      {kPreviewClass, "", DID_SAMPLE, 10, 50, 390, 70, vis},
      {WC_BUTTON, "OK", DID_OK, 10, 10, 90, 28, vis | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "Cancel", DID_CANCEL, 110, 10, 90, 28, vis | WS_TABSTOP | BS_PUSHBUTTON},
  };
  if (fd.fl & FNTS_HELPBUTTON)
    t.items.push_back({WC_BUTTON, "Help", 0x7FD0, 210, 10, 90, 28, vis | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP});
  return t;
}

Choice Initial(const FONTDLG& fd) {
  Choice c;
  if (fd.pszFamilyname != nullptr) {
    size_t room = fd.usFamilyBufLen != 0 ? fd.usFamilyBufLen : FACESIZE;
    // strnlen stops at the buffer's length, so a name that fills it without a terminator is still
    // read within bounds.
    c.family.assign(fd.pszFamilyname, strnlen(fd.pszFamilyname, room));
  }
  // The fraction is dropped: 10.5 points become 10. A field left at zero falls outside the range
  // and keeps the default.
  LONG points = static_cast<LONG>(fd.fxPointSize >> 16);
  if (points >= 1 && points <= 400) c.points = points;
  // Styles other than bold and italic are masked out, since the style list can't show them.
  if (fd.fl & FNTS_INITFROMFATTRS) c.selection = fd.fAttrs.fsSelection & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
  return c;
}

// A change of face, style or size shows in the sample.
void FontControl(HWND hwnd, FontDlgState& s, USHORT id, USHORT) {
  if (id == DID_NAME || id == DID_STYLE || id == DID_SIZE) {
    // The notification code is ignored because reading again does no harm. The choice must be
    // stored before the repaint, as PreviewProc draws from it.
    s.choice = Read(hwnd, s.choice);
    WinInvalidateRect(WinWindowFromID(hwnd, DID_SAMPLE), nullptr, FALSE);
  }
}

void FontOk(HWND hwnd, FontDlgState& s) {
  // Picks up what the controls hold at this moment. The record is filled before the dialog ends,
  // because WinFontDlg reports from it once RunStdDialog returns.
  s.choice = Read(hwnd, s.choice);
  Answer(s.fd, s.choice);
  WinDismissDlg(hwnd, DID_OK);
}

}  // namespace

}  // namespace platform::pm::controls

using namespace platform::pm::controls;

MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return StdDefDlgProc(FontDialogs(), FontControl, FontOk, hwnd, msg, mp1, mp2);
}

HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, PFONTDLG pfntd) {
  if (pfntd == nullptr || !EnterStdDialog(pfntd, "WinFontDlg", "FONTDLG")) return NULLHANDLE;
  // The class must exist before the template is created, because the sample control is of this
  // class.
  WinRegisterClass(WinQueryAnchorBlock(HWND_DESKTOP), kPreviewClass, PreviewProc, 0, 8);
  std::string title = pfntd->pszTitle != nullptr ? pfntd->pszTitle : "Font";
  Choice initial = Initial(*pfntd);
  const FontDialogShown shown{title,          initial.family, pfntd->fxPointSize,
                              pfntd->fl,      pfntd->clrFore, pfntd->clrBack,
                              hwndParent,     hwndOwner};
  DialogWatcher* watcher = InstalledDialogWatcher();
  std::optional<FontDialogAnswer> given;
  // Asked before any window exists, and given the starting values so that it can decide from them.
  if (watcher != nullptr) given = watcher->FontDialogShowing(shown);
  HWND result = NULLHANDLE;
  if (given) {
    if (given->lReturn == DID_OK)
      Answer(pfntd, Choice{given->family, given->pointSize, given->fsSelection});
    else
      pfntd->lReturn = given->lReturn;
    result = HWND_DESKTOP;  // the call succeeded; no window remains
  } else {
    FontDlgState pending;
    pending.fd = pfntd;
    pending.hook = pfntd->pfnDlgProc;
    pending.choice = initial;
    pending.preview = pfntd->pszPreview != nullptr ? pfntd->pszPreview : "abcdABCD";
    platform::pm::DialogTemplate tmpl = Layout(*pfntd, title);
    HWND dlg = CreateStdDialog(hwndParent, hwndOwner, FontDlgFrameProc, tmpl, pending, g_pending,
                               pfntd);
    if (dlg == NULLHANDLE) return NULLHANDLE;
    RunStdDialog(dlg, &pfntd->lReturn);
    result = dlg;
  }
  if (watcher != nullptr) watcher->FontDialogAnswered(shown, pfntd->lReturn);
  return result;
}
