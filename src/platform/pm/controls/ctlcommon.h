// What the controls share: their per-window state, their owner notifications and their
// drawing (colours, bevels, text). Internal to the controls.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "look.h"
#include "gpi.h"
#include "pmctl.h"
#include "pmwin.h"
#include "windraw.h"

namespace platform::pm::controls {

// Colours (0xRRGGBB) of the controls.
using platform::pm::kFace;
constexpr LONG kLight = platform::pm::kBevelLight;
constexpr LONG kShadow = platform::pm::kBevelDark;
constexpr LONG kDarkShadow = 0x404040;
constexpr LONG kText = 0x000000;
constexpr LONG kDisabledText = platform::pm::kBevelDark;
constexpr LONG kWindow = 0xFFFFFF;
constexpr LONG kSelection = platform::pm::kHilite;
constexpr LONG kSelectionText = platform::pm::kHiliteText;

// The state of one control per window handle, created at WM_CREATE and dropped at
// WM_DESTROY. The controls' window words stay free for the program (QWL_USER).
template <class T>
class StateTable {
 public:
  T* Create(HWND hwnd) {
    auto& slot = table_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  T* Get(HWND hwnd) {
    auto it = table_.find(hwnd);
    return it == table_.end() ? nullptr : it->second.get();
  }
  void Drop(HWND hwnd) { table_.erase(hwnd); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> table_;
};

// WM_CONTROL (id, code) sent to the control's owner at once, with the control as mp2.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM data = nullptr);
USHORT ControlId(HWND hwnd);
ULONG Style(HWND hwnd);
std::string WindowText(HWND hwnd);
bool HasFocus(HWND hwnd);

// Whether a WM_CHAR is a key a control hands to its owner (releases, Tab, Shift+Tab, Esc,
// Enter, Ctrl+Enter).
bool IsOwnerKey(MPARAM mp1, MPARAM mp2);
// Hands a WM_CHAR to the owner; answers what the owner answered.
MRESULT ToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2);

// A paint in RGB mode: WinBeginPaint / WinEndPaint around the control's drawing.
class Paint {
 public:
  explicit Paint(HWND hwnd);
  ~Paint();
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  HPS hps() const { return hps_; }
  RECTL rect() const { return rect_; }  // the whole window

 private:
  HPS hps_;
  RECTL rect_{};
};

void Fill(HPS hps, RECTL r, LONG color);
// A one-pel frame, light on the top and left edges when raised, dark when sunken.
void Bevel(HPS hps, RECTL r, bool raised);
void Frame(HPS hps, RECTL r, LONG color);
// Text in r with DT_* flags (DT_MNEMONIC underlines the letter after "~").
void Text(HPS hps, RECTL r, const std::string& text, LONG color, ULONG flags);
// Width of text in the space's current font (a "~" counts when it is drawn).
LONG TextWidth(HPS hps, const std::string& text);
// One line's height in the default font.
LONG LineHeight();
// The window's PP_FONTNAMESIZE font selected in hps (nothing when it has none), the line
// height of that font, and forgetting a window's parameters.
void ApplyFont(HPS hps, HWND hwnd);
LONG LineHeightOf(HWND hwnd);
void DropPresParams(HWND hwnd);
// What a control does at WM_DESTROY: forgets its state and its presentation parameters.
template <class T>
void ForgetControl(StateTable<T>& states, HWND hwnd) {
  states.Drop(hwnd);
  DropPresParams(hwnd);
}
// A space on the window for measuring text, in the window's font.
class MeasureSpace {
 public:
  explicit MeasureSpace(HWND hwnd) : hps_(WinGetPS(hwnd)) {
    if (hps_ != NULLHANDLE) ApplyFont(hps_, hwnd);
  }
  ~MeasureSpace() {
    if (hps_ != NULLHANDLE) WinReleasePS(hps_);
  }
  MeasureSpace(const MeasureSpace&) = delete;
  MeasureSpace& operator=(const MeasureSpace&) = delete;
  HPS hps() const { return hps_; }

 private:
  HPS hps_;
};
// A dotted focus rectangle.
void FocusFrame(HPS hps, RECTL r);

}  // namespace platform::pm::controls
