// Entry fields: text limits, selection, focus notifications and the keys handed to the owner.
#include "ctlfixture.h"
#include "display.h"
#include "dosclock.h"

#include <utility>

namespace ctltest {
namespace {

namespace display = platform::display;

class EntryFieldTest : public CtlTest {
 protected:
  HWND Field(ULONG style = 0, USHORT id = 10) {
    return Make(WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | style, 20, 500, 200, 22, id);
  }
};

TEST_F(EntryFieldTest, TypingStopsAtTheTextLimit) {
  struct Case {
    int limit;  // 0: the default
    std::string typed;
    std::string expected;
    size_t overflows;
  };
  const Case cases[] = {
      {0, std::string(40, 'x'), std::string(32, 'x'), 8},
      {0, "short", "short", 0},
      {5, "abcdefg", "abcde", 2},
      {1, "ab", "a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + " limit " + std::to_string(c.limit));
    HWND ef = Field();
    if (c.limit) WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(c.limit), nullptr);
    WinSetFocus(HWND_DESKTOP, ef);
    Log().clear();
    Type(c.typed);
    EXPECT_EQ(TextOf(ef), c.expected);
    auto codes = Notifications(10);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_OVERFLOW), (long)c.overflows);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), (long)c.expected.size());
    WinDestroyWindow(ef);
  }
}

TEST_F(EntryFieldTest, ALowerLimitCutsTheTextTheFieldHolds) {
  HWND ef = Field();
  WinSetWindowText(ef, "abcdefgh");
  WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
  EXPECT_EQ(TextOf(ef), "abc");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(ef, EM_QUERYTEXTLIMIT, nullptr, nullptr)), 3u);
}

// A text the program sets survives unchanged, whatever the limit: the limit grows to fit it
// (a 60-character memo, a 99-character edit text in a field of the default limit).
TEST_F(EntryFieldTest, TextTheProgramSetsIsNeverCut) {
  for (size_t length : {32u, 39u, 60u, 99u, 256u}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    HWND set = Field(0, 11);
    WinSetWindowText(set, text.c_str());
    EXPECT_TRUE(WinSendMsg(set, EM_QUERYCHANGED, nullptr, nullptr) != nullptr);
    EXPECT_EQ(TextOf(set), text);
    WinSetDlgItemText(owner_, 11, text.c_str());
    EXPECT_EQ(TextOf(set), text);
    HWND created = Make(WC_ENTRYFIELD, text.c_str(), WS_VISIBLE, 20, 400, 200, 22, 12);
    EXPECT_EQ(TextOf(created), text);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(created, EM_QUERYTEXTLIMIT, nullptr, nullptr)),
              std::max<size_t>(length, ENTRYFIELD_DEFAULT_LIMIT));
    WinDestroyWindow(set);
    WinDestroyWindow(created);
  }
}

TEST_F(EntryFieldTest, TheControlDataGivesTheLimitAtCreation) {
  ENTRYFDATA data{sizeof(ENTRYFDATA), 5, 0, 0};
  HWND ef = WinCreateWindow(owner_, WC_ENTRYFIELD, "", WS_VISIBLE, 20, 400, 200, 22, owner_,
                            HWND_TOP, 13, &data, nullptr);
  ASSERT_NE(ef, NULLHANDLE);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(ef, EM_QUERYTEXTLIMIT, nullptr, nullptr)), 5u);
  WinSetFocus(HWND_DESKTOP, ef);
  Type("abcdefg");
  EXPECT_EQ(TextOf(ef), "abcde");
  std::vector<USHORT> codes = Notifications(13);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_OVERFLOW), 2);

  // a dialog template passes it the same way
  platform::pm::DialogTemplate t;
  t.cx = 300;
  t.cy = 100;
  t.frameFlags = FCF_DLGBORDER;
  ENTRYFDATA wide{sizeof(ENTRYFDATA), 60, 0, 0};
  t.items = {{WC_ENTRYFIELD, "", 40, 10, 10, 200, 22, WS_VISIBLE | WS_TABSTOP, &wide}};
  HWND dlg = platform::pm::CreateDialog(HWND_DESKTOP, owner_, nullptr, t, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, 40, EM_QUERYTEXTLIMIT, nullptr, nullptr)), 60u);
  WinDestroyWindow(dlg);
}

