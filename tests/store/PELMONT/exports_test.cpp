// libPELMONT.so exports exactly its 39 store functions and nothing else of ours, and loads
// on its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "os2types.h"

// Reads the library's dynamic symbol table through nm and compares it with a fixed set of names,
// then loads the same file with dlopen and calls three functions by name. The first test catches a
// name too many or too few; the second shows that the file resolves and runs without being linked
// in. Neither needs a database connection.
TEST(PelmontLibrary, ExportsExactlyTheThirtyNineStoreFunctions) {
  const std::set<std::string> expected = {
      "DBStart", "DBConnectFinance", "DBMakeFinance", "DBDisconnect", "DBCommit", "DBRollback",
      "isDBConnected", "DBNumAccounts", "DBOpenAllAccountCursor", "DBFetchAllAccountsCursor",
      "DBCloseAllAccountCursor", "DBOpenAccountHolderCursor", "DBFetchAccountHolderCursor",
      "DBCloseAccountHolderCursor", "DBOpenAccountNameByHolderCursor",
      "DBFetchAccountNameByHolderCursor", "DBCloseAccountNameByHolderCursor", "DBInsertAccount",
      "DBSelectAccount", "DBSelectAccount_Type", "DBNumAccount_Type",
      "DBOpenAccount_TypesCursor", "DBFetchAccount_TypesCursor", "DBCloseAccount_TypesCursor",
      "DBSelectAccountRecNum", "DBInsertAccountInfo", "DBSelectAccount_InfoCount",
      "DBOpenAccount_InfoCursor", "DBFetchAccount_InfoCursor", "DBCloseAccount_InfoCursor",
      "DBInsertAcc_Address", "DBInsertImportFile", "DBSelectImportFile", "DBInsertChkImg",
      "DBGetChkImg", "DBGetChkCount", "DBInsertSplitInfo", "DBInsertTaxForm",
      "DBDeleteAccountInfo"};
  // A set drops duplicates, so a name typed twice above would leave 38 and stop the test here.
  ASSERT_EQ(expected.size(), 39u);

  // --defined-only leaves out the symbols the library merely imports; the quotes keep a path with
  // spaces whole in the shell.
  std::string command = std::string("nm -D --defined-only '") + PELMONT_LIBRARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (type == "A") continue;  // the version node itself
    // Cuts a version suffix: "DBStart@@V1" becomes "DBStart". Without an '@', find gives npos and
    // the whole name stays.
    exported.insert(name.substr(0, name.find('@')));
  }
  // popen succeeds even when the shell can't run nm; only this exit status tells.
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(exported, expected);
}

TEST(PelmontLibrary, LoadsAloneAndAnswersThroughItsExports) {
  // RTLD_NOW: every symbol the library needs must resolve (libpq, the C++ runtime).
  void* lib = dlopen(PELMONT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Start = LONG (*)(void);
  using Connected = SHORT (*)(void);
  auto start = reinterpret_cast<Start>(dlsym(lib, "DBStart"));
  auto connected = reinterpret_cast<Connected>(dlsym(lib, "isDBConnected"));
  auto disconnect = reinterpret_cast<Start>(dlsym(lib, "DBDisconnect"));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(connected, nullptr);
  ASSERT_NE(disconnect, nullptr);
  // With no connection made, the state reads 0 and disconnecting still answers 0.
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(connected(), 0);
  EXPECT_EQ(disconnect(), 0);
  // Store functions outside the export list stay inside the library.
  EXPECT_EQ(dlsym(lib, "DBSelectCategory"), nullptr);
  EXPECT_EQ(dlsym(lib, "DBUpdateAccountInfo"), nullptr);
  dlclose(lib);
}
