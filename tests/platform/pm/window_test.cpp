// Windows as records: handles, the tree, window words, text, ids, subclassing, enable
// state, the string table and system values.
#include <cstring>

#include "pmatom.h"
#include "pmfixture.h"

namespace pmtest {
namespace {

using WindowTest = PmTest;

MRESULT SubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The procedure that WinSubclassWindow replaced. SubclassProc forwards every message through it,
// so it must be set before the window gets its next one.
PFNWP g_old = nullptr;
int g_subclassed = 0;

MRESULT SubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 9) ++g_subclassed;
  return g_old(hwnd, msg, mp1, mp2);  // everything goes on to the saved procedure
}

TEST_F(WindowTest, WindowWordsHoldValuesAndPointersAndRefuseOutOfRange) {
  HWND w = TopWindow(0, 0, 10, 10);
  EXPECT_TRUE(WinSetWindowULong(w, QWL_USER, 104));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_USER), 104u);
  int target = 0;
  EXPECT_TRUE(WinSetWindowPtr(w, QWP_USER, &target));
  EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), &target);
  // A ULONG takes four bytes: offset 12 ends exactly at 16, while 14 would end at 18.
  EXPECT_TRUE(WinSetWindowULong(w, 12, 7));   // the class reserved 16 bytes
  EXPECT_FALSE(WinSetWindowULong(w, 14, 7));  // would end past them
  EXPECT_FALSE(WinSetWindowULong(w, 1000, 7));
  EXPECT_EQ(WinQueryWindowULong(w, 1000), 0u);
  // The id is itself a window word, so writing it changes what WinWindowFromID finds. TopWindow
  // created the window with id 1.
  EXPECT_TRUE(WinSetWindowUShort(w, QWS_ID, 264));
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 264);
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 264), w);
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 265), NULLHANDLE);
  EXPECT_TRUE(WinQueryWindowULong(w, QWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowTest, TextIsCutToTheBufferAndAlwaysTerminated) {
  HWND w = TopWindow(0, 0, 10, 10);
  WinSetWindowText(w, "Corvala Finances");
  char small[8];
  // Filled with 'x' so that a terminator can only come from the call. Eight bytes hold seven
  // characters and the zero, while the length query still reports all 16.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 7);
  EXPECT_STREQ(small, "Corvala");
  EXPECT_EQ(WinQueryWindowTextLength(w), 16);
  char none[4] = "abc";
  // A bad handle must also empty the buffer, or the caller would go on to use the old "abc".
  EXPECT_EQ(WinQueryWindowText(0x12345678, sizeof none, none), 0);  // no such window
  EXPECT_STREQ(none, "");
}

// The message passes through SubclassProc, which counts it, and then RecorderProc, which logs it,
// so both must show it once.
TEST_F(WindowTest, SubclassingSeesMessagesFirstAndPassesThemOn) {
  HWND w = TopWindow(0, 0, 10, 10);
  g_subclassed = 0;
  g_old = WinSubclassWindow(w, SubclassProc);
  ASSERT_EQ(g_old, &RecorderProc);
  Log().clear();
  WinSendMsg(w, WM_USER + 9, nullptr, nullptr);
  EXPECT_EQ(g_subclassed, 1);
  EXPECT_EQ(Messages({WM_USER + 9}, w).size(), 1u);
  // Putting the old procedure back returns the one it replaces, which shows that SubclassProc was
  // the one installed.
  EXPECT_EQ(WinSubclassWindow(w, g_old), &SubclassProc);
}

TEST_F(WindowTest, TreeQueriesAndStaleHandles) {
  HWND parent = TopWindow(0, 0, 100, 100);
  HWND a = WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, parent, HWND_TOP, 1,
                           nullptr, nullptr);
  HWND b = WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, parent, HWND_TOP, 2,
                           nullptr, nullptr);
  EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
  EXPECT_EQ(WinQueryWindow(a, QW_OWNER), parent);
  // Both children were created with HWND_TOP, so b lies above a and QW_NEXT leads downwards from b
  // to a.
  EXPECT_EQ(WinQueryWindow(parent, QW_TOP), b);  // the newest is on top
  EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
  EXPECT_TRUE(WinIsChild(a, parent));
  EXPECT_FALSE(WinIsChild(parent, a));
  EXPECT_FALSE(WinSetParent(parent, a, FALSE));  // no cycles
  EXPECT_FALSE(WinSetOwner(parent, a));           // a is owned by parent already
  // Allowed, because the owners above a lead to parent and never back to b.
  EXPECT_TRUE(WinSetOwner(b, a));
  EXPECT_EQ(WinCreateWindow(parent, "NoSuchClass", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 3,
                            nullptr, nullptr),
            NULLHANDLE);
  // Destroying the parent takes both children with it. Calls on any of the three old handles must
  // then fail quietly with FALSE or NULLHANDLE.
  WinDestroyWindow(parent);
  for (HWND h : {parent, a, b}) {
    EXPECT_FALSE(WinIsWindow(hab_, h));
    EXPECT_FALSE(WinSetWindowText(h, "x"));
    EXPECT_FALSE(WinShowWindow(h, TRUE));
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), NULLHANDLE);
  }
  EXPECT_FALSE(WinDestroyWindow(parent));
}