TEST_F(EntryFieldTest, SelectionIsReplacedByTyping) {
  HWND ef = Field();
  WinSetFocus(HWND_DESKTOP, ef);
  Type("hello");
  WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(1, 3), nullptr);
  MRESULT sel = WinSendMsg(ef, EM_QUERYSEL, nullptr, nullptr);
  EXPECT_EQ(SHORT1FROMMR(sel), 1);
  EXPECT_EQ(SHORT2FROMMR(sel), 3);
  Type("X");
  EXPECT_EQ(TextOf(ef), "hXlo");
  // Shift+Home selects back to the start; Backspace removes it
  Key(display::kKeyHome, display::kModShift);
  Key(display::kKeyBackspace);
  EXPECT_EQ(TextOf(ef), "lo");
  // a selection end past the text is kept inside it
  WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), nullptr);
  EXPECT_EQ(SHORT2FROMMR(WinSendMsg(ef, EM_QUERYSEL, nullptr, nullptr)), 2);
}

// A text the program set (a file name a dialog fills in) is taken away by Backspace from the
// end; Ctrl+A and a triple click select all of a text, which typing then replaces.
TEST_F(EntryFieldTest, BackspaceCtrlAAndTripleClickReachTheWholeText) {
  platform::clock::SetFixed(2024, 1, 1);
  HWND ef = Field();
  const std::string name = "/home/someone/statements/2024/checking-january-2024.qif";
  WinSetWindowText(ef, name.c_str());
  WinSetFocus(HWND_DESKTOP, ef);
  for (size_t i = 0; i < name.size(); ++i) Key(display::kKeyBackspace);
  EXPECT_EQ(TextOf(ef), "") << "Backspace from the end of the text the program set";

  auto selection = [&] {
    MRESULT sel = WinSendMsg(ef, EM_QUERYSEL, nullptr, nullptr);
    return std::pair<int, int>(SHORT1FROMMR(sel), SHORT2FROMMR(sel));
  };
  WinSetWindowText(ef, "old text");
  ClickAt(ef, 30, 11);
  platform::clock::Advance(2000);
  EXPECT_EQ(selection().first, selection().second) << "a click leaves the caret alone";
  Key('a', display::kModCtrl);
  EXPECT_EQ(selection(), (std::pair<int, int>(0, 8)));
  Type("new");
  EXPECT_EQ(TextOf(ef), "new");

  WinSetWindowText(ef, "three words here");
  ClickAt(ef, 30, 11, true);  // a double click ...
  ClickAt(ef, 30, 11);        // ... and a third click at once
  EXPECT_EQ(selection(), (std::pair<int, int>(0, 16)));
  platform::clock::Advance(2000);
  ClickAt(ef, 30, 11);  // a click long after: the caret again
  EXPECT_EQ(selection().first, selection().second);
  platform::clock::Advance(2000);
  ClickAt(ef, 30, 11, true);
  platform::clock::Advance(2000);
  Key(display::kKeyEnd);
  Key(display::kKeyBackspace);
  EXPECT_EQ(TextOf(ef), "three words her");
  platform::clock::UseSystem();
}

TEST_F(EntryFieldTest, FocusNotificationsComeAtOnceAlsoWhenTheProgramMovesTheFocus) {
  HWND a = Field(0, 10), b = Field(0, 11);
  WinSetFocus(HWND_DESKTOP, a);
  EXPECT_EQ(Notifications(10), std::vector<USHORT>{EN_SETFOCUS});
  Log().clear();
  WinSetFocus(HWND_DESKTOP, b);  // no pumping: the notifications are sent, not posted
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(SHORT1FROMMP(Log()[0].mp1), 10);
  EXPECT_EQ(SHORT2FROMMP(Log()[0].mp1), EN_KILLFOCUS);
  EXPECT_EQ(SHORT1FROMMP(Log()[1].mp1), 11);
  EXPECT_EQ(SHORT2FROMMP(Log()[1].mp1), EN_SETFOCUS);
}

