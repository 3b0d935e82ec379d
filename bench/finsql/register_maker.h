// Shared by the embedded-SQL store's small drivers: connecting (or ending the driver in
// words) and making one account "Bench/Checking" with n register entries.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "store.h"

inline void ConnectOrExit() {
  char err[256] = "";
  DBStart();
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) {
    std::fprintf(stderr, "connect: %s\n", err);
    std::exit(1);
  }
}

// One account with n entries over 40 dates, a commit every 10,000; 0 when made.
inline int MakeRegister(int n) {
  ConnectOrExit();
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  a.Account_Type = 1;
  if (DBInsertAccount(&a) != 0 || DBSelectAccountRecNum(&a) != 0) return 1;
  const std::vector<std::string> dates = Dates(n, 40);
  for (int i = 0; i < n; ++i) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = static_cast<USHORT>(a.Record_Number);
    std::memcpy(e.Acc_Date, dates[size_t(i)].c_str(), 11);
    e.Amount = double(i % 200) - 100.5;
    std::snprintf(e.Payee, sizeof e.Payee, "Payee number %d", i);
    std::strcpy(e.Memo, "memo text");
    char error[512];
    if (DBInsertAccountInfo(&e, 1, error) != 0) {
      std::fprintf(stderr, "%s\n", error);
      return 1;
    }
    if (i % 10000 == 9999) DBCommit();
  }
  DBCommit();
  DBDisconnect();
  return 0;
}
