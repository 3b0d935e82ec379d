// Dialogs from templates: WM_INITDLG, tab order and groups, Enter and Esc, item calls, the
// modal loop; message boxes.
#include <algorithm>

#include "ctlfixture.h"
#include "display.h"

namespace ctltest {
namespace {

namespace display = platform::display;
using platform::pm::DialogItemTemplate;
using platform::pm::DialogTemplate;

// Template number shared by RegisterTestDialog and the tests; 999 is used where a test wants a
// number that was not registered.
constexpr ULONG kDlg = 261;
// The dialog procedure is a plain function without access to the fixture, so it passes what it saw
// to the tests through these globals. DialogTest::SetUp resets them.
PVOID g_initParam = nullptr;
HWND g_initFocus = NULLHANDLE;
std::vector<USHORT> g_commands;
bool g_helpBox = false;

// Notes the WM_INITDLG parameters and the id of each WM_COMMAND, then leaves the work to
// WinDefDlgProc, so the tests exercise the default dialog behaviour.
MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    g_initParam = mp2;
    g_initFocus = HWNDFROMMP(mp1);
  }
  if (msg == WM_COMMAND) g_commands.push_back(SHORT1FROMMP(mp1));
  // With g_helpBox set, Help opens a message box and returns without the default handling, which
  // keeps the dialog open. With it clear, WinDefDlgProc ends the dialog with result 114.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 114 && g_helpBox) {
    WinMessageBox(HWND_DESKTOP, hwnd, "No help yet", "Help", 0, MB_OK | MB_INFORMATION);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void RegisterTestDialog() {
  const ULONG v = WS_VISIBLE;
  DialogTemplate t;
  t.title = "Category";
  t.x = 100;
  t.y = 100;
  t.cx = 420;
  t.cy = 330;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  // The order and the WS_GROUP marks are what the keyboard tests check. 106, 107 and 108 are one
  // radio group, closed by the WS_GROUP on 109. 111 is a tab stop but disabled, so that skipping
  // it can be seen, and 101 is a static text without WS_TABSTOP, so the first stop is 102.
  t.items = {
      {WC_STATIC, "~Name", 101, 10, 270, 80, 20, v | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {WC_ENTRYFIELD, "", 102, 100, 270, 200, 22, v | WS_TABSTOP | WS_GROUP},
      {WC_ENTRYFIELD, "", 104, 100, 240, 200, 22, v | WS_TABSTOP | WS_GROUP},
      {WC_STATIC, "Type", 105, 10, 120, 180, 110, v | SS_GROUPBOX},
      {WC_BUTTON, "Income", 106, 20, 190, 150, 20, v | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
      {WC_BUTTON, "Expense", 107, 20, 165, 150, 20, v | BS_AUTORADIOBUTTON},
      {WC_BUTTON, "Subcategory", 108, 20, 140, 150, 20, v | BS_AUTORADIOBUTTON},
      {WC_COMBOBOX, "", 109, 200, 100, 200, 110, v | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
      {WC_BUTTON, "Tax Related", 111, 200, 70, 150, 20, v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | WS_DISABLED},
      {WC_BUTTON, "~Ok", DID_OK, 10, 10, 80, 28, v | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "~Cancel", DID_CANCEL, 100, 10, 80, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      {WC_BUTTON, "~Help", 114, 190, 10, 80, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
  };
  platform::pm::RegisterDialog(kDlg, t);
}

class DialogTest : public CtlTest {
 protected:
  // The base class comes first, since it opens the desktop and registers the control classes.
  void SetUp() override {
    CtlTest::SetUp();
    RegisterTestDialog();
    g_initParam = nullptr;
    g_initFocus = NULLHANDLE;
    g_commands.clear();
    g_helpBox = false;
  }
  // Identifies the focus by item id, so that expected orders can be written with the template's
  // numbers.
  USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }
};

TEST_F(DialogTest, InitDlgGetsTheCreationParameterAndTheFirstTabStop) {
  int param = 7;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, &param);
  ASSERT_NE(dlg, NULLHANDLE);
  EXPECT_EQ(g_initParam, &param);
  // Static text 101 comes first in the template but is no tab stop, so mp1 names 102.
  EXPECT_EQ(g_initFocus, WinWindowFromID(dlg, 102));
  // Loading alone does not show the dialog; tests that look at pixels call WinShowWindow
  // themselves.
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_EQ(WinQueryWindow(dlg, QW_OWNER), owner_);
  // items answer by id; a missing id answers 0 safely
  EXPECT_TRUE(WinSetDlgItemText(dlg, 102, "Groceries"));
  // Filled beforehand so that an untouched buffer would be noticed. The returned length, 9 for
  // "Groceries", leaves out the terminating zero.
  char buf[16] = "junk";
  EXPECT_EQ(WinQueryDlgItemText(dlg, 102, sizeof buf, buf), 9u);
  EXPECT_STREQ(buf, "Groceries");
  EXPECT_EQ(WinWindowFromID(dlg, 999), NULLHANDLE);
  EXPECT_EQ(WinSendDlgItemMsg(dlg, 999, LM_QUERYITEMCOUNT, nullptr, nullptr), nullptr);
  EXPECT_FALSE(WinSetDlgItemText(dlg, 999, "x"));
  EXPECT_EQ(WinQueryDlgItemText(dlg, 999, sizeof buf, buf), 0u);
  // The buffer still held "Groceries" from the earlier query, so this proves that a missing item
  // clears it instead of leaving old text.
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, 111)));
  WinDestroyWindow(dlg);
  // A template number that was not registered gives a null handle, not an empty dialog.
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, 999, nullptr), NULLHANDLE);
}

