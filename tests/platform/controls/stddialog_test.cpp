// The standard file and font dialogs.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "ctlfixture.h"
#include "display.h"
#include "pmstddlg.h"

namespace ctltest {
namespace {

namespace display = platform::display;
namespace fs = std::filesystem;

// The program's hook: subclasses the directory list at WM_INITDLG, then hands everything on.
PFNWP g_savedDirProc = nullptr;
// The hook and the subclass procedure are plain functions with no context argument, so what they
// see is kept in globals. SetUp clears these before each test, because a count left by an earlier
// dialog would spoil the exact comparisons.
int g_hookInits = 0;
MPARAM g_hookInitParam = nullptr;
PVOID g_hookUserWord = nullptr;
int g_dirMessages = 0;

// Counts a message and passes it to the procedure the list had before. It relies on
// g_savedDirProc, which Hook fills from the result of WinSubclassWindow; without the forwarding
// the list box would lose its own behaviour.
MRESULT DirSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ++g_dirMessages;
  return g_savedDirProc(hwnd, msg, mp1, mp2);
}

// Subclasses before calling WinDefFileDlgProc, so messages the default procedure sends to the
// directory list while handling WM_INITDLG are counted too. The other messages go straight
// through, and the default procedure's result is returned unchanged.
MRESULT Hook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    ++g_hookInits;
    g_hookInitParam = mp2;
    // Read before the default procedure has seen WM_INITDLG: the user word has to hold the
    // caller's record by then, as the first test checks.
    g_hookUserWord = WinQueryWindowPtr(hwnd, QWP_USER);
    g_savedDirProc = WinSubclassWindow(WinWindowFromID(hwnd, DID_DIRECTORY_LB), DirSubclass);
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

class StdDialogTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    g_savedDirProc = nullptr;
    g_hookInits = 0;
    g_hookInitParam = nullptr;
    g_hookUserWord = nullptr;
    g_dirMessages = 0;
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ctl_filedlg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ + "/sub");
    // Two names match *.qif in different case, one does not match, and one lies a level down to be
    // found after entering "sub". That directory has to exist first, since ofstream creates no
    // directories.
    for (const char* f : {"a.qif", "b.QIF", "c.txt", "sub/d.qif"}) std::ofstream(dir_ + "/" + f) << "x";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so the base class is
    // still torn down.
    fs::remove_all(dir_, ec);
    CtlTest::TearDown();
  }
  // Builds a request with the hook installed; a test that wants none clears pfnDlgProc afterwards.
  // Zeroing first gives lReturn, ulFQFCount and papszFQFilename known starting values, so the
  // checks for 0 and null after a refusal or a cancel mean something.
  FILEDLG Record(ULONG fl, const std::string& initial) {
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = fl;
    fd.pszTitle = const_cast<PSZ>("Open File");
    fd.pfnDlgProc = Hook;
    std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", initial.c_str());
    return fd;
  }
  // Reads a list box through its messages, count first and then each text by index. The second
  // half of the parameter is the buffer size, so a text longer than the buffer cannot run past it.
  std::vector<std::string> Items(HWND list) {
    std::vector<std::string> out;
    LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < n; ++i) {
      char buf[256];
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
      out.push_back(buf);
    }
    return out;
  }
  std::string dir_;
};

constexpr ULONG kOpenMulti =
    FDS_CENTER | FDS_HELPBUTTON | FDS_INCLUDE_EAS | FDS_OPEN_DIALOG | FDS_MULTIPLESEL;

