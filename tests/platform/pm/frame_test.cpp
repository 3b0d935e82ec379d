// Frames, menu bars, pop-up menus and accelerators: commands reach the client through the
// frame, from the mouse, the keyboard, accelerators, or posted to the frame.
#include "pmfixture.h"
#include "windraw.h"

namespace pmtest {
namespace {

namespace t = platform::pm::test;
namespace d = platform::display;
using platform::pm::MenuItemTemplate;
using platform::pm::Separator;
using platform::pm::Submenu;

constexpr ULONG kFrameFlags = 0xC43F;

class FrameTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    platform::pm::RegisterMenu(
        256, {{Submenu("~Files", {{"~Accounts...", 110},
                                  Submenu("~Import", {{"~QIF Format...", 121},
                                                      {"~CSV Comma delimited Format...", 132}}),
                                  Separator(),
                                  {"E~xit\tF3", 258}}),
               {"~Edit", 130},
               Submenu("~Help", {{"~About CvL", 265}})}});
    platform::pm::RegisterAccelTable(
        256,
        {{AF_VIRTUALKEY, VK_F1, 262}, {AF_VIRTUALKEY, VK_F2, 100}, {AF_VIRTUALKEY, VK_F3, 258}});
    platform::pm::RegisterMenu(401,
                               {{{"~Add", 404}, {"~Delete", 405}, Separator(), {"~Close", 406}}});
    ULONG flags = kFrameFlags;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "", 0, NULLHANDLE,
                                256, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    ASSERT_NE(client_, NULLHANDLE);
    WinSetWindowPos(frame_, HWND_TOP, 50, 50, 500, 350, SWP_MOVE | SWP_SIZE);
    Pump();
    Log().clear();
  }

  // Commands the client received: (id, source).
  std::vector<std::pair<USHORT, USHORT>> Commands() {
    std::vector<std::pair<USHORT, USHORT>> out;
    for (auto& s : Log())
      if (s.hwnd == client_ && s.msg == WM_COMMAND)
        out.emplace_back(SHORT1FROMMP(s.mp1), SHORT1FROMMP(s.mp2));
    return out;
  }

  RECTL ScreenRectOf(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    POINTL p{0, 0};
    WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
    return RECTL{p.x, p.y, p.x + swp.cx, p.y + swp.cy};
  }

  // The topmost window on the desktop: an open pop-up menu when one is showing.
  HWND TopPopup() {
    HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP);
    char cls[8];
    WinQueryClassName(h, sizeof cls, cls);
    return std::string(cls) == "#4" && WinIsWindowVisible(h) ? h : NULLHANDLE;
  }

  // Centre of item `index` (text items 20 pels high from 2 pels below the top).
  POINTL PopupItem(HWND popup, int index) {
    RECTL r = ScreenRectOf(popup);
    return POINTL{r.xLeft + 30, r.yTop - 2 - 20 * index - 10};
  }

  // Button 1 pressed at (x, y), moved by (dx, dy) and released there; the queue pumped.
  void Drag(LONG x, LONG y, LONG dx, LONG dy) {
    t::MouseMove(x, y);
    t::MouseDown(1, x, y);
    t::MouseMove(x + dx, y + dy);
    t::MouseUp(1, x + dx, y + dy);
    Pump();
  }

  HWND frame_ = NULLHANDLE, client_ = NULLHANDLE;
};

TEST_F(FrameTest, StandardFrameHasItsPartsAndClientFillsTheRest) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  ASSERT_NE(bar, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame_, FID_CLIENT), client_);
  RECTL f = ScreenRectOf(frame_), m = ScreenRectOf(bar), c = ScreenRectOf(client_);
  EXPECT_LT(m.yTop, f.yTop);     // below the title bar
  EXPECT_EQ(c.yTop, m.yBottom);  // the client starts under the menu bar
  EXPECT_GT(c.xLeft, f.xLeft);   // inside the sizing border
  EXPECT_NE(WinQueryAccelTable(hab_, frame_), NULLHANDLE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

TEST_F(FrameTest, BareFrameIsAllClient) {
  ULONG flags = 0;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "", 0, NULLHANDLE,
                                  0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  WinSetWindowPos(frame, HWND_TOP, 256, 192, 512, 384, SWP_MOVE | SWP_SIZE);
  RECTL c = ScreenRectOf(client);
  EXPECT_EQ(c.xLeft, 256);
  EXPECT_EQ(c.yBottom, 192);
  EXPECT_EQ(c.xRight - c.xLeft, 512);
  EXPECT_EQ(c.yTop - c.yBottom, 384);
  EXPECT_EQ(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
}

TEST_F(FrameTest, FrameMadeWithCreateWindowDrawsTheRequestedParts) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  HWND dlg = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "About", WS_VISIBLE, 300, 100, 200, 120,
                             NULLHANDLE, HWND_TOP, 260, &flags, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  Pump();
  // the title bar (active or not) is drawn along the top, inside the 3-pel dialog border
  uint32_t title = platform::pm::test::Picture().Pel(400, 100 + 120 - 3 - 5);
  uint32_t body = platform::pm::test::Picture().Pel(400, 130);
  EXPECT_NE(title, body);
  RECTL f = ScreenRectOf(dlg);
  t::Click(1, f.xLeft + 10, f.yTop - 10);  // its system menu opens
  Pump();
  EXPECT_NE(TopPopup(), NULLHANDLE);
  t::Press(d::kKeyEscape);
  Pump();
}

TEST_F(FrameTest, MissingMenuResourceFailsCreation) {
  ULONG flags = kFrameFlags;
  HWND client = NULLHANDLE;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "", 0, NULLHANDLE, 999,
                               &client),
            NULLHANDLE);
  EXPECT_EQ(client, NULLHANDLE);
}

