// List boxes and combination boxes: items, handles, selection and what the owner hears.
#include "ctlfixture.h"
#include "display.h"
#include "gpitest.h"

#include <utility>
#include <vector>

namespace ctltest {
namespace {

namespace display = platform::display;
namespace gt = platform::gpi::test;

SHORT Short(MRESULT r) { return static_cast<SHORT>(SHORT1FROMMR(r)); }

std::string ItemText(HWND list, SHORT i) {
  char buf[64];
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
  return buf;
}

class ListBoxTest : public CtlTest {
 protected:
  HWND List(ULONG style = 0, USHORT id = 104) {
    return Make(WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | style, 20, 300, 200, 150, id);
  }
  void Add(HWND list, std::initializer_list<const char*> items, SHORT where = LIT_END) {
    for (const char* t : items) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(t));
  }
  // Row r (0 = top) of a list 150 high with its default line height.
  LONG RowY(HWND list, int r) {
    RECTL rc;
    WinQueryWindowRect(list, &rc);
    LONG h = LineHeightForTest();
    return rc.yTop - 2 - h * r - h / 2;
  }
  LONG LineHeightForTest() {
    // the list box's line: the default font's height and two pels
    HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm.lMaxBaselineExt + 2;
  }
};

TEST_F(ListBoxTest, InsertsAtPositionsAndKeepsHandlesWithTheirItems) {
  HWND list = List();
  struct Step {
    SHORT where;
    const char* text;
    SHORT expectedIndex;
  };
  const Step steps[] = {{LIT_SORTASCENDING, "Carol", 0}, {LIT_SORTASCENDING, "alice", 0},
                        {LIT_SORTASCENDING, "Bob", 1},   {LIT_END, "Zed", 3},
                        {1, "Dave", 1},                  {-7, "bad", LIT_ERROR}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(Short(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(s.where), MPFROMP(s.text))),
              s.expectedIndex);
  }
  ASSERT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 5u);
  EXPECT_EQ(ItemText(list, 1), "Dave");
  EXPECT_EQ(ItemText(list, 2), "Bob");
  int payload = 42;
  WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(3), MPFROMP(&payload));
  WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(0), nullptr);  // everything moves up
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(2), nullptr), &payload);
  EXPECT_EQ(ItemText(list, 2), "Carol");
  // out-of-range indexes answer safely
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(9), nullptr), nullptr);
  EXPECT_EQ(ItemText(list, 9), "");
  EXPECT_EQ(Short(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(9), nullptr)), LIT_ERROR);
  EXPECT_EQ(Short(WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST),
                             MPFROMP("da"))), 0);
  // a truncated copy stays terminated
  char small[4];
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof small), small);
  EXPECT_STREQ(small, "Car");
}

TEST_F(ListBoxTest, SingleAndMultipleSelection) {
  struct Case {
    ULONG style;
    std::vector<SHORT> select;
    std::vector<SHORT> expected;
  };
  const Case cases[] = {
      {0, {1, 3}, {3}},
      {LS_MULTIPLESEL, {1, 3}, {1, 3}},
      {LS_MULTIPLESEL, {0, LIT_NONE, 2}, {2}},
  };
  for (const auto& c : cases) {
    HWND list = List(c.style);
    Add(list, {"a", "b", "c", "d"});
    Log().clear();
    for (SHORT i : c.select)
      WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(i == LIT_NONE ? FALSE : TRUE));
    std::vector<SHORT> got;
    for (SHORT i = LIT_FIRST;;) {
      i = Short(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(i), nullptr));
      if (i == LIT_NONE) break;
      got.push_back(i);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Notifications(104), std::vector<USHORT>(c.select.size(), LN_SELECT));
    WinDestroyWindow(list);
  }
}