// Each window goes in beneath the earlier ones, so the walk from the top gives ids 1, 2, 3. With
// HWND_TOP it would give them reversed.
TEST_F(WindowTest, WindowsCreatedAtTheBottomKeepTheirCreationOrder) {
  HWND parent = TopWindow(0, 0, 100, 100);
  std::vector<HWND> made;
  for (ULONG id = 1; id <= 3; ++id)
    made.push_back(WinCreateWindow(parent, "Recorder", "", WS_VISIBLE | WS_TABSTOP, 0, 0, 5, 5,
                                   parent, HWND_BOTTOM, id, nullptr, nullptr));
  std::vector<HWND> walked;
  for (HWND h = WinQueryWindow(parent, QW_TOP); h != NULLHANDLE; h = WinQueryWindow(h, QW_NEXT))
    walked.push_back(h);
  EXPECT_EQ(walked, made);
  EXPECT_TRUE(WinQueryWindowULong(made[0], QWL_STYLE) & WS_TABSTOP);
}

TEST_F(WindowTest, CreationRefusedByTheProcedureLeavesNoWindow) {
  // A hook that returns true answers the message with *r; false lets the recorder handle it as
  // usual. TRUE as the answer to WM_CREATE refuses the window.
  SetHook([](HWND, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
    if (msg != WM_CREATE) return false;
    *r = MRFROMLONG(TRUE);
    return true;
  });
  EXPECT_EQ(TopWindow(0, 0, 10, 10), NULLHANDLE);
  // The desktop has no other window in this test, so an empty top proves that the refused one was
  // taken out of the tree.
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), NULLHANDLE);
}

// The log is not cleared first: this is the test's first window, so its messages are entries 0 and
// 1. The creation pointer arrives unchanged in mp1, and WM_SIZE carries the width in the low half
// of mp2 and the height in the high half.
TEST_F(WindowTest, CreateSendsCreateThenSizeWithTheCreationData) {
  int data = 5;
  HWND w = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 30, 20, NULLHANDLE, HWND_TOP, 1,
                           &data, nullptr);
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[0].msg, static_cast<ULONG>(WM_CREATE));
  EXPECT_EQ(Log()[0].mp1, &data);
  EXPECT_EQ(Log()[1].msg, static_cast<ULONG>(WM_SIZE));
  EXPECT_EQ(SHORT1FROMMP(Log()[1].mp2), 30);
  EXPECT_EQ(SHORT2FROMMP(Log()[1].mp2), 20);
  EXPECT_FALSE(WinIsWindowVisible(w));
}

