// The import dialog's per-file loop against the batch import list, on the same 100,000-entry
// QIF file into a fresh flat-file store.
//
// BatchImportList: the file named in a batch list (RunBatchImport, no window, no progress).
// DialogLoop: ImportFiles, the loop the QIF import dialog runs on an import press, with the
// dialog itself loaded on the headless desktop, so "Records = n" and "1 of 1 Imported" are
// written into its item 119 as the user sees them, and the history lookup and record made.
// DialogLoopNoWindow: the same loop without a window (nothing shown).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batchimport.h"
#include "bench_util.h"
#include "globals.h"
#include "importdlg.h"
#include "importfiles.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "resources.h"
#include "store.h"

using namespace finance;

namespace {

constexpr int kEntries = 100000;

void FreshStore() {
  std::error_code ec;
  std::filesystem::remove_all("FLATDB", ec);
  char err[256] = "";
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
  lDBConnected = 0;
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  DBInsertAccount(&a);
  DBCommit();
}

ULONG Entries() {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  if (DBSelectAccount(&a) != 0) return 0;
  ACC_INFO count;
  std::memset(&count, 0, sizeof count);
  count.Account_Ref = a.Record_Number;
  if (DBSelectAccount_InfoCount(&count) != 0) return 0;
  return count.Record_Number;
}

void BM_BatchImportList(benchmark::State& state) {
  TempDir dir;
  WriteBankQif("bench.qif", kEntries);
  std::ofstream("bench.lst", std::ios::binary) << "bench.qif,Bench,Checking,0,0\r\n";
  // The batch list echoes its lines on standard output: they go nowhere while it runs.
  const int quiet = ::open("/dev/null", O_WRONLY);
  const int saved = ::dup(1);
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore();
    std::fflush(stdout);
    ::dup2(quiet, 1);
    state.ResumeTiming();
    RunBatchImport("bench.lst");
    state.PauseTiming();
    std::fflush(stdout);
    ::dup2(saved, 1);
    if (Entries() != kEntries) std::abort();
    DBDisconnect();
    state.ResumeTiming();
  }
  ::close(quiet);
  ::close(saved);
  state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}

void Loop(benchmark::State& state, bool withWindow) {
  TempDir dir;
  WriteBankQif("bench.qif", kEntries);
  const std::string path = dir.path + "/bench.qif";
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND dlg = NULLHANDLE;
  if (withWindow) {
    platform::pm::test::UseHeadless(1024, 768);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    RegisterControlClasses(hab_);
    RegisterProgramResources();
  }
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore();
    if (withWindow) {
      ACCOUNT param;
      std::memset(&param, 0, sizeof param);
      dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, QIFFileImportDlgProc, 0, IDD_QIF_IMPORT,
                       &param);
      WinShowWindow(dlg, TRUE);
      platform::pm::test::PumpUntilIdle();
    }
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "Bench");
    std::strcpy(a.Account_Name, "Checking");
    state.ResumeTiming();
    DBSelectAccount(&a);
    DBSelectAccountRecNum(&a);
    IMPORT_TOTALS t = ImportFiles(ImportFormat::QIF, &a, {path}, true, dlg, 0);
    state.PauseTiming();
    if (t.usImportedFiles != 1 || Entries() != kEntries) std::abort();
    if (withWindow) {
      char text[64] = "";
      WinQueryDlgItemText(dlg, 119, sizeof text, text);
      if (std::strcmp(text, "1 of 1 Imported") != 0) std::abort();
      WinDestroyWindow(dlg);
    }
    DBDisconnect();
    state.ResumeTiming();
  }
  if (withWindow) {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}

void BM_DialogLoop(benchmark::State& state) { Loop(state, true); }
void BM_DialogLoopNoWindow(benchmark::State& state) { Loop(state, false); }

}  // namespace

BENCHMARK(BM_BatchImportList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DialogLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DialogLoopNoWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