TEST_F(ListBoxTest, ClickSelectsDoubleClickAndEnterSendEnter) {
  HWND list = List();
  Add(list, {"Holder A", "Holder B", "Holder C"});
  Pump();
  ClickAt(list, 50, RowY(list, 1));
  EXPECT_EQ(Short(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 1);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);
  EXPECT_EQ(Notifications(104), (std::vector<USHORT>{LN_SETFOCUS, LN_SELECT}));
  Log().clear();
  ClickAt(list, 50, RowY(list, 2), true);
  EXPECT_EQ(Notifications(104), (std::vector<USHORT>{LN_SELECT, LN_ENTER}));
  EXPECT_EQ(LN_ENTER, 5);
  Log().clear();
  Key(display::kKeyUp);
  Key(display::kKeyEnter);
  EXPECT_EQ(Short(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 1);
  EXPECT_EQ(Notifications(104), (std::vector<USHORT>{LN_SELECT, LN_ENTER}));
  // Enter is the list's own; Tab still goes to the owner
  Log().clear();
  Key(display::kKeyTab);
  int chars = 0;
  for (const auto& s : Log()) chars += s.msg == WM_CHAR;
  EXPECT_EQ(chars, 2);
}

// LS_HORZSCROLL: a horizontal bar under the items scrolls lines wider than the list; it
// scrolls no further than the widest line needs.
TEST_F(ListBoxTest, HorizontalScrollingShowsTheRestOfLongLines) {
  auto horzBar = [](HWND list) {
    HWND found = NULLHANDLE;
    for (HWND h = WinQueryWindow(list, QW_TOP); h != NULLHANDLE; h = WinQueryWindow(h, QW_NEXT))
      if (!(WinQueryWindowULong(h, QWL_STYLE) & SBS_VERT)) found = h;
    return found;
  };
  EXPECT_EQ(horzBar(List()), NULLHANDLE);
  HWND list = List(LS_HORZSCROLL, 105);
  Add(list, {"Short", "A line much longer than the list box is wide, so it needs scrolling"});
  Pump();
  HWND bar = horzBar(list);
  ASSERT_NE(bar, NULLHANDLE);
  EXPECT_TRUE(WinIsWindowEnabled(bar));
  LONG first = 0, last = 0;
  WinSendMsg(bar, SBM_QUERYRANGE32, &first, &last);
  EXPECT_GT(last, 0);

  auto row = [&] {  // the pels of the long line's row
    POINTL at{0, RowY(list, 1)};
    WinMapWindowPoints(list, HWND_DESKTOP, &at, 1);
    std::vector<uint32_t> pels;
    for (LONG x = at.x + 3; x < at.x + 150; ++x)
      pels.push_back(platform::pm::test::Picture().Pel(x, at.y));
    return pels;
  };
  const auto start = row();
  SWP swp;
  WinQueryWindowPos(bar, &swp);
  ClickAt(bar, swp.cx - 8, swp.cy / 2);  // the right arrow
  EXPECT_NE(row(), start);
  EXPECT_GT(static_cast<LONG>(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr))), 0);
  ClickAt(bar, 8, swp.cy / 2);  // the left arrow back
  EXPECT_EQ(row(), start);
  for (int i = 0; i < 200; ++i)
    WinSendMsg(list, WM_HSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_LINERIGHT));
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr))), last);
}

class ComboBoxTest : public ListBoxTest {
 protected:
  // The height of the box while its list is closed.
  LONG ClosedHeightForTest(HWND combo) {
    bool dropped = WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr;
    if (dropped) WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(FALSE), nullptr);
    SWP swp;
    WinQueryWindowPos(combo, &swp);
    if (dropped) WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    return swp.cy;
  }
};

TEST_F(ListBoxTest, TheWheelScrollsTheListUnderThePointer) {
  HWND list = List();
  for (int i = 0; i < 30; ++i) Add(list, {"item"});
  Pump();
  POINTL p{100, 75};
  WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
  platform::pm::test::Wheel(p.x, p.y, -3);
  Pump();
  EXPECT_EQ(Short(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr)), 3);
  platform::pm::test::Wheel(p.x, p.y, 1);
  Pump();
  EXPECT_EQ(Short(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr)), 2);
}

