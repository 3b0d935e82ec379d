#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <strings.h>
#include <unistd.h>

#include "batchimport.h"
#include "clientwindow.h"
#include "globals.h"
#include "imageviewer.h"
#include "importui.h"
#include "pmdlg.h"
#include "pmsignals.h"
#include "prfprofile.h"
#include "resources.h"
#include "splash.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

constexpr ULONG kMainFrameFlags = 0xC43F;  // title bar, system menu, menu, sizing border,
                                           // min/max, shell position, icon, accelerators

// The rest of arg after a prefix that matches without regard to case, or null.
const char* AfterPrefix(const char* arg, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return strncasecmp(arg, prefix, n) == 0 ? arg + n : nullptr;
}

void CopyOption(CHAR* dest, size_t size, const char* value) {
  std::strncpy(dest, value, size - 1);
  dest[size - 1] = '\0';
}

int MessageLoop() {
  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  return 0;
}

// The splash: its own frame and message loop, then destroyed. Answers whether a loop ran.
bool ShowSplash(LONG ulLogoTime) {
  if (!WinRegisterClass(hab, SPLASH_CLASS, SplashWindowProc, CS_SIZEREDRAW, 0)) {
    DisplayMessage(hab, 1);
    return false;
  }
  if (ulLogoTime == 0) return false;
  ULONG flCreate = 0;
  hwndSplashFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, SPLASH_CLASS, "", 0,
                                       0, 0, &hwndSplashClient);
  if (hwndSplashFrame == NULLHANDLE) {
    DisplayMessage(hab, 2);
    return false;
  }
  WinPostMsg(hwndSplashClient, WM_SPLASH_START, MPFROMLONG(ulLogoTime), MPVOID);
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  WinSetWindowPos(hwndSplashFrame, HWND_TOP, cx / 4, cy / 4, 2 * (cx / 4), 2 * (cy / 4),
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  MessageLoop();
  WinDestroyWindow(hwndSplashFrame);
  hwndSplashFrame = NULLHANDLE;
  hwndSplashClient = NULLHANDLE;
  return true;
}

// Whether a file of the batch list failed: the status of a program that then ends on a failure.
bool bBatchFailed = false;

int Shutdown(int exitCode) {
  DBDisconnect();
  RemoveImageFolder();
  if (hwndFrame != NULLHANDLE) WinDestroyWindow(hwndFrame);
  hwndFrame = NULLHANDLE;
  hwndClient = NULLHANDLE;
  if (hmq != NULLHANDLE) WinDestroyMsgQueue(hmq);
  hmq = NULLHANDLE;
  if (hab != NULLHANDLE) WinTerminate(hab);
  hab = NULLHANDLE;
  return exitCode;
}

}  // namespace

BOOL ScanOptions(int argc, char** argv, CHAR szHost[OPTION_TEXT_SIZE],
                 CHAR szImport[IMPORT_PATH_SIZE]) {
  szHost[0] = '\0';
  szImport[0] = '\0';
  BOOL fImportFits = TRUE;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    const char* value = nullptr;
    if ((value = AfterPrefix(arg, "/HOST=")) || (value = AfterPrefix(arg, "-HOST=")))
      CopyOption(szHost, OPTION_TEXT_SIZE, value);
    if ((value = AfterPrefix(arg, "/IMPORT=")) || (value = AfterPrefix(arg, "-IMPORT="))) {
      fImportFits = std::strlen(value) < IMPORT_PATH_SIZE;
      CopyOption(szImport, IMPORT_PATH_SIZE, fImportFits ? value : "");
    }
  }
  return fImportFits;
}

