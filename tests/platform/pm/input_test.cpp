// Mouse sequences (clicks, double clicks, drags with implicit capture) and keys (press and
// release, shift flags, characters and virtual keys) turned into messages.
#include "pmfixture.h"

namespace pmtest {
namespace {

namespace t = platform::pm::test;
namespace d = platform::display;

// Feeds simulated mouse and key input to two top-level windows and checks which window's log
// receives which messages, in which order and with which parameters. SetUp gives the focus to w_
// and empties the log, so a test sees just what it causes itself. Input is queued first, Pump then
// delivers it, and the log is read last. Mouse input follows the position unless a window holds
// the capture, while keys follow the focus.
class InputTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    w_ = TopWindow(100, 100, 200, 100);
    other_ = TopWindow(400, 100, 100, 100);
    WinSetFocus(HWND_DESKTOP, w_);
    Pump();
    Log().clear();
  }
  // Moves are left out, so the expected lists of the drag case hold button messages only.
  std::vector<ULONG> MouseMessages(HWND hwnd) {
    return Messages({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK,
                     WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK},
                    hwnd);
  }
  HWND w_ = NULLHANDLE, other_ = NULLHANDLE;
};

struct MouseCase {
  const char* name;
  std::function<void()> input;
  std::vector<ULONG> forW;
  std::vector<ULONG> forOther;
};

TEST_F(InputTest, MouseSequences) {
  const MouseCase cases[] = {
      {"click", [] { t::Click(1, 150, 150); }, {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK}, {}},
      {"double click",
       [] {
         // The second press, 200 ms later and one pel away, arrives as WM_BUTTON1DBLCLK in place
         // of WM_BUTTON1DOWN, and its release brings no further WM_BUTTON1CLICK.
         t::Click(1, 150, 150);
         platform::clock::Advance(200);
         t::Click(1, 151, 150);
       },
       {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK, WM_BUTTON1UP},
       {}},
      {"two clicks too slow for a double click",
       [] {
         t::Click(1, 150, 150);
         platform::clock::Advance(800);
         t::Click(1, 150, 150);
       },
       {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DOWN, WM_BUTTON1UP,
        WM_BUTTON1CLICK},
       {}},
      {"drag released outside the window keeps going to the window",
       [] {
         t::MouseMove(150, 150);
         t::MouseDown(1, 150, 150);
         t::MouseMove(450, 150);  // over the other window
         // The press at 150,150 captured the mouse for w_, so other_ gets nothing although the
         // release lies over it. A release outside the window makes no WM_BUTTON1CLICK.
         t::MouseUp(1, 450, 150);
       },
       {WM_BUTTON1DOWN, WM_BUTTON1UP},
       {}},
      {"button 2 click",
       [] { t::Click(2, 150, 150); },
       {WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK},
       {}},
      {"click on the other window",
       [] { t::Click(1, 450, 150); },
       {},
       {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    // Without the gap, a click at the same spot in the case before could pair with this one into a
    // double click.
    platform::clock::Advance(5000);  // forget earlier clicks
    c.input();
    Pump();
    EXPECT_EQ(MouseMessages(w_), c.forW);
    EXPECT_EQ(MouseMessages(other_), c.forOther);
  }
}

TEST_F(InputTest, CapturedMouseReportsOutsidePositionsInWindowCoordinates) {
  t::MouseMove(150, 150);
  t::MouseDown(1, 150, 150);
  t::MouseMove(90, 80);  // left of and below the window
  t::MouseUp(1, 90, 80);
  Pump();
  std::vector<Seen> moves, ups;
  for (auto& s : Log()) {
    if (s.hwnd == w_ && s.msg == WM_MOUSEMOVE) moves.push_back(s);
    if (s.hwnd == w_ && s.msg == WM_BUTTON1UP) ups.push_back(s);
  }
  // Both checks must stop the test, as moves.back() and ups[0] need an element.
  ASSERT_FALSE(moves.empty());
  ASSERT_EQ(ups.size(), 1u);
  // Positions count from the window's lower left corner at 100,100: 90 - 100 = -10 and 80 - 100 =
  // -20. The cast restores the sign, since the raw 16-bit half would read 65526 for -10.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(ups[0].mp1)), -10);
  EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(ups[0].mp1)), -20);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(moves.back().mp1)), -10);
  EXPECT_TRUE(Messages({WM_MOUSEMOVE, WM_BUTTON1UP}, other_).empty());
}

TEST_F(InputTest, ExplicitCaptureTakesMouseInput) {
  WinSetCapture(HWND_DESKTOP, other_);
  // The point lies in w_, but the capture outranks the position.
  t::Click(1, 150, 150);
  Pump();
  EXPECT_TRUE(MouseMessages(w_).empty());
  EXPECT_EQ(MouseMessages(other_),
            (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP}));  // released outside it
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

struct KeyCase {
  const char* name;
  int key;
  unsigned mods;
  std::string text;
  USHORT downFlags;  // release: the same without KC_CHAR, plus KC_KEYUP
  USHORT ch;
  USHORT vk;
};