TEST_F(DialogTest, TabVisitsTabStopsInTemplateOrderAndArrowsStayInTheGroup) {
  std::vector<USHORT> seen;
  auto record = [&] { seen.push_back(FocusId()); };
  // The script is queued before WinDlgBox, which does not return until the closing Esc. Recording
  // is a step of its own after each key, so that the key has been handled before the focus is
  // read.
  Script({
      record,
      [&] { platform::pm::test::Press(display::kKeyTab); },
      record,
      [&] { platform::pm::test::Press(display::kKeyTab); },
      record,
      [&] { platform::pm::test::Press(display::kKeyDown); },  // within the radio group
      record,
      [&] { platform::pm::test::Press(display::kKeyDown); },
      record,
      [&] { platform::pm::test::Press(display::kKeyDown); },  // wraps to the group's start
      record,
      [&] { platform::pm::test::Press(display::kKeyTab); },  // the combination box
      record,
      [&] { platform::pm::test::Press(display::kKeyTab); },  // the disabled box is skipped
      record,
      [&] { platform::pm::test::Press(display::kKeyTab, display::kModShift); },
      record,
      [&] { platform::pm::test::Press(display::kKeyEscape); },
  });
  ULONG result = WinDlgBox(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  // Two Tabs lead from 102 over 104 to 106. Three Downs give 107, 108 and, wrapping, 106. Tab
  // leaves the group for 109, the next one passes disabled 111 and lands on Ok, and Shift+Tab
  // passes it again on the way back to 109.
  std::vector<USHORT> expected{102, 104, 106, 107, 108, 106, 109, DID_OK, 109};
  EXPECT_EQ(seen, expected);
}

// A progress text set while the program is busy (no message taken) is on the display at once.
TEST_F(DialogTest, ItemTextSetWhileBusyIsShownAtOnce) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  Pump();
  HWND item = WinWindowFromID(dlg, 101);
  SWP swp;
  WinQueryWindowPos(item, &swp);
  // The centre of the item, mapped to the desktop because the presented area is given in desktop
  // coordinates.
  POINTL mid{swp.cx / 2, swp.cy / 2};
  WinMapWindowPoints(item, HWND_DESKTOP, &mid, 1);
  const platform::gpi::Surface before = platform::pm::test::Picture();
  // Throws away what was presented so far, so that the next call reports only the effect of the
  // new text.
  platform::pm::test::TakePresented();
  // No Pump follows on purpose: the text has to reach the display without the program taking a
  // message.
  ASSERT_TRUE(WinSetDlgItemText(dlg, 101, "12 of 40 Imported"));
  EXPECT_TRUE(platform::pm::test::TakePresented().Contains(mid.x, mid.y));
  EXPECT_FALSE(platform::pm::test::Picture() == before);
  WinDestroyWindow(dlg);
}