TEST_F(EntryFieldTest, KillFocusReachesTheOwnerBeforeTheButtonsCommand) {
  HWND ef = Field();
  HWND button = Make(WC_BUTTON, "~Import", WS_VISIBLE | BS_PUSHBUTTON, 20, 400, 80, 30, 303);
  WinSetFocus(HWND_DESKTOP, ef);
  Log().clear();
  ClickAt(button, 40, 15);
  std::vector<std::pair<ULONG, USHORT>> order;
  for (const auto& s : Log())
    if (s.msg == WM_CONTROL || s.msg == WM_COMMAND)
      order.push_back({s.msg, s.msg == WM_CONTROL ? SHORT2FROMMP(s.mp1) : SHORT1FROMMP(s.mp1)});
  std::vector<std::pair<ULONG, USHORT>> expected{{WM_CONTROL, EN_KILLFOCUS}, {WM_COMMAND, 303}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(TextOf(button), "~Import");  // the caption keeps its mnemonic mark
}

TEST_F(EntryFieldTest, KeysTheFieldDoesNotUseGoToTheOwner) {
  struct Case {
    const char* name;
    int key;
    unsigned mods;
    std::string text;
    USHORT vk;  // expected virtual key at the owner (0: none)
  };
  const Case cases[] = {
      {"Tab", display::kKeyTab, 0, "", VK_TAB},
      {"Shift+Tab", display::kKeyTab, display::kModShift, "", VK_BACKTAB},
      {"Esc", display::kKeyEscape, 0, "", VK_ESC},
      {"Enter", display::kKeyEnter, 0, "", VK_NEWLINE},
      {"Ctrl+Enter", display::kKeyEnter, display::kModCtrl, "", VK_NEWLINE},
  };
  HWND ef = Field();
  WinSetFocus(HWND_DESKTOP, ef);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    Key(c.key, c.mods, c.text);
    std::vector<USHORT> flags;
    for (const auto& s : Log())
      if (s.msg == WM_CHAR) {
        EXPECT_EQ(SHORT2FROMMP(s.mp2), c.vk);
        flags.push_back(SHORT1FROMMP(s.mp1));
      }
    ASSERT_EQ(flags.size(), 2u);  // the press and the release
    EXPECT_FALSE(flags[0] & KC_KEYUP);
    EXPECT_TRUE(flags[1] & KC_KEYUP);
    if (c.mods & display::kModCtrl) {
      EXPECT_TRUE(flags[0] & KC_CTRL);
    }
  }
  // a typed letter stays in the field; only its release reaches the owner
  Log().clear();
  Type("a");
  std::vector<USHORT> flags;
  for (const auto& s : Log())
    if (s.msg == WM_CHAR) flags.push_back(SHORT1FROMMP(s.mp1));
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_TRUE(flags[0] & KC_KEYUP);
  EXPECT_EQ(TextOf(ef), "a");
}

TEST_F(EntryFieldTest, RightAlignedTextIsDrawnAtTheRightEdge) {
  HWND left = Make(WC_ENTRYFIELD, "12.50", WS_VISIBLE | ES_LEFT, 20, 300, 200, 22, 12);
  HWND right = Make(WC_ENTRYFIELD, "12.50", WS_VISIBLE | ES_RIGHT, 20, 250, 200, 22, 13);
  (void)left;
  (void)right;
  Pump();
  const auto& pic = platform::pm::test::Picture();
  auto darkIn = [&](LONG x0, LONG x1, LONG y0, LONG y1) {
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x)
        if ((pic.Pel(x, y) & 0xFFFFFF) < 0x404040) ++n;
    return n;
  };
  // the picture's rows count from the bottom, like the desktop's y
  auto row = [&](LONG yBottom) { return yBottom; };
  EXPECT_GT(darkIn(24, 110, row(300) + 3, row(300) + 19), 0);
  EXPECT_EQ(darkIn(130, 216, row(300) + 3, row(300) + 19), 0);
  EXPECT_EQ(darkIn(24, 110, row(250) + 3, row(250) + 19), 0);
  EXPECT_GT(darkIn(130, 216, row(250) + 3, row(250) + 19), 0);
}

}  // namespace
}  // namespace ctltest