LONG ReadLogoTime(CHAR szLogoTime[10]) {
  std::memset(szLogoTime, 0, 10);
  ULONG size = 0;
  if (PrfQueryProfileSize(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", &size) && size > 0) {
    ULONG cb = size < 10 ? size : 10;
    if (!PrfQueryProfileData(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", szLogoTime, &cb))
      szLogoTime[0] = '\0';
  }
  szLogoTime[9] = '\0';
  return LONG(std::atol(szLogoTime));
}

ULONG InitTitle(HAB habAnchor, HWND hwnd, PSZ szTitle) {
  WinLoadString(habAnchor, 0, 0, 60, szTitle);
  WinSetWindowText(hwnd, szTitle);
  SWCNTRL entry{};
  entry.hwnd = hwnd;
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  entry.bProgType = PROG_PM;
  std::strncpy(entry.szSwtitle, szTitle, MAXNAMEL);
  entry.szSwtitle[MAXNAMEL] = '\0';
  return ULONG(WinAddSwitchEntry(&entry));
}

ULONG DisplayMessage(HAB habAnchor, ULONG ulStringNum) {
  CHAR szText[128] = "";
  WinLoadString(habAnchor, 0, ulStringNum, sizeof szText, szText);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szText, szAppName, 256,
                       MB_OK | MB_ERROR | MB_SYSTEMMODAL);
}

namespace {

// Opens the store; when it cannot be opened, the reason is put in szErrorMsg and also goes
// where a batch run or a script reads it (the box follows once the window is up).
void ConnectStore(CHAR* szHost, CHAR (&szErrorMsg)[256]) {
  DBStart();
  lDBConnected = DBConnectFinance(szHost, szErrorMsg);
  szErrorMsg[sizeof szErrorMsg - 1] = '\0';
  if (lDBConnected != 0) {
    if (szErrorMsg[0] == '\0')
      std::snprintf(szErrorMsg, sizeof szErrorMsg, "The database cannot be opened (%s).",
                    StoreCodeText(lDBConnected).c_str());
    std::fprintf(stderr, "Database Error: %s\n", szErrorMsg);
  }
}

// Runs the batch list, counting its failures. A store that takes no more work after the list
// (the program was interrupted during it, or a store without a server closed itself) answers
// false: the program ends before the window opens; the store closes and, interrupted, ends it
// by the interrupt's signal.
bool RunBatchList(const CHAR* szImport, ULONG* pulFailures) {
  *pulFailures = RunBatchImport(szImport);
  const LONG lStore = DBCommit();
  // A store without a server that closed itself during the batch (the flat-file store after a
  // write it could not finish) opens no window that could only fail: the batch named why.
  if (lStore == 0 && StoreClosedItself()) {
    std::fprintf(stderr, "The store closed during the batch import; the program ends.\n");
    return false;
  }
  if (lStore == 0) return true;
  std::fprintf(stderr, "The store stopped during the batch import (%s); the program ends.\n",
               StoreCodeText(lStore).c_str());
  return false;
}

// The main frame and its client, titled; false (with the message shown) when it cannot be made.
bool CreateMainWindow() {
  if (!WinRegisterClass(hab, MAIN_CLASS, ClientWindowProc, CS_SIZEREDRAW, 0)) {
    DisplayMessage(hab, 1);
    return false;
  }
  ULONG flCreate = kMainFrameFlags;
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, MAIN_CLASS, "", 0, 0,
                                 ID_MAINWINDOW, &hwndClient);
  if (hwndFrame == NULLHANDLE) {
    DisplayMessage(hab, 2);
    return false;
  }
  InitTitle(hab, hwndFrame, szAppName);
  return true;
}

}  // namespace

int RunProgram(int argc, char** argv, void (*onMainWindow)(HWND hwndClient)) {
  // SIGTERM and SIGHUP end the program as closing its window does: the store is closed and
  // the work of every completed action kept, also while a box or dialog is open.
  platform::pm::EndOnTerminationSignals();
  RegisterProgramResources();
  szAppName[0] = '\0';

  CHAR szLogoTime[10];
  const LONG ulLogoTime = ReadLogoTime(szLogoTime);

  CHAR szHost[OPTION_TEXT_SIZE];
  CHAR szImport[IMPORT_PATH_SIZE];
  if (!ScanOptions(argc, argv, szHost, szImport)) {
    std::fprintf(stderr, "The batch list's path is longer than %d characters.\n",
                 IMPORT_PATH_SIZE - 1);
    return 1;
  }

  // Nothing is opened, and no batch runs, when no window can be shown afterwards.
  CHAR szWhy[256] = "";
  if (!platform::pm::DisplayAvailable(szWhy, sizeof szWhy)) {
    std::fprintf(stderr, "%s\n", szWhy);
    return 1;
  }

  CHAR szErrorMsg[256] = "";
  ConnectStore(szHost, szErrorMsg);

  ULONG ulBatchFailures = 0;
  if (szImport[0] != '\0' && lDBConnected == 0) {
    const bool bGoOn = RunBatchList(szImport, &ulBatchFailures);
    bBatchFailed = !bGoOn || ulBatchFailures != 0;
    if (!bGoOn) return Shutdown(2);
  }

  // Asked to end before the window system started: nothing is opened any more.
  if (platform::pm::EndRequested()) return Shutdown(ulBatchFailures != 0 ? 2 : 0);

  // Without the window system the program ends; a batch that failed still says so in its
  // status.
  const int failedStart = bBatchFailed ? 2 : 1;
  hab = WinInitialize(0);
  if (hab == NULLHANDLE) return Shutdown(failedStart);
  hmq = WinCreateMsgQueue(hab, 0);
  if (hmq == NULLHANDLE) return Shutdown(failedStart);
  // The views build their scroll bars, lists and entry fields from the control classes.
  RegisterControlClasses(hab);

  const bool loopRan = ShowSplash(ulLogoTime);

  if (!CreateMainWindow()) return Shutdown(bBatchFailed ? 2 : loopRan ? 0 : 1);

  if (lDBConnected != 0) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szErrorMsg, "Database Error", 0, MB_CANCEL);
    WinPostMsg(hwndFrame, WM_QUIT, MPVOID, MPVOID);
  } else if (onMainWindow != nullptr) {
    onMainWindow(hwndClient);
  }

  MessageLoop();
  return Shutdown(lDBConnected != 0 ? 1 : ulBatchFailures != 0 ? 2 : 0);
}