// A program that sets a progress text for every record it reads pays for the pictures a real
// display takes (about 60 a second), not for one drawing per record: texts set between two
// pictures are drawn with the next one.
TEST_F(DialogTest, ItemTextSetFasterThanTheDisplayRateIsDrawnWithTheNextPicture) {
  namespace t = platform::pm::test;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  Pump();
  // 16 ms between pictures is about 60 a second. Moving the clock on by the same amount makes a
  // picture due, so the first text is not held back.
  t::SetPresentInterval(16);
  platform::clock::Advance(16);
  // Taking the count also resets it; earlier pictures would otherwise be counted with the first
  // text.
  t::TakePresentCount();

  ASSERT_TRUE(WinSetDlgItemText(dlg, 101, "Records = 1"));
  EXPECT_EQ(t::TakePresentCount(), 1u) << "the first text is shown at once";
  const platform::gpi::Surface first = t::Picture();
  // The test does not move the clock during these 499 texts, so they all fall into the interval
  // opened by the first picture.
  for (int i = 2; i <= 500; ++i)
    ASSERT_TRUE(WinSetDlgItemText(dlg, 101, ("Records = " + std::to_string(i)).c_str()));
  EXPECT_EQ(t::TakePresentCount(), 0u);
  EXPECT_TRUE(t::Picture() == first) << "the texts between two pictures are not drawn";

  Pump();  // the program takes messages again
  // One picture covers all the waiting texts, and it shows the last one, as the checks below
  // confirm.
  EXPECT_EQ(t::TakePresentCount(), 1u);
  EXPECT_FALSE(t::Picture() == first) << "the last text is drawn";
  CHAR text[32] = "";
  WinQueryDlgItemText(dlg, 101, sizeof text, text);
  EXPECT_STREQ(text, "Records = 500");
  WinDestroyWindow(dlg);
}

TEST_F(DialogTest, RadioButtonsInAGroupExcludeEachOther) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  // 107 is checked first so that the click on 108 has something to clear.
  WinSendDlgItemMsg(dlg, 107, BM_CLICK, nullptr, nullptr);
  WinSendDlgItemMsg(dlg, 108, BM_CLICK, nullptr, nullptr);
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 107, BM_QUERYCHECK, nullptr, nullptr)), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 108, BM_QUERYCHECK, nullptr, nullptr)), 1);
  // Asked of 106, which is not checked itself: the answer is the index within the group, and 108
  // is the third button, index 2.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 106, BM_QUERYCHECKINDEX, nullptr, nullptr))), 2);
  WinDestroyWindow(dlg);
}

// Runs the modal dialog once for each case and checks both its result and that exactly one
// WM_COMMAND led to it.
TEST_F(DialogTest, EnterPressesTheDefaultButtonEscCancels) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    ULONG result;
  };
  const Case cases[] = {
      {"Enter in an entry field", [] { platform::pm::test::Press(display::kKeyEnter); }, DID_OK},
      {"Esc", [] { platform::pm::test::Press(display::kKeyEscape); }, DID_CANCEL},
      {"Enter on a focused button",
       [] {
         platform::pm::test::Type("~");  // no such mnemonic: nothing happens
         // g_helpBox is false here, so the Help command reaches WinDefDlgProc and its id 114
         // becomes the dialog's result.
         platform::pm::test::Press('h', display::kModAlt, "h");  // Alt+H: the Help button
       },
       114},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the comparison below expects only this run's command.
    g_commands.clear();
    Script({c.keys});
    ULONG result = WinDlgBox(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_commands, std::vector<USHORT>{static_cast<USHORT>(c.result)});
  }
}

