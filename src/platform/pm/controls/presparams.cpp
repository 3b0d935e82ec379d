// Presentation parameters: bytes per window and id; the font one is applied to the controls'
// presentation spaces.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "controls.h"

namespace platform::pm::controls {

namespace {

// Keeps presentation parameters as raw bytes under window and id, and reads the font one back as
// text such as "7.Helv". WinSetPresParam stores the bytes and makes the window lay out and
// repaint. ApplyFont parses the text anew at each call and selects the font into a given
// presentation space, which LineHeightOf uses to measure a line. An entry stays until
// WinRemovePresParam or DropPresParams erases it.
constexpr LONG kControlFontLcid = 250;
constexpr LONG kDeviceResolution = 96;

std::unordered_map<HWND, std::map<ULONG, std::vector<unsigned char>>>& Params() {
  static std::unordered_map<HWND, std::map<ULONG, std::vector<unsigned char>>> params;
  return params;
}

// "7.Helv" into 7 and "Helv"; false when it is not that form.
bool ParseFont(const std::string& text, LONG* points, std::string* face) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
  char* end = nullptr;
  long p = std::strtol(text.c_str(), &end, 10);
  // The number must end exactly at the first dot, so "7x.Helv" is refused. The outputs are written
  // only on success.
  if (end != text.c_str() + dot || p < 1 || p > 400) return false;
  *points = p;
  *face = text.substr(dot + 1);
  return true;
}

}  // namespace

std::string FontParam(HWND hwnd) {
  auto it = Params().find(hwnd);
  if (it == Params().end()) return {};
  auto p = it->second.find(PP_FONTNAMESIZE);
  if (p == it->second.end() || p->second.empty()) return {};
  const auto& bytes = p->second;
  // The text ends at the first NUL, or at the last byte when the caller stored none.
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

void ApplyFont(HPS hps, HWND hwnd) {
  LONG points = 0;
  std::string face;
  if (!ParseFont(FontParam(hwnd), &points, &face)) return;
  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  // fat starts zeroed and at most FACESIZE - 1 bytes are copied, so a long face name is cut but
  // still ends in NUL.
  std::memcpy(fat.szFacename, face.data(), std::min<size_t>(face.size(), FACESIZE - 1));
  if (GpiCreateLogFont(hps, nullptr, kControlFontLcid, &fat) == GPI_ERROR) return;
  GpiSetCharSet(hps, kControlFontLcid);
  // Points become pels in 16.16 fixed point: 12 points give 12 * 96 / 72 = 16.0. The 64-bit
  // product matters, since 400 points shifted by 16 would overflow 32 bits.
  FIXED f = static_cast<FIXED>((static_cast<long long>(points) * kDeviceResolution << 16) / 72);
  SIZEF box{f, f};
  GpiSetCharBox(hps, &box);
}

LONG LineHeightOf(HWND hwnd) {
  if (FontParam(hwnd).empty()) return LineHeight();
  HPS hps = WinGetPS(hwnd);
  if (hps == NULLHANDLE) return LineHeight();
  ApplyFont(hps, hwnd);
  FONTMETRICS fm{};
  LONG h = GpiQueryFontMetrics(hps, sizeof fm, &fm) ? fm.lMaxBaselineExt : 0;
  WinReleasePS(hps);
  return h > 0 ? h : LineHeight();
}

void DropPresParams(HWND hwnd) { Params().erase(hwnd); }

}  // namespace platform::pm::controls

using namespace platform::pm::controls;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  if (WinQueryAnchorBlock(hwnd) == NULLHANDLE || (pbParam == nullptr && cbParam > 0)) return FALSE;
  const auto* bytes = static_cast<const unsigned char*>(pbParam);
  Params()[hwnd][id] = std::vector<unsigned char>(bytes, bytes + cbParam);
  WinInvalidateRect(hwnd, nullptr, TRUE);
  // lists and the like lay out again for the new font
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // The size is unchanged; the message is sent, not posted, so the layout is done before this call
  // returns.
  WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(r.xRight, r.yTop), MPFROM2SHORT(r.xRight, r.yTop));
  return TRUE;
}

// Tries id1, then id2, skipping zero ids, and answers the bytes of the first one found, cut to
// cbBuf. When neither is found the answer is 0 and *pulId is left untouched.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG) {
  auto it = Params().find(hwnd);
  if (it == Params().end()) return 0;
  for (ULONG id : {id1, id2}) {
    if (id == 0) continue;
    auto p = it->second.find(id);
    if (p == it->second.end()) continue;
    if (pulId != nullptr) *pulId = id;
    ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(p->second.size()));
    if (pbBuf != nullptr && n > 0) std::memcpy(pbBuf, p->second.data(), n);
    return n;
  }
  return 0;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
  auto it = Params().find(hwnd);
  if (it == Params().end() || it->second.erase(id) == 0) return FALSE;
  WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}
