/*
 * Holds what the account wizard and the account form share: the life of their state record, the
 * check for a name already in use, and the drawing of the form. The painting functions take window
 * coordinates with y growing upward and rectangles whose right and top edges lie just outside.
 * Colours are RGB values, so PaintFormBackground, which switches the presentation space to RGB,
 * has to come before the other parts.
 */
#include "accountform.h"

#include <cstring>
#include <string>

#include "dosmemory.h"
#include "globals.h"
#include "gpi.h"
#include "paint.h"
#include "pmdlg.h"
#include "pmwin.h"
#include "store.h"
#include "windraw.h"

namespace finance {

BOOL AllocAccountNew(AccountFormState** ppForm) {
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, sizeof(AccountFormState), fALLOC) != 0) return FALSE;
  // Zeroing makes every window handle and the Taxes pointer null until they are set.
  std::memset(mem, 0, sizeof(AccountFormState));
  *ppForm = static_cast<AccountFormState*>(mem);
  return TRUE;
}

void FreeAccountNew(AccountFormState** ppForm) {
  if (*ppForm == nullptr) return;
  // Taxes is reached through the record, so it has to be freed first.
  DosFreeMem((*ppForm)->Taxes);
  DosFreeMem(*ppForm);
  *ppForm = nullptr;
}

BOOL AccountNameTaken(const ACCOUNT& a, USHORT except) {
  if (lDBConnected != 0) return FALSE;
  // The lookup runs on a copy, so the caller's record keeps its values.
  ACCOUNT found = a;
  if (DBSelectAccount(&found) != 0) return FALSE;
  // Lets an edited account keep its own name: with except 7, finding record 7 is no clash.
  if (except != 0 && found.Record_Number == except) return FALSE;
  const std::string text = std::string("Account Holder ") + a.Account_Holder +
                           " already has an account named " + a.Account_Name + ".";
  WinMessageBox(HWND_DESKTOP, hwndFrame, text.c_str(), "Entry Error", 0, MB_CANCEL | MB_ERROR);
  return TRUE;
}

RECTL FormRect(HWND hwnd) {
  RECTL c{};
  WinQueryWindowRect(hwnd, &c);
  const LONG cx = c.xRight - c.xLeft, cy = c.yTop - c.yBottom;
  // Fractions are cut: a client of 810 by 610 gives 40, 30, 769, 579.
  return RECTL{LONG(0.05 * cx), LONG(0.05 * cy), LONG(0.95 * cx), LONG(0.95 * cy)};
}

namespace {

}  // namespace

void PaintFrameRings(HPS hps, const RECTL& r, int rings, LONG (*light)(int), LONG (*dark)(int)) {
  for (int k = 0; k < rings; ++k) {
    // Each ring lies one pel further out. Ring 0 runs from xLeft - 1 to xRight, which is already
    // the first pel outside r.
    const LONG x0 = r.xLeft - 1 - k, y0 = r.yBottom - 1 - k;
    const LONG x1 = r.xRight + k, y1 = r.yTop + k;
    Line(hps, x0, y0, x0, y1, light(k));
    Line(hps, x0, y1, x1, y1, light(k));
    Line(hps, x1, y1, x1, y0, dark(k));
    Line(hps, x1, y0, x0, y0, dark(k));
  }
}

void PaintFormBackground(HPS hps, const RECTL& r) {
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL fill = r;
  WinFillRect(hps, &fill, Rgb(190, 223, 255));
  for (LONG x = 0; x < 4; ++x) {
    // The left and top lines fade into the fill: s goes 90, 60, 30, 0, from (100,133,165) outside
    // to the fill colour itself inside.
    const LONG s = 30 * (3 - x);
    const LONG light = Rgb(190 - s, 223 - s, 255 - s);
    const LONG g = 30 + 30 * x;
    const LONG x0 = r.xLeft + x, y0 = r.yBottom + x, x1 = r.xRight - 1 - x, y1 = r.yTop - 1 - x;
    Line(hps, x0, y0, x0, y1, light);
    Line(hps, x0, y1, x1, y1, light);
    Line(hps, x1, y1, x1, y0, Rgb(g, g, g));
    Line(hps, x1, y0, x0, y0, Rgb(g, g, g));
  }
}

void PaintFormButton(HPS hps, const RECTL& r, PCSZ caption, BOOL fPressed) {
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight, r.yTop};
  GpiSetColor(hps, fPressed ? Rgb(221, 158, 96) : Rgb(191, 128, 66));
  GpiMove(hps, &a);
  GpiBox(hps, DRO_FILL, &b, 20, 100);
  GpiSetColor(hps, Rgb(231, 168, 106));
  GpiMove(hps, &a);
  GpiBox(hps, DRO_OUTLINE, &b, 20, 100);
  RECTL t = r;
  if (fPressed) {
    t.xLeft += 2;
    t.xRight += 2;
    t.yBottom += 2;
    t.yTop += 2;
  }
  WinDrawText(hps, -1, caption, &t, fPressed ? Rgb(245, 245, 68) : 0, 0, DT_CENTER | DT_VCENTER);
}

void FormText(HPS hps, RECTL r, PCSZ text, ULONG flags) {
  platform::gpi::DrawFittedText(hps, text, r, 0, 0, flags);
}

void FormFont(HPS hps, FATTRS* pfat, const SIZEF& sf) {
  GpiCreateLogFont(hps, nullptr, 1, pfat);
  GpiSetCharSet(hps, 1);
  if (sf.cx != 0 || sf.cy != 0) {
    SIZEF box = sf;
    GpiSetCharBox(hps, &box);
  }
}

void FormFontDone(HPS hps) {
  // The font must be deselected first, because a set that is in use can't be deleted.
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, 1);
}

// psz needs cchMax + 1 bytes; a null handle gives an empty text.
void ControlText(HWND hwnd, PSZ psz, LONG cchMax) {
  psz[0] = '\0';
  if (hwnd != NULLHANDLE) WinQueryWindowText(hwnd, cchMax + 1, psz);
  psz[cchMax] = '\0';
}

}  // namespace finance