TEST_F(DialogTest, ModalLoopBlocksTheOwnerButDispatchesOtherMessages) {
  // A second top-level window of the recording class, unrelated to the dialog, so that a message
  // sent to it shows up in Log().
  HWND other = WinCreateWindow(HWND_DESKTOP, "CtlOwner", "", 0, 0, 0, 10, 10, NULLHANDLE,
                               HWND_BOTTOM, 2, nullptr, nullptr);
  bool ownerEnabledDuring = true;
  Script({
      [&] {
        // Has to be read while the dialog is up: the owner is enabled again by the time WinDlgBox
        // returns.
        ownerEnabledDuring = WinIsWindowEnabled(owner_);
        WinPostMsg(other, WM_USER + 5, nullptr, nullptr);
        // The dialog covers x 100 to 520 and y 100 to 430, so this point hits only the disabled
        // owner, which must not see the button message.
        platform::pm::test::Click(1, 790, 590);  // on the owner, outside the dialog
      },
      [&] { platform::pm::test::Press(display::kKeyEscape); },
  });
  WinDlgBox(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_TRUE(WinIsWindowEnabled(owner_));
  bool posted = false, clicked = false;
  // Goes through the whole log, because the posted message may stand anywhere among others.
  for (const auto& s : Log()) {
    posted |= s.hwnd == other && s.msg == WM_USER + 5;
    clicked |= s.hwnd == owner_ && s.msg == WM_BUTTON1DOWN;
  }
  EXPECT_TRUE(posted);
  EXPECT_FALSE(clicked);
}

TEST_F(DialogTest, MessageBoxOwnedByADialogBlocksTheDialogOnly) {
  g_helpBox = true;
  HWND dlg = NULLHANDLE;
  bool dialogEnabledDuringBox = true, dialogEnabledAfter = false;
  // The three steps run in different message loops: the first in the dialog's, the second in that
  // of the box opened by Help, and the third in the dialog's again once Enter has answered the
  // box.
  Script({
      [&] {
        // WinDlgBox does not hand out the dialog's handle, so it is picked up as the active window
        // while no box is open.
        dlg = WinQueryActiveWindow(HWND_DESKTOP);
        platform::pm::test::Press('h', display::kModAlt, "h");
      },
      [&] {
        dialogEnabledDuringBox = WinIsWindowEnabled(dlg);
        platform::pm::test::Press(display::kKeyEnter);
      },
      [&] {
        // Read before Esc closes the dialog; afterwards the handle would no longer name a window.
        dialogEnabledAfter = WinIsWindowEnabled(dlg);
        platform::pm::test::Press(display::kKeyEscape);
      },
  });
  ULONG result = WinDlgBox(HWND_DESKTOP, owner_, TestDlgProc, NULLHANDLE, kDlg, nullptr);
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  EXPECT_FALSE(dialogEnabledDuringBox);
  EXPECT_TRUE(dialogEnabledAfter);
  // The dialog itself is not a message box, so only the Help box is on record.
  auto boxes = platform::pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, dlg);
  EXPECT_EQ(boxes[0].answer, static_cast<ULONG>(MBID_OK));
}

class MessageBoxTest : public CtlTest {};

TEST_F(MessageBoxTest, ScriptedAnswersAreRecordedWithTextTitleStyleAndOwner) {
  // Prepares the answer in advance, so the call below needs no Script step to press a button.
  platform::pm::test::ScriptMessageBox(MBID_CANCEL);
  ULONG r = WinMessageBox(HWND_DESKTOP, owner_, "Are you Sure?", "Delete Question", 0,
                          MB_OKCANCEL | MB_QUERY);
  EXPECT_EQ(r, static_cast<ULONG>(MBID_CANCEL));
  auto boxes = platform::pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you Sure?");
  EXPECT_EQ(boxes[0].title, "Delete Question");
  EXPECT_EQ(boxes[0].style, static_cast<ULONG>(MB_OKCANCEL | MB_QUERY));
  EXPECT_EQ(boxes[0].owner, owner_);
  EXPECT_EQ(boxes[0].answer, static_cast<ULONG>(MBID_CANCEL));
}

