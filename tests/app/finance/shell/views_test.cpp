// The table of views: the program runs over every store, and switching views leaves the old
// view before the new one is entered.
#include <gtest/gtest.h>

#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "programfixture.h"
#include "teststore.h"
#include "view.h"

namespace finance {

namespace {

class ViewSeam : public ProgramTest {};

TEST_F(ViewSeam, ProgramConnectsToItsStoreAndEndsWithF3) {
  SetLogoTime(nullptr);
  LONG connected = -1;
  const int rc = Run({}, [&] {
    if (!MainWindowReady() || connected == 0) return false;
    connected = lDBConnected;
    PressF3();
    return true;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(connected, 0) << "store " << TestStoreName();
}

TEST_F(ViewSeam, ShowViewLeavesTheOldViewFirst) {
  SetLogoTime(nullptr);
  bool done = false;
  Run({}, [&] {
    if (!MainWindowReady() || done) return false;
    done = true;
    MAINWINDOWDATA* p = MainWindowData;
    PVOID form = nullptr;
    EXPECT_EQ(DosAllocMem(&form, sizeof(AccountFormState), fALLOC), 0u);
    p->pAccountForm = static_cast<AccountFormState*>(form);
    p->usScreen = SCREEN_EDITACCOUNT;
    // Leaving the account form frees it (and would show the accounts list); the view asked
    // for is the one shown afterwards.
    ShowView(hwndClient, p, SCREEN_NONE);
    EXPECT_EQ(p->pAccountForm, nullptr);
    EXPECT_EQ(p->usScreen, SCREEN_NONE);
    EXPECT_STREQ(CurrentView(p).pszName, "SCREEN_NONE");
    EXPECT_STREQ(ViewOf(999).pszName, "SCREEN_NONE") << "a number outside the table";
    PressF3();
    return true;
  });
  EXPECT_TRUE(done);
}

}  // namespace

}  // namespace finance