TEST_F(FrameTest, CommandsReachTheClient) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  RECTL barRect = ScreenRectOf(bar);
  LONG barY = (barRect.yBottom + barRect.yTop) / 2;
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::pair<USHORT, USHORT>> want;
  };
  const Case cases[] = {
      {"posted to the frame",
       [&] { WinPostMsg(frame_, WM_COMMAND, MPFROMSHORT(110), MPFROM2SHORT(CMDSRC_OTHER, 0)); },
       {{110, CMDSRC_OTHER}}},
      {"accelerator F3", [] { t::Press(d::kKeyF1 + 2); }, {{258, CMDSRC_ACCELERATOR}}},
      {"accelerator F2", [] { t::Press(d::kKeyF1 + 1); }, {{100, CMDSRC_ACCELERATOR}}},
      {"mouse: Files, then Accounts",
       [&] {
         t::Click(1, barRect.xLeft + 12, barY);
         Pump();
         HWND popup = TopPopup();
         ASSERT_NE(popup, NULLHANDLE);
         POINTL p = PopupItem(popup, 0);
         t::Click(1, p.x, p.y);
       },
       {{110, CMDSRC_MENU}}},
      {"mouse: cascade Files, Import, CSV",
       [&] {
         t::Click(1, barRect.xLeft + 12, barY);
         Pump();
         POINTL p = PopupItem(TopPopup(), 1);
         t::Click(1, p.x, p.y);
         Pump();
         HWND cascade = TopPopup();
         ASSERT_NE(cascade, NULLHANDLE);
         POINTL q = PopupItem(cascade, 1);
         t::Click(1, q.x, q.y);
       },
       {{132, CMDSRC_MENU}}},
      {"keyboard: Alt+F then x",
       [] {
         t::Press('f', d::kModAlt, "f");
         t::Press('x', 0, "x");
       },
       {{258, CMDSRC_MENU}}},
      {"keyboard: F10, Down, Down, Right, Enter (Import, QIF)",
       [] {
         t::Press(d::kKeyF1 + 9);
         t::Press(d::kKeyDown);  // opens Files on Accounts
         t::Press(d::kKeyDown);  // Import
         t::Press(d::kKeyRight);
         t::Press(d::kKeyEnter);
       },
       {{121, CMDSRC_MENU}}},
      {"keyboard: mnemonics through a cascade",
       [] {
         t::Press('f', d::kModAlt, "f");
         t::Press('i', 0, "i");
         t::Press('q', 0, "q");
       },
       {{121, CMDSRC_MENU}}},
      {"keyboard: a bar item without a submenu",
       [] { t::Press('e', d::kModAlt, "e"); },
       {{130, CMDSRC_MENU}}},
      {"Escape leaves the menu without a command",
       [] {
         t::Press('f', d::kModAlt, "f");
         t::Press(d::kKeyEscape);
         t::Press(d::kKeyEscape);
         t::Press('x', 0, "x");  // typed into the client now
       },
       {}},
      {"a click outside closes the menu and is used up",
       [&] {
         t::Click(1, barRect.xLeft + 12, barY);
         Pump();
         t::Click(1, 600, 20);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    c.act();
    Pump();
    EXPECT_EQ(Commands(), c.want);
    EXPECT_EQ(TopPopup(), NULLHANDLE);  // every menu is closed again
  }
}

TEST_F(FrameTest, DisabledItemsSendNothing) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(258, TRUE),
             MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(258, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  t::Press('f', d::kModAlt, "f");
  t::Press('x', 0, "x");
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(FrameTest, PopupMenuChoosesWithMouseAndKeyboard) {
  HWND menu = WinLoadMenu(client_, NULLHANDLE, 401);
  ASSERT_NE(menu, NULLHANDLE);
  ULONG fs = PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
  // the default item comes up under the pointer: a click right there chooses it
  ASSERT_TRUE(WinPopupMenu(client_, client_, menu, 100, 100, 405, fs));
  Pump();
  POINTL at{100, 100};
  WinMapWindowPoints(client_, HWND_DESKTOP, &at, 1);
  t::Click(1, at.x, at.y);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{405, CMDSRC_MENU}}));
  // keyboard: Enter takes the preselected item, Down moves past the separator
  Log().clear();
  WinPopupMenu(client_, client_, menu, 100, 100, 405, fs);
  t::Press(d::kKeyDown);
  t::Press(d::kKeyEnter);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{406, CMDSRC_MENU}}));
  // Escape: nothing
  Log().clear();
  WinPopupMenu(client_, client_, menu, 100, 100, 404, fs);
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(TopPopup(), NULLHANDLE);
}