TEST_F(StdDialogTest, ScriptedFileDialogStillRunsTheHookAndReturnsEveryFile) {
  // The script supplies the answer in advance, so nobody has to operate the dialog; the hook must
  // run all the same, since a program may prepare its controls there.
  platform::pm::test::ScriptFileDialog({DID_OK, {"/data/one.qif", "/data/two.qif"}});
  FILEDLG fd = Record(kOpenMulti, "*.QIF");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, owner_, &fd), NULLHANDLE);
  EXPECT_EQ(g_hookInits, 1);
  // Both routes to the record, the WM_INITDLG parameter and the window's user word, must give the
  // caller's own FILEDLG and not a copy.
  EXPECT_EQ(g_hookInitParam, &fd);
  EXPECT_EQ(g_hookUserWord, &fd);
  EXPECT_NE(g_savedDirProc, nullptr);
  EXPECT_EQ(fd.lReturn, DID_OK);
  ASSERT_EQ(fd.ulFQFCount, 2u);
  ASSERT_NE(fd.papszFQFilename, nullptr);
  // papszFQFilename points to an array of name pointers, so it is dereferenced before indexing.
  // The list belongs to the caller until WinFreeFileDlgList.
  EXPECT_STREQ((*fd.papszFQFilename)[0], "/data/one.qif");
  EXPECT_STREQ((*fd.papszFQFilename)[1], "/data/two.qif");
  EXPECT_STREQ(fd.szFullFile, "/data/one.qif");
  EXPECT_TRUE(WinFreeFileDlgList(fd.papszFQFilename));
  auto rec = platform::pm::test::FileDialogs();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].title, "Open File");
  // The recorded request still says "*.QIF" although szFullFile now holds the first answer, so it
  // was taken before the answer was written back.
  EXPECT_EQ(rec[0].initialFile, "*.QIF");
  EXPECT_EQ(rec[0].fl, kOpenMulti);
  EXPECT_EQ(rec[0].owner, owner_);
  EXPECT_TRUE(rec[0].hasHook);

  // a record of the old 32-bit size is refused instead of written past its end
  FILEDLG small = Record(kOpenMulti, "*.QIF");
  small.cbSize = 328;
  testing::internal::CaptureStderr();
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner_, &small), NULLHANDLE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FILEDLG"), std::string::npos);
  EXPECT_EQ(small.lReturn, 0);

  platform::pm::test::ScriptFileDialog({DID_CANCEL, {}});
  FILEDLG cancel = Record(kOpenMulti, "*.CSV");
  WinFileDlg(HWND_DESKTOP, owner_, &cancel);
  EXPECT_EQ(cancel.lReturn, DID_CANCEL);
  EXPECT_EQ(cancel.ulFQFCount, 0u);
  EXPECT_EQ(cancel.papszFQFilename, nullptr);
}