TEST_F(ComboBoxTest, ShownTextFollowsTheSelectionAndTheBoxTakesTheFocus) {
  HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 20, 300, 200,
                    102, 220);
  SWP swp;
  WinQueryWindowPos(combo, &swp);
  EXPECT_EQ(swp.y + swp.cy, 402);  // the top stays where the program put it
  LONG closed = swp.cy;
  EXPECT_LT(closed, 102);
  Add(combo, {"Checking", "Savings", "Visa"});
  EXPECT_EQ(TextOf(combo), "");
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  EXPECT_EQ(TextOf(combo), "Savings");
  EXPECT_EQ(Short(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 1);
  EXPECT_EQ(Notifications(220), std::vector<USHORT>{CBN_LBSELECT});

  // a click drops the list; the box has the focus and is as high as created, less what
  // would show an item only in part
  ClickAt(combo, 100, closed / 2);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), combo);
  EXPECT_TRUE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
  WinQueryWindowPos(combo, &swp);
  LONG h = LineHeightForTest();
  EXPECT_EQ(swp.y + swp.cy, 402);
  EXPECT_LE(swp.cy, 102);
  EXPECT_GT(swp.cy, 102 - h);
  // choosing an item in the list closes it and shows the item
  ClickAt(combo, 50, swp.cy - closed - 2 - h * 2 - h / 2);
  EXPECT_EQ(TextOf(combo), "Visa");
  EXPECT_FALSE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), combo);
  // arrows step through the items
  Key(display::kKeyUp);
  EXPECT_EQ(TextOf(combo), "Savings");
  // the program's own text is what it shows, whatever is selected
  WinSetWindowText(combo, "Other");
  EXPECT_EQ(TextOf(combo), "Other");
  EXPECT_EQ(Short(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 1);
}

// A press anywhere outside the box closes a dropped list: on a drawn panel that takes no
// focus, on the owner's background; the focus stays where it was.
TEST_F(ComboBoxTest, AClickOutsideClosesTheList) {
  HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 20, 300, 200,
                    102, 220);
  Add(combo, {"Checking", "Savings", "Visa"});
  HWND panel = Make(WC_STATIC, "", WS_VISIBLE | SS_TEXT, 400, 300, 200, 100, 221);
  struct Case {
    HWND where;
    LONG x, y;
  };
  const Case cases[] = {{panel, 50, 50}, {owner_, 700, 100}};
  for (const auto& c : cases) {
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    WinSetFocus(HWND_DESKTOP, combo);
    Pump();
    ASSERT_TRUE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
    ClickAt(c.where, c.x, c.y);
    EXPECT_FALSE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), combo);
    EXPECT_EQ(TextOf(combo), "");  // nothing was chosen
  }
  // a click on the list itself still chooses
  const LONG closed = ClosedHeightForTest(combo);
  ClickAt(combo, 100, closed / 2);
  ASSERT_TRUE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
  SWP swp;
  WinQueryWindowPos(combo, &swp);
  ClickAt(combo, 50, swp.cy - closed - 2 - LineHeightForTest() / 2);
  EXPECT_EQ(TextOf(combo), "Checking");
}