TEST_F(FrameTest, PopupMenusGoWithTheirOwner) {
  HWND menu = WinLoadMenu(client_, NULLHANDLE, 401);
  WinPopupMenu(client_, client_, menu, 10, 10, 404, PU_KEYBOARD);
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_TRUE(WinIsWindow(hab_, menu));
  WinDestroyWindow(frame_);
  EXPECT_FALSE(WinIsWindow(hab_, menu));
}

TEST_F(FrameTest, PopupMenuStaysOnTheDesktop) {
  HWND menu = WinLoadMenu(client_, NULLHANDLE, 401);
  POINTL corner{0, 0};
  WinMapWindowPoints(HWND_DESKTOP, client_, &corner, 1);  // the desktop's bottom-left corner
  ASSERT_TRUE(WinPopupMenu(client_, client_, menu, corner.x, corner.y, 406,
                           PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN));
  RECTL r = ScreenRectOf(menu);
  EXPECT_GE(r.xLeft, 0);
  EXPECT_GE(r.yBottom, 0);
  t::Press(d::kKeyEscape);
  Pump();
}

TEST_F(FrameTest, SystemMenuCloseEndsTheLoop) {
  RECTL f = ScreenRectOf(frame_);
  t::Click(1, f.xLeft + 8, f.yTop - 10);  // the system menu button
  Pump();
  HWND popup = TopPopup();
  ASSERT_NE(popup, NULLHANDLE);
  t::Press('c', 0, "c");  // "~Close"
  bool quit = platform::pm::test::PumpUntilIdle();
  EXPECT_TRUE(quit);
  EXPECT_EQ(Messages({WM_CLOSE}, client_), std::vector<ULONG>{WM_CLOSE});
}

TEST_F(FrameTest, MaximizeAndRestore) {
  RECTL before = ScreenRectOf(frame_);
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  RECTL max = ScreenRectOf(frame_);
  EXPECT_EQ(max.xRight - max.xLeft, 640);
  EXPECT_EQ(max.yTop - max.yBottom, 480);
  EXPECT_FALSE(Messages({WM_SIZE}, client_).empty());
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  Pump();
  RECTL after = ScreenRectOf(frame_);
  EXPECT_EQ(after.xLeft, before.xLeft);
  EXPECT_EQ(after.yTop, before.yTop);
}

TEST_F(FrameTest, TitleBarAndBorderDragsMoveAndSize) {
  RECTL f = ScreenRectOf(frame_);
  // drag the title bar 30 to the right and 20 down
  LONG tx = (f.xLeft + f.xRight) / 2, ty = f.yTop - 10;
  t::MouseMove(tx, ty);
  t::MouseDown(1, tx, ty);
  t::MouseMove(tx + 30, ty - 20);
  t::MouseUp(1, tx + 30, ty - 20);
  Pump();
  RECTL moved = ScreenRectOf(frame_);
  EXPECT_EQ(moved.xLeft, f.xLeft + 30);
  EXPECT_EQ(moved.yBottom, f.yBottom - 20);
  EXPECT_EQ(moved.xRight - moved.xLeft, f.xRight - f.xLeft);
  // drag the bottom-right corner of the sizing border: the client is told its new size
  Log().clear();
  LONG bx = moved.xRight - 2, by = moved.yBottom + 2;
  t::MouseMove(bx, by);
  t::MouseDown(1, bx, by);
  t::MouseMove(bx + 40, by - 10);
  t::MouseUp(1, bx + 40, by - 10);
  Pump();
  RECTL sized = ScreenRectOf(frame_);
  EXPECT_EQ(sized.xRight - sized.xLeft, moved.xRight - moved.xLeft + 40);
  EXPECT_EQ(sized.yTop - sized.yBottom, moved.yTop - moved.yBottom + 10);
  EXPECT_EQ(sized.yTop, moved.yTop);
  EXPECT_FALSE(Messages({WM_SIZE}, client_).empty());
  EXPECT_TRUE(Messages({WM_BUTTON1DOWN}, client_).empty());  // the frame kept the drag
}