TEST_F(WindowTest, StringTableSystemValuesAndAlarms) {
  platform::pm::RegisterStringTable(
      {{0, "Corvala Finances"}, {1, "Window class could not be registered."}});
  char buf[61];
  EXPECT_EQ(WinLoadString(hab_, NULLHANDLE, 0, sizeof buf, buf), 16);
  EXPECT_STREQ(buf, "Corvala Finances");
  char small[8];
  // Seven characters and the terminator fit, so the cut falls just after the space.
  EXPECT_EQ(WinLoadString(hab_, NULLHANDLE, 1, sizeof small, small), 7);
  EXPECT_STREQ(small, "Window ");
  // An unknown id gives length 0 and clears the text left from the first load.
  EXPECT_EQ(WinLoadString(hab_, NULLHANDLE, 77, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "");
  // The screen size is the one PmTest::SetUp opened the desktop with.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 640);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 480);
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), 0);
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL), 0);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  WinAlarm(HWND_DESKTOP, WA_NOTE);
  EXPECT_EQ(platform::pm::test::Alarms(), (std::vector<ULONG>{WA_ERROR, WA_NOTE}));
}

BOOL RegisterLateClass(HAB hab) { return WinRegisterClass(hab, "LateClass", RecorderProc, 0, 0); }

// The first creation works because the registrar runs as soon as it is added, the system being
// started already. The second shows that WinInitialize runs it again after a full stop.
TEST_F(WindowTest, ClassRegistrarsRunAtOnceAndAtEveryStart) {
  platform::pm::AddClassRegistrar(RegisterLateClass);
  EXPECT_NE(WinCreateWindow(HWND_DESKTOP, "LateClass", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1,
                            nullptr, nullptr),
            NULLHANDLE);
  WinTerminate(hab_);
  // Stored in the fixture's members so that TearDown closes the new session and not the ended one.
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  EXPECT_NE(WinCreateWindow(HWND_DESKTOP, "LateClass", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1,
                            nullptr, nullptr),
            NULLHANDLE);
}

TEST_F(WindowTest, EnableStateIsReportedAndTold) {
  HWND w = TopWindow(0, 0, 10, 10);
  Log().clear();
  EXPECT_TRUE(WinEnableWindow(w, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(w));
  // Nothing is pumped in between, so WM_ENABLE must have been sent directly and not posted.
  EXPECT_EQ(Messages({WM_ENABLE}, w).size(), 1u);
  EXPECT_TRUE(WinEnableWindow(w, TRUE));
  EXPECT_TRUE(WinIsWindowEnabled(w));
}

}  // namespace
}  // namespace pmtest

namespace pmtest {
namespace {

// Needs no desktop, hence a plain TEST. Names match without regard to case and keep their first
// spelling. Adding one again returns the same atom and counts a second use, so it takes two
// deletes to remove it.
TEST(AtomTable, LongNamesComeBackWhole) {
  HATOMTBL table = WinQuerySystemAtomTable();
  const char* name = "A Face Name Longer Than Thirty-Two Characters Bold";
  ATOM a = WinAddAtom(table, name);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(WinAddAtom(table, "a face name longer than thirty-two characters bold"), a);
  EXPECT_EQ(WinQueryAtomLength(table, a), std::strlen(name));
  // The reported length leaves out the terminator, hence the extra byte.
  std::vector<char> buf(WinQueryAtomLength(table, a) + 1);
  EXPECT_EQ(WinQueryAtomName(table, a, buf.data(), static_cast<ULONG>(buf.size())),
            std::strlen(name));
  EXPECT_STREQ(buf.data(), name);
  char small[5];
  EXPECT_EQ(WinQueryAtomName(table, a, small, sizeof small), 4u);
  EXPECT_STREQ(small, "A Fa");
  // WinDeleteAtom returns 0 for success both times, so only WinFindAtom tells whether the name is
  // still there.
  EXPECT_EQ(WinDeleteAtom(table, a), 0u);  // added twice: still there
  EXPECT_EQ(WinFindAtom(table, name), a);
  EXPECT_EQ(WinDeleteAtom(table, a), 0u);
  EXPECT_EQ(WinFindAtom(table, name), 0u);
  EXPECT_EQ(WinQueryAtomLength(table, a), 0u);
  EXPECT_EQ(WinAddAtom(table, ""), 0u);
}

}  // namespace
}  // namespace pmtest