TEST_F(InputTest, KeysReachTheFocusWindowPressedAndReleased) {
  // Arrows, function keys and delete carry no KC_CHAR and a character of 0, while tab, enter and
  // escape carry both a character and a virtual key. Shift tab loses its character. The ctrl
  // letter has no text, so its 'c' comes from the key.
  const KeyCase cases[] = {
      {"letter", 'a', 0, "a", KC_CHAR, 'a', 0},
      {"shifted letter", 'a', d::kModShift, "A", KC_CHAR | KC_SHIFT, 'A', 0},
      // typed characters come in the code page text is drawn in
      {"accented letter", 'e', 0, "\xC3\xA9", KC_CHAR, 0x82, 0},
      {"letter the code page lacks", 'e', 0, "\xE2\x82\xAC", KC_CHAR, '?', 0},
      {"ctrl letter", 'c', d::kModCtrl, "", KC_CHAR | KC_CTRL, 'c', 0},
      {"tab", d::kKeyTab, 0, "", KC_CHAR | KC_VIRTUALKEY, '\t', VK_TAB},
      {"shift tab is back tab", d::kKeyTab, d::kModShift, "", KC_VIRTUALKEY | KC_SHIFT, 0,
       VK_BACKTAB},
      {"enter", d::kKeyEnter, 0, "", KC_CHAR | KC_VIRTUALKEY, '\r', VK_NEWLINE},
      {"ctrl enter", d::kKeyEnter, d::kModCtrl, "", KC_CHAR | KC_VIRTUALKEY | KC_CTRL, '\r',
       VK_NEWLINE},
      {"escape", d::kKeyEscape, 0, "", KC_CHAR | KC_VIRTUALKEY, 0x1B, VK_ESC},
      {"left", d::kKeyLeft, 0, "", KC_VIRTUALKEY, 0, VK_LEFT},
      {"down", d::kKeyDown, 0, "", KC_VIRTUALKEY, 0, VK_DOWN},
      {"f1", d::kKeyF1, 0, "", KC_VIRTUALKEY, 0, VK_F1},
      {"f12", d::kKeyF12, 0, "", KC_VIRTUALKEY, 0, VK_F12},
      {"delete", d::kKeyDelete, 0, "", KC_VIRTUALKEY, 0, VK_DELETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    t::Press(c.key, c.mods, c.text);
    Pump();
    std::vector<Seen> chars;
    for (auto& s : Log())
      if (s.msg == WM_CHAR) chars.push_back(s);
    // One press and one release; the indexing below relies on exactly two.
    ASSERT_EQ(chars.size(), 2u);
    for (auto& s : chars) EXPECT_EQ(s.hwnd, w_);
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp1), c.downFlags);
    // For the shifted letter, KC_CHAR | KC_SHIFT on the press becomes KC_SHIFT | KC_KEYUP on the
    // release.
    EXPECT_EQ(SHORT1FROMMP(chars[1].mp1), static_cast<USHORT>((c.downFlags & ~KC_CHAR) | KC_KEYUP));
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), c.ch);
    EXPECT_EQ(SHORT2FROMMP(chars[0].mp2), c.vk);
    EXPECT_EQ(SHORT2FROMMP(chars[1].mp2), c.vk);
  }
}

TEST_F(InputTest, TypedTextArrivesAsCharacters) {
  t::Type("Ab1 ");
  Pump();
  // Releases lack KC_CHAR, so the filter below takes each typed character once.
  std::string typed;
  for (auto& s : Log())
    if (s.msg == WM_CHAR && (SHORT1FROMMP(s.mp1) & KC_CHAR))
      typed += static_cast<char>(SHORT1FROMMP(s.mp2));
  EXPECT_EQ(typed, "Ab1 ");
}

TEST_F(InputTest, UnhandledKeysGoToTheOwner) {
  // w_ is parent and owner of the child alike.
  HWND child = WinCreateWindow(w_, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, w_, HWND_TOP, 9,
                               nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, child);
  Log().clear();
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_EQ(Messages({WM_CHAR}, child).size(), 2u);
  EXPECT_EQ(Messages({WM_CHAR}, w_).size(), 2u);  // through the default procedure
}

TEST_F(InputTest, FocusChangesAreSentToBothWindowsBeforeReturning) {
  Log().clear();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, other_));
  // There is no Pump before this check: both messages must be in the log when WinSetFocus returns,
  // the loser's first.
  ASSERT_EQ(Messages({WM_SETFOCUS}).size(), 2u);
  std::vector<Seen> focus;
  for (auto& s : Log())
    if (s.msg == WM_SETFOCUS) focus.push_back(s);
  EXPECT_EQ(focus[0].hwnd, w_);
  EXPECT_EQ(SHORT1FROMMP(focus[0].mp2), FALSE);
  EXPECT_EQ(focus[1].hwnd, other_);
  EXPECT_EQ(SHORT1FROMMP(focus[1].mp2), TRUE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other_);
}

TEST_F(InputTest, DisabledWindowsTakeNoInput) {
  WinEnableWindow(w_, FALSE);
  t::Click(1, 150, 150);
  // w_ still has the focus from SetUp, so only its disabled state keeps the key away.
  t::Press('x', 0, "x");
  Pump();
  EXPECT_TRUE(MouseMessages(w_).empty());
  EXPECT_TRUE(Messages({WM_CHAR}, w_).empty());
}

}  // namespace
}  // namespace pmtest