TEST_F(StdDialogTest, ChoosingSeveralMatchingFilesInTheDialog) {
  std::vector<std::string> listed, dirs;
  // The steps are set up before WinFileDlg because that call returns only once the dialog has been
  // dismissed. What they read is stored in captured locals and checked after the call.
  Script({
      [&] {
        HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        HWND files = WinWindowFromID(dlg, DID_FILES_LB);
        listed = Items(files);
        dirs = Items(WinWindowFromID(dlg, DID_DIRECTORY_LB));
        // Selecting the second item must leave the first selected, which needs FDS_MULTIPLESEL;
        // Enter then accepts both.
        WinSendMsg(files, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSendMsg(files, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        platform::pm::test::Press(display::kKeyEnter);
      },
  });
  FILEDLG fd = Record(kOpenMulti, dir_ + "/*.QIF");
  WinFileDlg(HWND_DESKTOP, owner_, &fd);
  EXPECT_EQ(listed, (std::vector<std::string>{"a.qif", "b.QIF"}));  // the pattern ignores case
  // ".." comes first, which makes "sub" item 1; the next test selects it by that index.
  EXPECT_EQ(dirs, (std::vector<std::string>{"..", "sub"}));
  EXPECT_GT(g_dirMessages, 0);  // the subclassed list saw its messages
  ASSERT_EQ(fd.lReturn, DID_OK);
  ASSERT_EQ(fd.ulFQFCount, 2u);
  // The dialog answers with resolved paths, so the expectation is resolved too and holds even
  // where the temporary directory is reached through a symbolic link.
  std::string canon = fs::weakly_canonical(dir_).string();
  EXPECT_EQ(std::string((*fd.papszFQFilename)[0]), canon + "/a.qif");
  EXPECT_EQ(std::string((*fd.papszFQFilename)[1]), canon + "/b.QIF");
  WinFreeFileDlgList(fd.papszFQFilename);
}

TEST_F(StdDialogTest, EnteringADirectoryAndCancelling) {
  std::vector<std::string> inSub;
  Script({
      [&] {
        HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        HWND dirs = WinWindowFromID(dlg, DID_DIRECTORY_LB);
        // The focus decides what Enter acts on: with the directory list focused it enters "sub"
        // and leaves the dialog open, so the second step still finds it active.
        WinSetFocus(HWND_DESKTOP, dirs);
        WinSendMsg(dirs, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // "sub"
        platform::pm::test::Press(display::kKeyEnter);
      },
      [&] {
        HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        inSub = Items(WinWindowFromID(dlg, DID_FILES_LB));
        WinSendDlgItemMsg(dlg, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(dlg, DID_OK, BM_CLICK, nullptr, nullptr);
      },
  });
  FILEDLG fd = Record(FDS_OPEN_DIALOG, dir_ + "/*.qif");
  // Without a hook the dialog has to work on its default procedure alone.
  fd.pfnDlgProc = nullptr;
  WinFileDlg(HWND_DESKTOP, owner_, &fd);
  EXPECT_EQ(inSub, std::vector<std::string>{"d.qif"});
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(fd.ulFQFCount, 1u);
  EXPECT_EQ(fd.papszFQFilename, nullptr);  // only multiple selection hands out a list
  EXPECT_EQ(std::string(fd.szFullFile), fs::weakly_canonical(dir_).string() + "/sub/d.qif");

  Script({[] { platform::pm::test::Press(display::kKeyEscape); }});
  FILEDLG cancel = Record(kOpenMulti, dir_ + "/*.qif");
  WinFileDlg(HWND_DESKTOP, owner_, &cancel);
  EXPECT_EQ(cancel.lReturn, DID_CANCEL);
  EXPECT_EQ(cancel.ulFQFCount, 0u);
}

// The caller's buffer must hold at least 32 bytes, as usFamilyBufLen promises. Size 10 and code
// page 437 are inputs the tests look for later; the rest of fAttrs starts at zero, so a face name
// or record length found there was filled in by the dialog.
FONTDLG FontRecord(char* family) {
  FONTDLG fd;
  std::memset(&fd, 0, sizeof fd);
  fd.cbSize = sizeof fd;
  fd.fl = FNTS_CENTER | FNTS_HELPBUTTON;
  fd.pszFamilyname = family;
  fd.usFamilyBufLen = 32;
  fd.fxPointSize = MAKEFIXED(10, 0);
  fd.clrFore = 0xFF0000;
  fd.clrBack = 0xFFFFFF;
  fd.fAttrs.usCodePage = 437;
  return fd;
}

TEST_F(StdDialogTest, FontDialogAnswersFamilySizeAttributesAndMetrics) {
  char family[32] = "";
  platform::pm::test::ScriptFontDialog({DID_OK, "Courier", 12, FATTR_SEL_BOLD});
  FONTDLG fd = FontRecord(family);
  EXPECT_NE(WinFontDlg(HWND_DESKTOP, owner_, &fd), NULLHANDLE);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_STREQ(family, "Courier");
  EXPECT_EQ(fd.fxPointSize, MAKEFIXED(12, 0));
  EXPECT_STREQ(fd.fAttrs.szFacename, "Courier");
  EXPECT_EQ(fd.fAttrs.usRecordLength, sizeof(FATTRS));
  EXPECT_EQ(fd.fAttrs.fsSelection, FATTR_SEL_BOLD);
  EXPECT_EQ(fd.fAttrs.usCodePage, 437);
  // 12 * 96 / 72 = 16; the bounds accept 11 to 17, leaving room for differences between fonts.
  EXPECT_GT(fd.lEmHeight, 10);  // 12 points at 96 pels per inch: 16 pels
  EXPECT_LE(fd.lEmHeight, 17);
  EXPECT_GT(fd.lXHeight, 0);
  EXPECT_LT(fd.lXHeight, fd.lEmHeight);
  EXPECT_GT(fd.fAttrs.lMaxBaselineExt, 0);
  auto rec = platform::pm::test::FontDialogs();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].clrFore, 0xFF0000);
  EXPECT_EQ(rec[0].owner, owner_);
  // The record keeps the size asked for, 10, while fd already holds the answer, 12.
  EXPECT_EQ(rec[0].pointSize, MAKEFIXED(10, 0));
}

TEST_F(StdDialogTest, FontDialogShownAndConfirmed) {
  char family[32] = "";
  std::string shownFamily;
  Script({
      [&] {
        HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        char buf[64];
        WinQueryDlgItemText(dlg, DID_NAME, sizeof buf, buf);
        // The family passed in is empty, so the dialog picks one. Which one is not fixed here; the
        // test only requires that the name shown is the name returned.
        shownFamily = buf;
        // Item 2 of the style list is expected to come back as FATTR_SEL_ITALIC, so this index
        // depends on the order of the styles.
        WinSendDlgItemMsg(dlg, DID_STYLE, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        WinSetDlgItemText(dlg, DID_SIZE, "14");
        platform::pm::test::Press(display::kKeyEnter);
      },
  });
  FONTDLG fd = FontRecord(family);
  WinFontDlg(HWND_DESKTOP, owner_, &fd);
  EXPECT_FALSE(shownFamily.empty());
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(family), shownFamily);
  EXPECT_EQ(fd.fxPointSize, MAKEFIXED(14, 0));
  EXPECT_EQ(fd.fAttrs.fsSelection, FATTR_SEL_ITALIC);

  Script({[] { platform::pm::test::Press(display::kKeyEscape); }});
  // A cancelled dialog must leave the caller's family buffer as it was.
  char kept[32] = "Helv";
  FONTDLG cancel = FontRecord(kept);
  WinFontDlg(HWND_DESKTOP, owner_, &cancel);
  EXPECT_EQ(cancel.lReturn, DID_CANCEL);
  EXPECT_STREQ(kept, "Helv");
}

}  // namespace
}  // namespace ctltest