// Enter or Esc that closes a dropped list is the list's key, press and release: the owner
// (a form that acts on Esc's release) hears neither. With the list closed both reach it.
TEST_F(ComboBoxTest, TheKeyThatClosesTheListDoesNotReachTheOwner) {
  HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 20, 300, 200,
                    102, 220);
  Add(combo, {"Checking", "Savings"});
  WinSetFocus(HWND_DESKTOP, combo);
  Pump();
  auto ownerKeys = [&] {
    std::vector<std::pair<USHORT, bool>> keys;  // virtual key, release
    for (const Seen& m : Log())
      if (m.hwnd == owner_ && m.msg == WM_CHAR)
        keys.emplace_back(SHORT2FROMMP(m.mp2), (SHORT1FROMMP(m.mp1) & KC_KEYUP) != 0);
    return keys;
  };
  for (int key : {display::kKeyEscape, display::kKeyEnter}) {
    SCOPED_TRACE(key);
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    Pump();
    Log().clear();
    Key(key);
    EXPECT_FALSE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
    EXPECT_TRUE(ownerKeys().empty());
    // The list closed: the next press and release are the owner's.
    Log().clear();
    Key(key);
    const USHORT vk = key == display::kKeyEscape ? VK_ESC : VK_NEWLINE;
    EXPECT_EQ(ownerKeys(), (std::vector<std::pair<USHORT, bool>>{{vk, false}, {vk, true}}));
  }
}

// However high the program makes a box, its dropped list shows whole items only: every
// item drawn lies inside the list's frame, from the first item down and, once the last item
// is chosen with the keys, up to the last one. The box stays as high as its list.
TEST_F(ComboBoxTest, TheDroppedListShowsWholeItemsOnly) {
  const LONG h = LineHeightForTest();
  for (LONG extra : {LONG(0), h / 3, h / 2, h - 1}) {
    SCOPED_TRACE("dropped height " + std::to_string(102 + extra));
    HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 20, 300, 200,
                      102 + extra, 220);
    std::vector<std::string> items;
    for (int i = 1; i <= 12; ++i) items.push_back("Type " + std::to_string(i));
    for (const std::string& t : items)
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t.c_str()));
    WinSetFocus(HWND_DESKTOP, combo);
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    Pump();
    const HWND list = WinWindowFromID(combo, 0x7FF1);
    SWP box, inner;
    WinQueryWindowPos(combo, &box);
    WinQueryWindowPos(list, &inner);
    EXPECT_EQ(inner.y, 0) << "the list reaches the box's foot";
    EXPECT_EQ(box.y + box.cy, 402 + extra) << "the top stays";
    // What the list draws, in the list's own coordinates on the desktop.
    RECTL frame{0, 0, inner.cx, inner.cy};
    WinMapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINTL*>(&frame), 2);
    auto drawn = [&] {
      gt::RecordDrawnTexts(true);
      WinInvalidateRect(list, nullptr, FALSE);
      Pump();
      std::vector<std::string> shown;
      for (const gt::DrawnText& d : gt::TakeDrawnTexts()) {
        EXPECT_GE(d.bottom, frame.yBottom + 2) << "\"" << d.text << "\" cut at the foot";
        EXPECT_LE(d.top, frame.yTop - 2) << "\"" << d.text << "\"";
        shown.push_back(d.text);
      }
      gt::RecordDrawnTexts(false);
      return shown;
    };
    const std::vector<std::string> top = drawn();
    const size_t rows = size_t((inner.cy - 4) / h);
    EXPECT_EQ(inner.cy, LONG(4 + rows * h)) << "whole items and the frame";
    EXPECT_EQ(top, std::vector<std::string>(items.begin(), items.begin() + rows));
    Key(display::kKeyEnd);
    const std::vector<std::string> bottom = drawn();
    EXPECT_EQ(bottom, std::vector<std::string>(items.end() - rows, items.end()));
    WinDestroyWindow(combo);
  }
}

TEST_F(ComboBoxTest, DropDownAcceptsTyping) {
  HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWN, 20, 300, 200, 102, 109);
  Add(combo, {"Food", "Fuel"});
  WinSetFocus(HWND_DESKTOP, combo);
  Type("Gas");
  EXPECT_EQ(TextOf(combo), "Gas");
  EXPECT_EQ(Notifications(109), (std::vector<USHORT>{CBN_EFCHANGE, CBN_EFCHANGE, CBN_EFCHANGE}));
  Key(display::kKeyBackspace);
  EXPECT_EQ(TextOf(combo), "Ga");
}

}  // namespace
}  // namespace ctltest