TEST_F(FrameTest, DraggedTitleBarStaysOnTheDesktop) {
  // Frame 500 x 350 at (50, 50) on a 640 x 480 desktop. Each drag starts in the title bar and
  // ends far outside the desktop; the title bar must stay where the pointer can reach it.
  struct Case {
    LONG dx, dy;
  };
  const Case cases[] = {{0, 900}, {0, -900}, {-900, 0}, {900, 0}, {-900, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    WinSetWindowPos(frame_, NULLHANDLE, 50, 50, 500, 350, SWP_MOVE | SWP_SIZE);
    Pump();
    RECTL f = ScreenRectOf(frame_);
    LONG tx = (f.xLeft + f.xRight) / 2, ty = f.yTop - 10;
    t::MouseMove(tx, ty);
    t::MouseDown(1, tx, ty);
    t::MouseMove(tx + c.dx, ty + c.dy);
    t::MouseUp(1, tx + c.dx, ty + c.dy);
    Pump();
    RECTL moved = ScreenRectOf(frame_);
    EXPECT_EQ(moved.xRight - moved.xLeft, 500);
    EXPECT_LE(moved.yTop, 480) << "title bar above the desktop";
    EXPECT_GE(moved.yTop, 4 + 22) << "title bar below the desktop";
    EXPECT_GE(moved.xRight, 3 * 22);
    EXPECT_LE(moved.xLeft, 640 - 3 * 22);
  }
  // a small drag inside the desktop still moves by the pointer's distance
  WinSetWindowPos(frame_, NULLHANDLE, 50, 50, 500, 350, SWP_MOVE | SWP_SIZE);
  Pump();
  t::MouseMove(300, 390);
  t::MouseDown(1, 300, 390);
  t::MouseMove(310, 420);
  t::MouseUp(1, 310, 420);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).xLeft, 60);
  EXPECT_EQ(ScreenRectOf(frame_).yBottom, 80);
  // sizing by the top edge stops at the desktop's top
  t::MouseMove(300, 80 + 350 - 2);
  t::MouseDown(1, 300, 80 + 350 - 2);
  t::MouseMove(300, 900);
  t::MouseUp(1, 300, 900);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).yTop, 480);
}

TEST_F(FrameTest, ClickingAnotherFrameActivatesIt) {
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client2 = NULLHANDLE;
  HWND frame2 = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "Second", 0,
                                   NULLHANDLE, 0, &client2);
  WinSetWindowPos(frame2, HWND_TOP, 400, 10, 200, 150, SWP_MOVE | SWP_SIZE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame2);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client2);
  Pump();
  RECTL c = ScreenRectOf(client_);
  t::Click(1, c.xLeft + 5, c.yBottom + 5);  // a part of the first frame not under the second
  Pump();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), frame_);
  EXPECT_EQ(Messages({WM_BUTTON1CLICK}, client_).size(), 1u);
}

TEST_F(FrameTest, HostResizeReachesTheDesktopAndMaximizedFrames) {
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  platform::pm::test::ResizeDesktop(800, 600);
  Pump();
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 800);
  RECTL r = ScreenRectOf(frame_);
  EXPECT_EQ(r.xRight - r.xLeft, 800);
  EXPECT_EQ(r.yTop - r.yBottom, 600);
  EXPECT_EQ(platform::pm::test::Picture().Width(), 800);
}

TEST_F(FrameTest, ClosingTheHostWindowClosesTheActiveFrame) {
  platform::display::RawEvent quit;
  quit.type = platform::display::RawEventType::Quit;
  platform::pm::test::Inject(quit);
  QMSG q;
  int n = 0;
  while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0) && ++n < 1000) WinDispatchMsg(hab_, &q);
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  EXPECT_EQ(Messages({WM_CLOSE}, client_), std::vector<ULONG>{WM_CLOSE});
}

TEST_F(FrameTest, MaximizeButtonTogglesWithTheMouse) {
  RECTL before = ScreenRectOf(frame_);
  // the maximize button is the last square of the title bar, inside the sizing border
  t::Click(1, before.xRight - 4 - 11, before.yTop - 4 - 11);
  Pump();
  RECTL max = ScreenRectOf(frame_);
  EXPECT_EQ(max.xRight - max.xLeft, 640);
  t::Click(1, max.xRight - 4 - 11, max.yTop - 4 - 11);
  Pump();
  RECTL after = ScreenRectOf(frame_);
  EXPECT_EQ(after.xLeft, before.xLeft);
  EXPECT_EQ(after.xRight, before.xRight);
  // pressing the button and letting go elsewhere does nothing
  t::MouseMove(after.xRight - 15, after.yTop - 15);
  t::MouseDown(1, after.xRight - 15, after.yTop - 15);
  t::MouseMove(after.xRight - 100, after.yTop - 15);
  t::MouseUp(1, after.xRight - 100, after.yTop - 15);
  Pump();
  RECTL still = ScreenRectOf(frame_);
  EXPECT_EQ(still.xRight - still.xLeft, after.xRight - after.xLeft);
}

