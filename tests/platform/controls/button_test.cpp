// Buttons, the keys every control hands to its owner, and presentation parameters.
#include "ctlfixture.h"
#include "display.h"

namespace ctltest {
namespace {

namespace display = platform::display;

// Adds nothing to CtlTest and only groups these tests. They share one pattern: make a control,
// drive it with mouse, keys or messages, then read from the log what its owner received.
class ButtonTest : public CtlTest {};

TEST_F(ButtonTest, ClicksChangeStateByKindAndTellTheOwner) {
  struct Case {
    ULONG style;
    int clicks;
    USHORT check;                // state after the clicks
    std::vector<USHORT> control;  // WM_CONTROL codes
    std::vector<USHORT> commands;
  };
  // A push button reports through WM_COMMAND, the other kinds through WM_CONTROL. Two clicks take
  // the automatic three-state button from 0 through 1 to 2, while an automatic radio button stays
  // checked on the second.
  const Case cases[] = {
      {BS_PUSHBUTTON, 1, 0, {}, {40}},
      {BS_CHECKBOX, 1, 0, {BN_CLICKED}, {}},  // the program checks it itself
      {BS_AUTOCHECKBOX, 1, 1, {BN_CLICKED}, {}},
      {BS_AUTOCHECKBOX, 2, 0, {BN_CLICKED, BN_CLICKED}, {}},
      {BS_AUTO3STATE, 2, 2, {BN_CLICKED, BN_CLICKED}, {}},
      {BS_AUTORADIOBUTTON, 2, 1, {BN_CLICKED, BN_CLICKED}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND b = Make(WC_BUTTON, "~Go", WS_VISIBLE | c.style, 100, 100, 120, 24, 40);
    Pump();
    // Drops the messages that creating and showing the button caused, so only those from the
    // clicks are counted.
    Log().clear();
    for (int i = 0; i < c.clicks; ++i) {
      ClickAt(b, 60, 12);
      platform::clock::Advance(1000);  // no double click
    }
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)), c.check);
    EXPECT_EQ(Notifications(40), c.control);
    EXPECT_EQ(Commands(), c.commands);
    WinDestroyWindow(b);
  }
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClickAndSpaceClicks) {
  HWND b = Make(WC_BUTTON, "~Save", WS_VISIBLE | BS_PUSHBUTTON, 100, 100, 120, 24, 41);
  Pump();
  POINTL p{60, 12};
  // The mouse calls take desktop positions. The release lands at 360 in the button's own terms,
  // well outside its width of 120.
  WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
  platform::pm::test::MouseDown(1, p.x, p.y);
  platform::pm::test::MouseUp(1, p.x + 300, p.y);
  Pump();
  EXPECT_TRUE(Commands().empty());
  // The press alone gives the button the focus, which the space key below depends on.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  Key(' ', 0, " ");
  // Has to stop the test on failure, because cmd stays null and is read below when no WM_COMMAND
  // was logged.
  ASSERT_EQ(Commands(), std::vector<USHORT>{41});
  const Seen* cmd = nullptr;
  for (const auto& s : Log())
    if (s.msg == WM_COMMAND) cmd = &s;
  EXPECT_EQ(SHORT1FROMMP(cmd->mp2), CMDSRC_PUSHBUTTON);
  // disabled: nothing
  Log().clear();
  WinEnableWindow(b, FALSE);
  // Even a click sent as a message, past the mouse, must do nothing while the button is disabled.
  WinSendMsg(b, BM_CLICK, nullptr, nullptr);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ButtonTest, EveryControlHandsTabEscAndReleasesToItsOwner) {
  const struct {
    PCSZ cls;
    ULONG style;
    LONG cy;
  } kinds[] = {
      {WC_BUTTON, BS_PUSHBUTTON, 24},      {WC_BUTTON, BS_AUTOCHECKBOX, 24},
      {WC_ENTRYFIELD, 0, 22},              {WC_LISTBOX, 0, 100},
      {WC_COMBOBOX, CBS_DROPDOWNLIST, 100}, {WC_COMBOBOX, CBS_DROPDOWN, 100},
      {WC_SCROLLBAR, SBS_VERT, 100},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(k.cls) + " " + std::to_string(k.style));
    HWND h = Make(k.cls, "", WS_VISIBLE | k.style, 100, 100, 150, k.cy, 50);
    WinSetFocus(HWND_DESKTOP, h);
    for (auto key : {std::pair<int, unsigned>{display::kKeyTab, 0u},
                     {display::kKeyTab, display::kModShift},
                     {display::kKeyEscape, 0u},
                     {display::kKeyEnter, display::kModCtrl}}) {
      // Cleared for each key, so the counts below belong to one stroke: one press and one release,
      // told apart by KC_KEYUP.
      Log().clear();
      Key(key.first, key.second);
      int presses = 0, releases = 0;
      for (const auto& s : Log())
        if (s.msg == WM_CHAR) (SHORT1FROMMP(s.mp1) & KC_KEYUP ? releases : presses)++;
      EXPECT_EQ(presses, 1) << key.first;
      EXPECT_EQ(releases, 1) << key.first;
    }
    WinDestroyWindow(h);
  }
}

TEST_F(ButtonTest, ListFontFromPresentationParameterMakesRowsSmaller) {
  HWND list = Make(WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 20, 100, 200, 300, 190);
  for (int i = 0; i < 30; ++i) {
    std::string t = "Form " + std::to_string(i);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t.c_str()));
  }
  // the row at this height with the default font
  HPS hps = WinGetPS(HWND_DESKTOP);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  WinReleasePS(hps);
  // Window heights count from the bottom, so this is a point 3 pels into the seventh row, index 6.
  // With a baseline extent of 16 the rows are 18 high and y is 187, which is 111 below the border;
  // rows of 14 would put index 7 there.
  LONG y = 300 - 2 - (fm.lMaxBaselineExt + 2) * 6 - 3;
  const char font[] = "7.Helv";
  EXPECT_TRUE(WinSetPresParam(list, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
  char back[16] = {};
  ULONG id = 0;
  // The length returned includes the NUL, as sizeof font does.
  EXPECT_EQ(WinQueryPresParam(list, PP_FONTNAMESIZE, 0, &id, sizeof back, back, 0), sizeof font);
  EXPECT_STREQ(back, "7.Helv");
  EXPECT_EQ(id, static_cast<ULONG>(PP_FONTNAMESIZE));
  Pump();
  ClickAt(list, 50, y);
  SHORT sel = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  // A click that selected nothing gives LIT_NONE, which is -1 in a signed SHORT, so it fails here
  // too.
  EXPECT_GT(sel, 6);
}

TEST_F(ButtonTest, DisabledComboBoxTakesNoClick) {
  HWND combo = Make(WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 20, 300, 200, 102, 109);
  WinEnableWindow(combo, FALSE);
  SWP swp;
  WinQueryWindowPos(combo, &swp);
  // The click goes to the right end, where the drop-down button sits, at half the height the
  // window really has.
  ClickAt(combo, 190, swp.cy / 2);
  EXPECT_FALSE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), combo);
}

}  // namespace
}  // namespace ctltest
