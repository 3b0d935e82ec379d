// SIGTERM before the window system starts, over the flat files: the batch list is left unread
// and no window opens. The signals to a running program, over each store, are in
// endsignals_stores_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "actionsteps.h"
#include "pmsignals.h"
#include "pmtest.h"
#include "programfixture.h"
#include "store.h"

namespace finance {

namespace {

using namespace actions;

// A signal before the window system starts (here: before the program even runs) leaves the
// batch list unread and opens no window; the exit status says the list was not imported.
using SignalBeforeTheWindow = ProgramTest;

TEST_F(SignalBeforeTheWindow, StopsTheBatchListAndOpensNoWindow) {
  std::ofstream(dir_ / "a.qif", std::ios::binary) << "!Type:Bank\r\nD1/5/2024\r\nT-1\r\n^\r\n";
  std::ofstream(dir_ / "list.txt", std::ios::binary) << "a.qif,Ann,Checking,0,0\r\n";
  SetLogoTime("0");
  platform::pm::EndOnTerminationSignals();
  ASSERT_EQ(::raise(SIGTERM), 0);
  ::testing::internal::CaptureStderr();
  bool window = false;
  const int rc = Run({"/IMPORT=list.txt"}, [&] {
    window = true;
    return false;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  platform::pm::test::ClearEndRequest();
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  EXPECT_EQ(rc, 2);
  EXPECT_FALSE(window);
  EXPECT_NE(err.find("the program was asked to end; the rest of the list is left"),
            std::string::npos)
      << err;
  ASSERT_TRUE(ConnectAgain());
  ACCOUNT a;
  EXPECT_FALSE(FindAccount("Ann", "Checking", &a)) << "nothing of the list was read";
  EXPECT_EQ(DBDisconnect(), 0);
}

}  // namespace

}  // namespace finance