// Presses a key in a box that is really shown and checks which button it stands for, with the
// owner enabled again after each box.
TEST_F(MessageBoxTest, ShownBoxesAnswerTheButtonPressed) {
  struct Case {
    ULONG style;
    int key;
    ULONG expected;
  };
  const Case cases[] = {
      {MB_OK | MB_INFORMATION, display::kKeyEnter, MBID_OK},
      {MB_OK, display::kKeyEscape, MBID_OK},
      {MB_OKCANCEL | MB_QUERY, display::kKeyEnter, MBID_OK},
      {MB_OKCANCEL | MB_QUERY, display::kKeyEscape, MBID_CANCEL},
      {MB_OKCANCEL | MB_QUERY, display::kKeyTab, MBID_CANCEL},  // Tab, then Enter
      {MB_CANCEL | MB_ERROR, display::kKeyEnter, MBID_CANCEL},
      {MB_CANCEL | MB_ERROR | MB_SYSTEMMODAL, display::kKeyEscape, MBID_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<std::function<void()>> steps{[&] { platform::pm::test::Press(c.key); }};
    // Tab only moves from OK to Cancel; a second step has to press Enter to answer the box.
    if (c.key == display::kKeyTab)
      steps.push_back([] { platform::pm::test::Press(display::kKeyEnter); });
    Script(steps);
    ULONG r = WinMessageBox(HWND_DESKTOP, owner_, "Line one\r\nLine two", "Title", 0, c.style);
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
  }
  // The records add up over the loop, one for each case, scripted keys or not.
  EXPECT_EQ(platform::pm::test::MessageBoxes().size(), std::size(cases));
}

// The box is given the client as owner, yet it is the frame around it that must be disabled.
// owner_ is a separate top-level window and stays usable.
TEST_F(MessageBoxTest, BoxOwnedByAClientBlocksItsFrameUntilAnswered) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "CtlOwner", "Main", 0,
                                  NULLHANDLE, 0, &client);
  ASSERT_NE(client, NULLHANDLE);
  bool frameEnabled = true, otherEnabled = false;
  Script({[&] {
    // Sampled inside the box's loop, because the frame is enabled again once the box is answered.
    frameEnabled = WinIsWindowEnabled(frame);
    otherEnabled = WinIsWindowEnabled(owner_);
    platform::pm::test::Press(display::kKeyEscape);
  }});
  ULONG r = WinMessageBox(HWND_DESKTOP, client, "No Account Selected", "ACCOUNT Select Error!", 0,
                          0x06);
  EXPECT_EQ(r, static_cast<ULONG>(MBID_CANCEL));
  EXPECT_FALSE(frameEnabled);
  EXPECT_TRUE(otherEnabled);  // only the owner chain waits
  EXPECT_TRUE(WinIsWindowEnabled(frame));
  // The record keeps the window passed by the caller, not the frame that was disabled for it.
  EXPECT_EQ(platform::pm::test::MessageBoxes().at(0).owner, client);
}