TEST_F(FrameTest, SystemMenuOffersOnlyTheSizeChangesThatApply) {
  auto disabled = [](HWND menu, USHORT id) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE),
                                   MPFROMSHORT(MIA_DISABLED))) != 0;
  };
  auto openSystemMenu = [&] {
    RECTL f = ScreenRectOf(frame_);
    t::Click(1, f.xLeft + 8, f.yTop - 10);
    Pump();
    return TopPopup();
  };
  struct Case {
    USHORT command;  // posted first; 0: the frame as created
    bool restore, minimize, maximize;  // disabled
  };
  const Case cases[] = {
      {0, true, false, false},
      {SC_MAXIMIZE, false, false, true},
      {SC_MINIMIZE, false, true, false},
      {SC_RESTORE, true, false, false},
  };
  HWND first = NULLHANDLE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.command != 0) WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(c.command), nullptr);
    Pump();
    // minimized, the frame sits on the desktop's bottom edge: the menu opens above its
    // button and stays open after the click
    HWND menu = openSystemMenu();
    ASSERT_NE(menu, NULLHANDLE);
    if (first == NULLHANDLE) first = menu;
    EXPECT_EQ(menu, first) << "one system menu per frame, not one per click";
    EXPECT_TRUE(Messages({WM_CLOSE}, client_).empty());
    EXPECT_EQ(disabled(menu, SC_RESTORE), c.restore);
    EXPECT_EQ(disabled(menu, SC_MINIMIZE), c.minimize);
    EXPECT_EQ(disabled(menu, SC_MAXIMIZE), c.maximize);
    EXPECT_FALSE(disabled(menu, SC_CLOSE));
    t::Press(d::kKeyEscape);
    Pump();
  }
  // a disabled item chosen by its letter does nothing: "Ma~ximize" while maximized
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  RECTL max = ScreenRectOf(frame_);
  ASSERT_NE(openSystemMenu(), NULLHANDLE);
  t::Press('x', 0, "x");
  Pump();
  RECTL still = ScreenRectOf(frame_);
  EXPECT_EQ(still.xRight - still.xLeft, max.xRight - max.xLeft);
  t::Press(d::kKeyEscape);
  Pump();
  // the menu goes with its frame
  ASSERT_TRUE(WinIsWindow(hab_, first));
  WinDestroyWindow(frame_);
  frame_ = NULLHANDLE;
  EXPECT_FALSE(WinIsWindow(hab_, first));
}

TEST_F(FrameTest, MaximizeButtonShowsRestoreWhileMaximized) {
  // the pels of the last button of the title bar, inside the 4-pel sizing border
  auto buttonPels = [&] {
    RECTL f = ScreenRectOf(frame_);
    std::vector<uint32_t> pels;
    for (LONG y = f.yTop - 4 - 22; y < f.yTop - 4; ++y)
      for (LONG x = f.xRight - 4 - 22; x < f.xRight - 4; ++x)
        pels.push_back(platform::pm::test::Picture().Pel(x, y));
    return pels;
  };
  const auto normal = buttonPels();
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  EXPECT_NE(buttonPels(), normal);
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  Pump();
  EXPECT_EQ(buttonPels(), normal);
}

TEST_F(FrameTest, WindowListEntryAndTitle) {
  WinSetWindowText(frame_, "Corvala Finances");
  SWCNTRL sw{};
  sw.hwnd = frame_;
  sw.uchVisibility = SWL_VISIBLE;
  sw.fbJump = SWL_JUMPABLE;
  sw.bProgType = PROG_PM;
  std::snprintf(sw.szSwtitle, sizeof sw.szSwtitle, "%s", "Corvala Finances");
  EXPECT_NE(WinAddSwitchEntry(&sw), NULLHANDLE);
  auto entries = platform::pm::test::SwitchEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].szSwtitle, "Corvala Finances");
  EXPECT_EQ(entries[0].hwnd, frame_);
  char title[61];
  EXPECT_EQ(WinQueryWindowText(frame_, sizeof title, title), 16);
}

// Moving along the menu bar across "~Edit" (a command on the bar, no pull-down) keeps menu
// mode: Edit is highlighted, the pull-down of the item after it opens; nothing is chosen.
TEST_F(FrameTest, MovingAlongTheBarAcrossACommandItemKeepsMenuMode) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  auto selected = [&] { return SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)); };
  // the keyboard: Files is open; Right, Right, Left, Left
  t::Press('f', d::kModAlt, "f");
  Pump();
  ASSERT_NE(TopPopup(), NULLHANDLE);
  struct Step {
    int key;
    USHORT selected;  // on the bar
    bool pulledDown;
  };
  const Step steps[] = {{d::kKeyRight, 130, false},
                        {d::kKeyRight, 0, true},  // Help
                        {d::kKeyLeft, 130, false},
                        {d::kKeyLeft, 0, true}};  // Files
  for (const auto& st : steps) {
    t::Press(st.key);
    Pump();
    EXPECT_EQ(selected(), st.selected);
    EXPECT_EQ(TopPopup() != NULLHANDLE, st.pulledDown);
  }
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_TRUE(Commands().empty());

  // the mouse: Files is open; the pointer runs along the bar to its end
  RECTL b = ScreenRectOf(bar);
  LONG y = b.yTop - 11;
  t::Click(1, b.xLeft + 12, y);
  Pump();
  std::vector<std::pair<USHORT, bool>> seen;
  for (LONG x = b.xLeft + 12; x < b.xLeft + 200; x += 3) {
    t::MouseMove(x, y);
    Pump();
    std::pair<USHORT, bool> now{selected(), TopPopup() != NULLHANDLE};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<USHORT, bool>>{{0, true}, {130, false}, {0, true}}));
  t::Click(1, 600, 20);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

