// SCREEN_OFX with a statement of 20,000 transactions, on the headless desktop over the
// flat-file store: the time from the import command to the end of the preview's first paint
// (the file dialog answering at once), and the time to post every transaction.
//
// Usage: bench_ofxview [repetitions]   (default 5; the median and the fastest run are shown)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "commandids.h"
#include "ctltest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "pmwin.h"
#include "startup.h"
#include "store.h"

using namespace finance;
namespace pmt = platform::pm::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTransactions = 20000;

// Builds the whole statement in memory and writes it in one go. Each transaction has its own
// FITID, so no two share an identifier.
void WriteStatement(const std::string& path) {
  std::string out =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
      "<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n<ACCTID>BENCH-1\n"
      "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20200101\n<DTEND>20241231\n";
  const std::vector<std::string> dates = Dates(kTransactions, 11, '/');
  char buf[512];
  for (int i = 0; i < kTransactions; ++i) {
    // Dates(...) gives MM/DD/YYYY from 1990 on; OFX wants YYYYMMDD.
    const std::string& d = dates[i];
    // Year, month and day are cut out by position: 03/07/1990 becomes 19900307.
    const std::string ofxDate = d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2);
    // Every seventh transaction is a credit without a sign, the others are negative: i = 8 gives
    // -8.08. Every thirteenth carries a check number, 1013 for i = 13; the temporary string behind
    // it lives until snprintf has returned.
    std::snprintf(buf, sizeof buf,
                  "<STMTTRN>\n<TRNTYPE>%s\n<DTPOSTED>%s120000\n<TRNAMT>%s%d.%02d\n<FITID>F%d\n"
                  "%s<NAME>Payee %d\n<MEMO>Memo of transaction %d\n</STMTTRN>\n",
                  i % 7 == 0 ? "CREDIT" : "DEBIT", ofxDate.c_str(), i % 7 == 0 ? "" : "-",
                  i % 500, i % 100, i, i % 13 == 0 ? ("<CHECKNUM>" + std::to_string(1000 + i) + "\n").c_str() : "",
                  i % 97, i);
    out += buf;
  }
  out += "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  // The unnamed stream closes at the end of this statement, so the file is complete when the
  // function returns. Binary mode keeps the line ends as written.
  std::ofstream(path, std::ios::binary) << out;
}

// The program creates these while it starts; until all three exist the idle hook must not touch
// the store or post commands.
bool Ready() {
  return MainWindowData != nullptr && MainWindowData->BoardRowData != nullptr &&
         hwndFrame != NULLHANDLE;
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Sorts its own copy, so front() is the fastest run. The vector must not be empty.
void Report(const char* what, std::vector<double> ms, double goal) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-38s median %8.1f ms   fastest %8.1f ms   goal < %.0f ms   (%zu runs)\n", what,
              ms[ms.size() / 2], ms.front(), goal, ms.size());
}

// One program run: `repetitions` openings of the preview, then one posting of the whole
// statement. Appends the times.
void RunOnce(int repetitions, std::vector<double>* open, std::vector<double>* post) {
  TempDir dir;
  // The profile must exist before RunProgram; a display time of 0 keeps the logo from delaying the
  // start.
  std::ofstream(dir.path + "/os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  ::setenv("CVL_PROFILE", (dir.path + "/os2.ini").c_str(), 1);
  const std::string file = dir.path + "/bench.ofx";
  WriteStatement(file);

  // step names what the next idle call does. A command is posted in one call and its time taken in
  // the next, when the program has run out of work, so the figure includes handling and painting.
  int step = 0, opened = 0;
  Clock::time_point t0;
  bool quit = false;
  pmt::SetIdleHook([&]() -> bool {
    if (!Ready() || quit) return false;
    switch (step) {
      case 0: {
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        std::strcpy(a.Account_Holder, "Bench");
        std::strcpy(a.Account_Name, "Checking");
        // The same number as the ACCTID that WriteStatement puts in the file, so the statement
        // refers to an account the store holds.
        std::strcpy(a.Account_Number, "BENCH-1");
        a.Account_Type = 1;
        std::strcpy(a.Expired, " ");
        DBInsertAccount(&a);
        DBCommit();
        step = 1;
        [[fallthrough]];
      }
      case 1:
        // The answer has to be queued before the command that opens the dialog. WinPostMsg only
        // queues the message, so the import itself starts after the hook has returned.
        pmt::ScriptFileDialog({DID_OK, {file}});
        t0 = Clock::now();
        WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_IMPORT_OFX), MPVOID);
        step = 2;
        return true;
      case 2:
        // The clock is read before the checks, which therefore add nothing to the time.
        open->push_back(Ms(t0, Clock::now()));
        if (MainWindowData->OfxPreview.Statement.usStmtCount != ULONG(kTransactions)) {
          std::fprintf(
              stderr, "the preview shows %lu transactions\n",
              static_cast<unsigned long>(MainWindowData->OfxPreview.Statement.usStmtCount));
          std::exit(1);
        }
        // With 5 repetitions the first four visits post the import again and the fifth goes on to
        // posting, which uses the preview opened last.
        if (++opened < repetitions) {
          step = 1;
          pmt::ScriptFileDialog({DID_OK, {file}});
          t0 = Clock::now();
          WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_IMPORT_OFX), MPVOID);
          step = 2;
          return true;
        }
        // Answers the message box of the posting command in advance; nobody is there to press OK.
        pmt::ScriptMessageBox(MBID_OK);
        t0 = Clock::now();
        WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_OFX_IMPORT), MPVOID);
        step = 3;
        return true;
      case 3:
        post->push_back(Ms(t0, Clock::now()));
        {
          ACC_INFO count;
          std::memset(&count, 0, sizeof count);
          // The account's number was not read back after the insert: the check relies on the first
          // account of a fresh store having number 1. The count comes back in Record_Number.
          count.Account_Ref = 1;
          if (DBSelectAccount_InfoCount(&count) != 0 || count.Record_Number != ULONG(kTransactions)) {
            std::fprintf(stderr, "the register holds %lu entries\n",
                         static_cast<unsigned long>(count.Record_Number));
            std::exit(1);
          }
        }
        // step stays at 3, so without quit an idle call during the shutdown would record a second
        // posting time.
        quit = true;
        WinPostMsg(hwndClient, WM_CLOSE, MPVOID, MPVOID);
        return true;
    }
    return false;
  });
  char arg0[] = "CVL";
  char* argv[] = {arg0, nullptr};
  RunProgram(1, argv);
  // The hook refers to locals of this function and must be gone before they are.
  pmt::SetIdleHook(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi yields 0 for text that is not a number, and max raises that to one opening, so Report
  // never gets an empty vector.
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  pmt::UseHeadless(1024, 768);
  std::vector<double> open, post;
  // Each run starts the program anew with its own folder. By default this collects 15 opening
  // times but only 3 posting times.
  for (int run = 0; run < 3; ++run) RunOnce(repetitions, &open, &post);
  std::printf("SCREEN_OFX, %d transactions, flat-file store, headless 1024x768\n", kTransactions);
  Report("open to the end of the first paint", open, 100);
  Report("posting every transaction", post, 1000);
  return 0;
}
