// Ctrl-C during the batch import the program runs at start-up (FINANCE /IMPORT=list), the
// whole program on the headless desktop in a child process: the import stops, the program
// says so on standard error, opens no window and ends by the interrupt once the store is
// closed; the store keeps exactly the entries committed before it.
//
// As in finsql_interrupt_test.cpp, the binary is linked with sqlite3_step wrapped, and the
// wrapper raises SIGINT at the n-th statement step of the child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datehelpers.h"
#include "globals.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"
#include "interruptstep.h"

namespace {

using FinsqlInterruptProgramTest = finance::ProgramTest;

TEST_F(FinsqlInterruptProgramTest, BatchImportAtStartUpStopsAndTheProgramEndsByTheInterrupt) {
  constexpr int kEntries = 800;
  std::string qif = "!Type:Bank\r\n";
  for (int i = 0; i < kEntries; ++i) {
    char date[11], buf[128];
    DateNumber(NumberDate("01/01/2000") + i, date);
    std::snprintf(buf, sizeof buf, "D%s\r\nT-%d.50\r\nN%d\r\nPPayee %d\r\n^\r\n", date, 10 + i % 50,
                  i, i);
    qif += buf;
  }
  std::ofstream(dir_ / "big.qif", std::ios::binary) << qif;
  std::ofstream(dir_ / "list.txt", std::ios::binary) << "big.qif,Pat,Checking,0,0\r\n";
  SetLogoTime("0");

  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen((dir_ / "stderr.txt").c_str(), "w", stderr)) _exit(10);
    setvbuf(stderr, nullptr, _IONBF, 0);  // as on a terminal: nothing lost at the signal
    if (!std::freopen((dir_ / "stdout.txt").c_str(), "w", stdout)) _exit(10);
    g_interrupt_at = 1500;
    bool window = false;
    const int rc = Run({"/IMPORT=list.txt"}, [&] {
      window = true;  // the program reached its message loop: end it
      PressF3();
      return true;
    });
    _exit(window ? 20 : 30 + rc);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream in(dir_ / "stderr.txt", std::ios::binary);
  const std::string err((std::istreambuf_iterator<char>(in)), {});
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << "\n" << err;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_NE(err.find("-952"), std::string::npos) << err;
  EXPECT_NE(err.find("the program ends"), std::string::npos) << err;

  DBStart();
  char error[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  ACCOUNT a = MakeAccount("Pat", "Checking");
  ASSERT_EQ(DBSelectAccountRecNum(&a), 0);
  std::vector<ACC_INFO> rows = LoadRegister(USHORT(a.Record_Number));
  ASSERT_GT(rows.size(), 0u);
  ASSERT_LT(rows.size(), size_t(kEntries));
  double balance = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(std::string(rows[i].Chk_Num), std::to_string(i));
    balance = rows[i].Amount + balance;
    EXPECT_EQ(double(rows[i].Balance), balance);
  }
  EXPECT_NEAR(AccountBalance(USHORT(a.Record_Number)), balance, 1e-6);
  EXPECT_EQ(DBDisconnect(), 0);
}

}  // namespace