// Right arrow on an item with a cascade goes into the cascade, whether the keyboard or a
// resting pointer chose the item; Enter then chooses in it. Only in a menu with no cascade
// there does Right move along the bar.
TEST_F(FrameTest, RightArrowGoesIntoACascade) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  RECTL b = ScreenRectOf(bar);
  // The keyboard: Files, Down to Import, Right.
  t::Press('f', d::kModAlt, "f");
  Pump();
  HWND files = TopPopup();
  ASSERT_NE(files, NULLHANDLE);
  t::Press(d::kKeyDown);
  t::Press(d::kKeyRight);
  Pump();
  HWND cascade = TopPopup();
  ASSERT_NE(cascade, files) << "Right opened no cascade";
  EXPECT_TRUE(WinIsWindowVisible(files));
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  Pump();
  // The pointer: it rests on Import until the cascade opens, then Right and Enter.
  t::Click(1, b.xLeft + 12, b.yTop - 11);
  Pump();
  files = TopPopup();
  ASSERT_NE(files, NULLHANDLE);
  POINTL import = PopupItem(files, 1);
  t::MouseMove(import.x, import.y);
  t::PumpFor(400);
  cascade = TopPopup();
  ASSERT_NE(cascade, files);
  t::Press(d::kKeyRight);
  Pump();
  EXPECT_EQ(TopPopup(), cascade) << "Right left the cascade";
  EXPECT_TRUE(WinIsWindowVisible(files));
  t::Press(d::kKeyEnter);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{121, CMDSRC_MENU}}));
}

// A cascade opens when the pointer rests on its item, or at once under a pressed pointer;
// near the desktop's right edge it opens to the left of its parent.
TEST_F(FrameTest, CascadesOpenOnARestAndUnderADraggingPointer) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  RECTL b = ScreenRectOf(bar);
  t::Click(1, b.xLeft + 12, b.yTop - 11);
  Pump();
  HWND files = TopPopup();
  ASSERT_NE(files, NULLHANDLE);
  POINTL import = PopupItem(files, 1);
  t::MouseMove(import.x, import.y);
  Pump();
  EXPECT_EQ(TopPopup(), files);  // not yet
  t::PumpFor(400);
  HWND cascade = TopPopup();
  ASSERT_NE(cascade, NULLHANDLE);
  EXPECT_NE(cascade, files);
  EXPECT_GE(ScreenRectOf(cascade).xLeft, ScreenRectOf(files).xRight - 8);  // to the right
  POINTL accounts = PopupItem(files, 0);
  t::MouseMove(accounts.x, accounts.y);  // another item closes it
  Pump();
  EXPECT_FALSE(WinIsWindowVisible(cascade));
  EXPECT_TRUE(WinIsWindowVisible(files));
  t::Click(1, 600, 20);
  Pump();

  // a pressed pointer dragged from the bar onto Import opens it at once; the release chooses
  t::MouseMove(b.xLeft + 12, b.yTop - 11);
  t::MouseDown(1, b.xLeft + 12, b.yTop - 11);
  Pump();
  files = TopPopup();
  ASSERT_NE(files, NULLHANDLE);
  import = PopupItem(files, 1);
  t::MouseMove(import.x, import.y);
  Pump();
  cascade = TopPopup();
  ASSERT_NE(cascade, files);
  POINTL qif = PopupItem(cascade, 0);
  t::MouseMove(qif.x, qif.y);
  t::MouseUp(1, qif.x, qif.y);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{121, CMDSRC_MENU}}));

  // at the desktop's right edge
  WinSetWindowPos(frame_, HWND_TOP, 640 - 260, 50, 260, 350, SWP_MOVE | SWP_SIZE);
  Pump();
  t::Press('f', d::kModAlt, "f");
  Pump();
  files = TopPopup();
  t::Press('i', 0, "i");
  Pump();
  cascade = TopPopup();
  ASSERT_NE(cascade, files);
  RECTL c = ScreenRectOf(cascade), f = ScreenRectOf(files);
  EXPECT_LE(c.xRight, f.xLeft + 8);  // to the left, not over its parent
  EXPECT_GE(c.xLeft, 0);
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  Pump();
}

