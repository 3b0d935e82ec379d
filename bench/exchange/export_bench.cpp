// The writers' speed goals, release build, flat-file store:
//   exporting a 100,000-entry register as QIF: under 0.5 s;
//   generating a 100,000-entry QIF test-data file: under 0.5 s.
// The register has categories three levels deep and a transfer in every tenth entry, so the
// writer looks up full category names and transfer accounts as a real register makes it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "globals.h"
#include "qifgen.h"
#include "qifwriter.h"
#include "store.h"

namespace {

constexpr int kEntries = 100000;

// Inserts and commits the account, then selects it by its names to learn its record number. A
// failed step aborts, since a half-built register would give a meaningless time.
USHORT AddAccount(const char* holder, const char* name, USHORT type) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::snprintf(a.Account_Holder, sizeof a.Account_Holder, "%s", holder);
  std::snprintf(a.Account_Name, sizeof a.Account_Name, "%s", name);
  a.Account_Type = type;
  if (DBInsertAccount(&a) != 0) std::abort();
  DBCommit();
  if (DBSelectAccountRecNum(&a) != 0) std::abort();
  return a.Record_Number;
}

// A parent of 0 makes a top-level category. The lookup after the insert yields the number to use
// as parent one level down. There is no commit here; the Register constructor commits at its end.
ULONG AddCategory(ULONG parent, const char* name) {
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Parent = parent;
  std::snprintf(c.Name, sizeof c.Name, "%s", name);
  c.Cat_Type = 1;
  if (DBInsertCategory(&c) != 0) std::abort();
  if (DBSelectCategoryName(&c) != 0) std::abort();
  return c.Record_Number;
}

// A flat-file store in a directory of its own with the register to export, made once.
struct Register {
  // Must stay a member of Register: it is constructed before the constructor body opens the store
  // in the current directory, and removed only after the destructor body has disconnected.
  TempDir dir;
  USHORT account = 0;
  Register() {
    char err[256] = "";
    if (DBStart() != 0 || DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
    lDBConnected = 0;
    account = AddAccount("Bench", "Checking", 1);
    const USHORT other = AddAccount("Bench", "Savings", 2);
    std::vector<ULONG> cats;
    // Makes 10 x 5 x 4 = 200 leaves, and only those go into cats. Names such as "Mid0" repeat
    // under every top category and are told apart by their parent.
    for (int t = 0; t < 10; ++t) {
      ULONG top = AddCategory(0, ("Top" + std::to_string(t)).c_str());
      for (int m = 0; m < 5; ++m) {
        ULONG mid = AddCategory(top, ("Mid" + std::to_string(m)).c_str());
        for (int l = 0; l < 4; ++l) cats.push_back(AddCategory(mid, ("Leaf" + std::to_string(l)).c_str()));
      }
    }
    std::vector<std::string> dates = Dates(kEntries, 4);
    char err2[512];
    for (int i = 0; i < kEntries; ++i) {
      ACC_INFO e;
      std::memset(&e, 0, sizeof e);
      e.Account_Ref = account;
      std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%s", dates[size_t(i)].c_str());
      e.Amount = (i % 7 == 0) ? 1234.5 : -(12.34 + i % 1000);
      std::snprintf(e.Payee, sizeof e.Payee, "Payee %d", i % 500);
      std::snprintf(e.Memo, sizeof e.Memo, "Memo of entry %d", i);
      std::snprintf(e.Chk_Num, sizeof e.Chk_Num, "%d", i);
      // An entry gets either a transfer account or a category. Entry 20 is a transfer to Savings;
      // entry 13 takes cats[13], which is Top0:Mid3:Leaf1.
      if (i % 10 == 0) e.CrossAcc = other;
      else e.Category = cats[size_t(i) % cats.size()];
      err2[0] = '\0';
      if (DBInsertAccountInfo(&e, 1, err2) != 0) std::abort();
    }
    // One commit covers all entries, which keeps the untimed setup short.
    DBCommit();
  }
  ~Register() { DBDisconnect(); }
};

void BM_ExportQif100k(benchmark::State& state) {
  // Built on the first call and kept until the program exits, so repetitions reuse the register
  // and its construction stays out of the timed loop.
  static std::unique_ptr<Register> reg = std::make_unique<Register>();
  const std::string file = reg->dir.path + "/out.qif";
  for (auto _ : state) {
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    // The record number alone identifies the account to export; the other fields stay zero.
    a.Record_Number = reg->account;
    if (ExportQIF(file.c_str(), &a, "", "") != 0) state.SkipWithError("export failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}

// Fills the settings once and generates over the same file in each iteration. Numbers go in as
// text because these fields are character arrays.
void BM_Generate100k(benchmark::State& state) {
  TempDir dir;
  GENERATE_STRUCT g;
  std::memset(&g, 0, sizeof g);
  std::snprintf(g.szNum, sizeof g.szNum, "%d", kEntries);
  // A relative name, so the file lands in the TempDir above and is removed with it.
  std::snprintf(g.szFileName, sizeof g.szFileName, "Generate.QIF");
  std::snprintf(g.Cat.szNumMax, sizeof g.Cat.szNumMax, "300");
  std::snprintf(g.Cat.szNameMinLen, sizeof g.Cat.szNameMinLen, "3");
  std::snprintf(g.Cat.szNameMaxLen, sizeof g.Cat.szNameMaxLen, "26");
  g.Cat.sHeader = 1;
  std::snprintf(g.Acc.szNumMax, sizeof g.Acc.szNumMax, "500");
  std::snprintf(g.Acc.szNameMinLen, sizeof g.Acc.szNameMinLen, "3");
  std::snprintf(g.Acc.szNameMaxLen, sizeof g.Acc.szNameMaxLen, "26");
  g.Acc.sHeader = 1;
  std::snprintf(g.szStartDate, sizeof g.szStartDate, "01/01/1990");
  std::snprintf(g.szEndDate, sizeof g.szEndDate, "12/31/2009");
  for (auto _ : state) {
    if (Generate(&g) != 0) state.SkipWithError("generation failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size("Generate.QIF"));
  state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}

}  // namespace

BENCHMARK(BM_ExportQif100k)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Generate100k)->Unit(benchmark::kMillisecond)->Repetitions(3);

BENCHMARK_MAIN();