namespace {

int FailureStatus() { return bBatchFailed ? 2 : kExitFailure; }

// Writes text on standard error without allocating (memory may be what ran out).
void SayOnStandardError(const char* text) {
  const size_t n = std::strlen(text);
  if (::write(STDERR_FILENO, text, n) < 0) return;
}

// "The program ends: <what>. What was stored before stays." on standard error.
void SayEnding(const char* what) {
  SayOnStandardError("The program ends: ");
  SayOnStandardError(what);
  SayOnStandardError(". What was stored before stays.\n");
}

// An exception that would end the program in std::terminate (thrown where nothing may
// throw): said in words, and the program ends with a status instead of an abort. The store
// keeps what was committed: its log is replayed when it is opened next.
[[noreturn]] void EndInWords() {
  const char* what = "an unexpected failure";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      what = "not enough memory";
    } catch (...) {
    }
  }
  SayEnding(what);
  std::_Exit(FailureStatus());
}

int EndAfter(const char* what) {
  SayEnding(what);
  // The unit the failure cut short is rolled back where the store can, and the store is not
  // disconnected: a disconnect commits the open unit in some stores. The next start treats the
  // store as one a killed program left, undoing what no commit kept and keeping every commit.
  try {
    DBRollback();
  } catch (...) {
  }
  try {
    RemoveImageFolder();
  } catch (...) {
  }
  return FailureStatus();
}

}  // namespace

int RunProgramGuarded(int argc, char** argv) {
  std::set_terminate(EndInWords);
  try {
    return RunProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    return EndAfter("not enough memory");
  } catch (const std::exception& e) {
    return EndAfter(e.what());
  } catch (...) {
    return EndAfter("an unexpected failure");
  }
}

}  // namespace finance