TEST_F(FrameTest, WindowKeysMoveSizeMinimizeMaximizeRestoreAndClose) {
  const RECTL start = ScreenRectOf(frame_);
  auto size = [](const RECTL& r) { return std::make_pair(r.xRight - r.xLeft, r.yTop - r.yBottom); };
  auto alt = [](int f) { t::Press(d::kKeyF1 + f - 1, d::kModAlt); };
  alt(9);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).yTop - ScreenRectOf(frame_).yBottom,
            WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + 8);  // minimized
  alt(5);
  Pump();
  EXPECT_EQ(size(ScreenRectOf(frame_)), size(start));
  alt(10);
  Pump();
  EXPECT_EQ(size(ScreenRectOf(frame_)), (std::pair<LONG, LONG>(640, 480)));
  alt(5);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).xLeft, start.xLeft);

  // Alt+F7: the arrows move the frame, Enter keeps it, Esc goes back
  alt(7);
  for (int k : {d::kKeyRight, d::kKeyRight, d::kKeyDown, d::kKeyEnter}) t::Press(k);
  Pump();
  RECTL moved = ScreenRectOf(frame_);
  EXPECT_EQ(moved.xLeft, start.xLeft + 16);
  EXPECT_EQ(moved.yBottom, start.yBottom - 8);
  EXPECT_EQ(size(moved), size(start));
  alt(7);
  for (int k : {d::kKeyLeft, d::kKeyUp, d::kKeyEscape}) t::Press(k);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).xLeft, moved.xLeft);
  EXPECT_EQ(ScreenRectOf(frame_).yBottom, moved.yBottom);
  // Alt+F8: the arrows size it, the top edge with the title stays
  alt(8);
  for (int k : {d::kKeyRight, d::kKeyDown, d::kKeyEnter}) t::Press(k);
  Pump();
  RECTL sized = ScreenRectOf(frame_);
  EXPECT_EQ(size(sized), std::make_pair(size(moved).first + 8, size(moved).second + 8));
  EXPECT_EQ(sized.yTop, moved.yTop);
  for (const auto& seen : Log())  // the keys went to the frame (only releases reach the client)
    if (seen.hwnd == client_ && seen.msg == WM_CHAR)
      EXPECT_TRUE(SHORT1FROMMP(seen.mp1) & KC_KEYUP);

  // the system menu's Move item works with the arrow keys too
  t::Press(' ', d::kModAlt, " ");
  Pump();
  ASSERT_NE(TopPopup(), NULLHANDLE);
  t::Press('m', 0, "m");
  t::Press(d::kKeyLeft);
  t::Press(d::kKeyEnter);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).xLeft, sized.xLeft - 8);
  // Shift+Esc opens the system menu as well
  t::Press(d::kKeyEscape, d::kModShift);
  Pump();
  EXPECT_NE(TopPopup(), NULLHANDLE);
  t::Press(d::kKeyEscape);
  Pump();
  EXPECT_EQ(TopPopup(), NULLHANDLE);
  EXPECT_TRUE(Commands().empty());

  alt(4);
  EXPECT_TRUE(platform::pm::test::PumpUntilIdle());  // the client's WM_CLOSE ends the loop
  EXPECT_EQ(Messages({WM_CLOSE}, client_), std::vector<ULONG>{WM_CLOSE});
}

TEST_F(FrameTest, DoubleClickOnTheSystemMenuButtonCloses) {
  RECTL f = ScreenRectOf(frame_);
  t::Click(1, f.xLeft + 8, f.yTop - 10);
  t::Click(1, f.xLeft + 8, f.yTop - 10);
  EXPECT_TRUE(platform::pm::test::PumpUntilIdle());
  EXPECT_EQ(Messages({WM_CLOSE}, client_), std::vector<ULONG>{WM_CLOSE});
  EXPECT_EQ(TopPopup(), NULLHANDLE);
}

TEST_F(FrameTest, AltLetterDoesNothingWhileMinimized) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
  Pump();
  t::Press('f', d::kModAlt, "f");
  t::Press('x', 0, "x");
  Pump();
  EXPECT_EQ(TopPopup(), NULLHANDLE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
            static_cast<USHORT>(MIT_NONE));
  EXPECT_TRUE(Commands().empty());
}

// A bar wider than its frame wraps to further rows; the client shrinks by them and each
// pull-down opens under its item.
TEST_F(FrameTest, MenuBarWiderThanTheFrameWraps) {
  HWND bar = WinWindowFromID(frame_, FID_MENU);
  const LONG row = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  EXPECT_EQ(ScreenRectOf(bar).yTop - ScreenRectOf(bar).yBottom, row);
  WinSetWindowPos(frame_, HWND_TOP, 50, 50, 100, 350, SWP_SIZE);
  Pump();
  RECTL b = ScreenRectOf(bar), c = ScreenRectOf(client_);
  LONG rows = (b.yTop - b.yBottom) / row;
  EXPECT_GE(rows, 2);
  EXPECT_EQ(b.yTop - b.yBottom, rows * row);
  EXPECT_EQ(c.yTop, b.yBottom);
  t::Press('h', d::kModAlt, "h");  // Help, the last item, stands in the last row
  Pump();
  HWND help = TopPopup();
  ASSERT_NE(help, NULLHANDLE);
  RECTL h = ScreenRectOf(help);
  EXPECT_LE(h.yTop, b.yBottom + 2);
  EXPECT_GE(h.xLeft, b.xLeft);
  EXPECT_LT(h.xLeft, b.xRight);
  t::Press(d::kKeyEscape);
  t::Press(d::kKeyEscape);
  Pump();
}