// The key that answers a box is the box's alone: neither its release nor its repeats reach
// the window that has the focus again once the box is gone (a form that acts on the release of
// Esc would otherwise close as well); the window's next key arrives whole.
TEST_F(MessageBoxTest, TheKeyThatAnswersABoxNeverReachesTheWindowBehindIt) {
  namespace pt = platform::pm::test;
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "CtlOwner", "Form", 0,
                                  NULLHANDLE, 0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  // Picks the client's key messages out of the log and splits mp1 and mp2 into flags and virtual
  // key, so that a press can be told from a release.
  auto keysOfClient = [&] {
    std::vector<std::pair<USHORT, USHORT>> keys;  // (KC_* flags, VK_*)
    for (const auto& s : Log())
      if (s.hwnd == client && s.msg == WM_CHAR)
        keys.emplace_back(SHORT1FROMMP(s.mp1), SHORT2FROMMP(s.mp2));
    return keys;
  };
  struct Case {
    const char* name;
    ULONG style;
    std::function<void()> keys;
    ULONG answer;
  };
  const Case cases[] = {
      {"Esc on Cancel", MB_CANCEL | MB_ERROR, [] { pt::Press(display::kKeyEscape); }, MBID_CANCEL},
      {"Esc on OK alone", MB_OK | MB_ERROR, [] { pt::Press(display::kKeyEscape); }, MBID_OK},
      {"Enter", MB_OKCANCEL | MB_QUERY, [] { pt::Press(display::kKeyEnter); }, MBID_OK},
      {"Esc held: repeats, then the release",
       MB_OKCANCEL | MB_QUERY,
       [] {
         // The first press already answers the box; the two repeats and the release arrive while
         // it is closing or gone, and they are the ones that could leak to the client.
         pt::KeyDown(display::kKeyEscape);
         platform::display::RawEvent repeat;
         repeat.type = platform::display::RawEventType::KeyDown;
         repeat.key = display::kKeyEscape;
         repeat.repeat = true;
         pt::Inject(repeat);
         pt::Inject(repeat);
         pt::KeyUp(display::kKeyEscape);
       },
       MBID_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The client needs the focus before the box opens, so that it gets it back afterwards and any
    // stray key would go to it.
    WinSetFocus(HWND_DESKTOP, client);
    // Drops the previous case's Esc stroke and the messages caused by moving the focus.
    Log().clear();
    Script({c.keys});
    ULONG r = WinMessageBox(HWND_DESKTOP, client, "Entry Error", "Amount: abc", 0, c.style);
    EXPECT_EQ(r, c.answer);
    // Delivers whatever is still queued; without it a late release would go unseen and the check
    // below would pass for the wrong reason.
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_TRUE(keysOfClient().empty()) << keysOfClient().size() << " key messages";
    // The next stroke reaches the window whole.
    Key(display::kKeyEscape);
    const auto after = keysOfClient();
    // One press and one release. This guards the other direction: swallowing the answering key
    // must not cost the window its next stroke, even when that is the same key.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(after[0].first & KC_KEYUP);
    EXPECT_TRUE(after[1].first & KC_KEYUP);
    EXPECT_EQ(after[1].second, VK_ESC);
  }
  WinDestroyWindow(frame);
}

TEST_F(MessageBoxTest, TabsGoAndLongLinesWrapInsideTheBox) {
  // A server's error text: a tab-indented second line, then one line far wider than the desktop.
  std::string longLine;
  // word0 to word59 with a space after each make 410 characters, too many for one line on an 800
  // wide desktop.
  for (int i = 0; i < 60; ++i) longLine += "word" + std::to_string(i) + " ";
  const std::string text =
      "connection refused\n\tIs the server running on that host?\n" + longLine;
  std::vector<std::pair<LONG, std::string>> lines;  // (bottom edge, text)
  bool allFit = true;
  LONG boxWidth = 0;
  // The box exists only while WinMessageBox runs, so its lines are measured from inside the
  // script, and Esc then closes it.
  Script({[&] {
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    SWP swp{};
    WinQueryWindowPos(box, &swp);
    boxWidth = swp.cx;
    HPS hps = WinGetPS(box);
    // Walks the box's children and keeps the static texts that are not empty; buttons and other
    // controls are passed over.
    for (HWND h = WinQueryWindow(box, QW_TOP); h != NULLHANDLE; h = WinQueryWindow(h, QW_NEXT)) {
      char cls[32] = {};
      WinQueryClassName(h, sizeof cls, cls);
      if (std::string(cls) != WC_STATIC) continue;
      std::string line = TextOf(h);
      if (line.empty()) continue;
      WinQueryWindowPos(h, &swp);
      lines.emplace_back(swp.y, line);
      POINTL pts[TXTBOX_COUNT];
      GpiQueryTextBox(hps, static_cast<LONG>(line.size()), line.data(), TXTBOX_COUNT, pts);
      // TXTBOX_CONCAT is the point where following text would start, so its x is the width of the
      // line. It must not exceed the width of the control that shows it.
      if (pts[TXTBOX_CONCAT].x > swp.cx) allFit = false;
    }
    WinReleasePS(hps);
    platform::pm::test::Press(display::kKeyEscape);
  }});
  WinMessageBox(HWND_DESKTOP, owner_, text.c_str(), "Database Error", 0, MB_CANCEL | MB_ERROR);
  // One line each for the first two, and at least two for the wrapped one.
  ASSERT_GE(lines.size(), 4u);  // the long line takes more than one line
  // The children come in z-order, not in reading order. y grows upwards, so the highest value is
  // the top line.
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string words;
  for (const auto& [y, line] : lines) {
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    // Joining with one space undoes the wrapping, so the text can be searched as if it had not
    // been broken.
    words += line + " ";
  }
  EXPECT_NE(words.find("refused Is the server running on that host? word0"), std::string::npos)
      << "the tab that indented the hint is gone: " << words;
  const auto boxes = platform::pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find('\t'), std::string::npos) << "recorded as shown";
  // longLine is matched with its single spaces, so a word lost, doubled or split at a line break
  // would make the search fail.
  EXPECT_NE(words.find(longLine), std::string::npos) << "every word, in order, once";
  EXPECT_TRUE(allFit);
  EXPECT_LE(boxWidth, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
}

// Uses TEST without the fixture, so no desktop is opened. The box then goes to standard error and
// is answered without waiting: Cancel where it is the only button, OK for MB_OKCANCEL.
TEST(MessageBoxWithoutWindowSystem, PrintsTitleAndTextAndAnswersAtOnce) {
  testing::internal::CaptureStderr();
  ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Database failed to open", "Database Error",
                          0, MB_CANCEL | MB_ERROR);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, static_cast<ULONG>(MBID_CANCEL));
  EXPECT_NE(err.find("Database Error"), std::string::npos);
  EXPECT_NE(err.find("Database failed to open"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "x", "y", 0, MB_OKCANCEL),
            static_cast<ULONG>(MBID_OK));
  // Pins the exact form, title, colon, text and newline, where the first call only looks for the
  // two parts.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "y: x\n");
}

}  // namespace
}  // namespace ctltest