TEST_F(FrameTest, DraggingASideEdgeMovesOnlyThatEdge) {
  struct Case {
    const char* name;
    LONG fromX, fromY;  // from the frame's bottom-left corner; -1: its right/top edge
    LONG dx, dy;
    LONG dLeft, dBottom, dRight, dTop;
  };
  const Case cases[] = {
      {"right edge", -1, 150, 30, 20, 0, 0, 30, 0},
      {"left edge", 1, 150, -25, -10, -25, 0, 0, 0},
      {"bottom edge", 200, 1, 15, -20, 0, -20, 0, 0},
      {"top edge", 200, -1, 10, -30, 0, 0, 0, -30},
      {"bottom-right corner", -1, 1, 20, -10, 0, -10, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinSetWindowPos(frame_, HWND_TOP, 50, 50, 500, 350, SWP_MOVE | SWP_SIZE);
    Pump();
    RECTL f = ScreenRectOf(frame_);
    LONG x = c.fromX < 0 ? f.xRight - 2 : f.xLeft + c.fromX;
    LONG y = c.fromY < 0 ? f.yTop - 2 : f.yBottom + c.fromY;
    Drag(x, y, c.dx, c.dy);
    RECTL g = ScreenRectOf(frame_);
    EXPECT_EQ(g.xLeft - f.xLeft, c.dLeft);
    EXPECT_EQ(g.yBottom - f.yBottom, c.dBottom);
    EXPECT_EQ(g.xRight - f.xRight, c.dRight);
    EXPECT_EQ(g.yTop - f.yTop, c.dTop);
  }
}

TEST_F(FrameTest, MinimizedFrameShowsOneRestoreButton) {
  // the pels of the title-bar button that ends `fromRight` buttons from the frame's right
  // edge (inside the 4-pel sizing border)
  auto button = [&](int fromRight) {
    RECTL f = ScreenRectOf(frame_);
    std::vector<uint32_t> pels;
    LONG right = f.xRight - 4 - 22 * fromRight;
    for (LONG y = f.yTop - 4 - 22; y < f.yTop - 4; ++y)
      for (LONG x = right - 22; x < right; ++x) pels.push_back(platform::pm::test::Picture().Pel(x, y));
    return pels;
  };
  const auto minimize = button(1), maximize = button(0);
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  const auto restore = button(0);
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
  Pump();
  EXPECT_EQ(button(1), restore);   // the minimize button gives the size back
  EXPECT_EQ(button(0), maximize);  // the other one maximizes
  EXPECT_NE(button(1), minimize);
  // the restore button restores
  RECTL f = ScreenRectOf(frame_);
  t::Click(1, f.xRight - 4 - 22 - 11, f.yTop - 4 - 11);
  Pump();
  EXPECT_EQ(ScreenRectOf(frame_).yTop - ScreenRectOf(frame_).yBottom, 350);
}

// A title too long for its bar ends in "..." after a whole character.
TEST_F(FrameTest, LongTitlesEndInAnEllipsisAtACharacterBoundary) {
  HPS hps = WinGetPS(HWND_DESKTOP);
  struct Case {
    std::string text;
    LONG room;
    std::string expected;  // "" for: a beginning of text and "..."
  };
  const std::string accented = "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84";
  const Case cases[] = {
      {"Short", 500, "Short"},
      {"Corvala Finances - Checking account register for the whole year", 120, ""},
      {accented, 40, ""},
      {"Wide", 1, "..."},
      // Padding of a fixed-width field is not text: what fits without it is not cut.
      {"Ann" + std::string(37, ' '), 120, "Ann"},
      {"Corvala Finances - Checking account register" + std::string(30, ' '), 120, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string fit = platform::gpi::FitWithEllipsis(hps, c.text, c.room);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, static_cast<LONG>(fit.size()), fit.c_str(), TXTBOX_COUNT, box);
    if (!c.expected.empty()) {
      EXPECT_EQ(fit, c.expected);
      continue;
    }
    EXPECT_LE(box[TXTBOX_CONCAT].x, c.room);
    ASSERT_GT(fit.size(), 3u);
    EXPECT_EQ(fit.substr(fit.size() - 3), "...");
    std::string kept = fit.substr(0, fit.size() - 3);
    EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(kept.size() % (c.text == accented ? 2 : 1), 0u);  // whole characters only
  }
  WinReleasePS(hps);

  // the frame draws it so: nothing is drawn in the last pels before the buttons
  WinSetWindowText(frame_, "Corvala Finances - Checking account register for the whole year");
  WinSetWindowPos(frame_, HWND_TOP, 50, 50, 260, 350, SWP_SIZE);
  Pump();
  RECTL f = ScreenRectOf(frame_);
  LONG titleRight = f.xRight - 4 - 2 * 22, y0 = f.yTop - 4 - 22;
  uint32_t background = platform::pm::test::Picture().Pel(titleRight - 1, f.yTop - 5);
  for (LONG y = y0; y < f.yTop - 4; ++y)
    for (LONG x = titleRight - 3; x < titleRight; ++x)
      EXPECT_EQ(platform::pm::test::Picture().Pel(x, y), background) << x << "," << y;
}

// The host window grows and shrinks: frames keep their distance from the desktop's top edge,
// and the picture is the one a full repaint gives.
TEST_F(FrameTest, HostResizeKeepsFramesUnderTheTopEdge) {
  const LONG fromTop = 480 - ScreenRectOf(frame_).yTop;
  for (LONG height : {600, 450}) {
    SCOPED_TRACE(height);
    platform::pm::test::ResizeDesktop(640, height);
    Pump();
    EXPECT_EQ(height - ScreenRectOf(frame_).yTop, fromTop);
    const platform::gpi::Surface after = platform::pm::test::Picture();
    WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(platform::pm::test::Picture() == after) << "a stale part of the old layout";
  }
  // a maximized frame restored later comes back as far from the top too
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  platform::pm::test::ResizeDesktop(640, 480);
  Pump();
  WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  Pump();
  EXPECT_EQ(480 - ScreenRectOf(frame_).yTop, fromTop);
}

}  // namespace
}  // namespace pmtest
