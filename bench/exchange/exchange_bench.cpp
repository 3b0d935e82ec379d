// The readers' speed goals.
//
// QIF: 100,000 register entries in date order imported into the flat-file store, against
// the same entries inserted through the store alone (insert and commit per entry, as the
// reader does). The reader's extra time is the ratio of the two, minus one.
// OFX: a statement of 20,000 transactions parsed by ImportOFX, against libofx parsing the
// same file with a transaction callback.
#include <benchmark/benchmark.h>
#include <libofx/libofx.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "globals.h"
#include "ofxreader.h"
#include "qifreader.h"
#include "store.h"

namespace {

constexpr int kQifEntries = 100000;
constexpr int kOfxTransactions = 20000;
const char* const kCategories[] = {"Food", "Auto:Fuel", "House:Rent", "Salary", "Leisure"};

// One register entry in the form both QIF runs use. Field n serves as check number and memo
// number, and n % 500 picks the payee, so payees repeat while memos do not.
struct Entry {
  char date[40];
  double amount;
  int category;
  int n;
};

// Entries in date order, a few on each day from 1990 on.
std::vector<Entry> Entries() {
  std::vector<std::string> dates = Dates(kQifEntries, 4, '/');
  std::vector<Entry> out;
  for (int i = 0; i < kQifEntries; ++i) {
    Entry e;
    std::snprintf(e.date, sizeof e.date, "%s", dates[size_t(i)].c_str());
    // Entry 7 is a deposit of 1241.50 and entry 8 a withdrawal of -20.34; the sign alone tells
    // money in from money out.
    e.amount = (i % 7 == 0) ? 1234.5 + i % 100 : -(12.34 + i % 1000);
    // An index into kCategories, and into the record numbers FreshStore collects in that same
    // order.
    e.category = i % 5;
    e.n = i;
    out.push_back(e);
  }
  return out;
}

// Builds the whole text in memory and writes it in one go; the temporary stream closes at the end
// of its statement, so the file is complete on return. Entry 0 becomes D01/01/1990, T1234.50, N0,
// PPayee 0, MMemo of entry 0, LFood and the closing ^.
void WriteQif(const std::string& path, const std::vector<Entry>& entries) {
  std::string out = "!Type:Bank\r\n";
  char buf[256];
  for (const Entry& e : entries) {
    std::snprintf(buf, sizeof buf, "D%s\r\nT%.2f\r\nN%d\r\nPPayee %d\r\nMMemo of entry %d\r\nL%s\r\n^\r\n",
                  e.date, e.amount, e.n, e.n % 500, e.n, kCategories[e.category]);
    out += buf;
  }
  std::ofstream(path, std::ios::binary) << out;
}

// Only the two names are set. Record_Number stays 0 until a lookup by these names fills it.
ACCOUNT Target() {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  return a;
}

// A fresh store with the target account (and, for the store-only run, the categories).
void FreshStore(std::vector<ULONG>* categories) {
  std::error_code ec;
  // The path is relative, so a TempDir must already be current, and an earlier connection must be
  // closed before its files are removed here.
  std::filesystem::remove_all("FLATDB", ec);
  char err[256] = "";
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
  lDBConnected = 0;
  ACCOUNT a = Target();
  DBInsertAccount(&a);
  DBCommit();
  // The import run passes null: no categories are added for it in advance, and finding or making
  // them is part of what it times.
  if (!categories) return;
  categories->clear();
  for (const char* path : kCategories) {
    // Walks one path from the top level, where the parent is 0. For "Auto:Fuel" the first pass
    // handles "Auto", its record number becomes the parent for "Fuel", and the number of "Fuel" is
    // what remains at the end.
    ULONG parent = 0;
    std::string p = path;
    size_t start = 0;
    for (;;) {
      size_t colon = p.find(':', start);
      std::string part = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      CATEGORY c;
      std::memset(&c, 0, sizeof c);
      c.Parent = parent;
      std::strcpy(c.Name, part.c_str());
      // A level is inserted only if the lookup by parent and name fails. The second lookup is
      // there to obtain the Record_Number that the next level needs as its parent.
      if (DBSelectCategoryName(&c) != 0) {
        DBInsertCategory(&c);
        DBSelectCategoryName(&c);
      }
      parent = c.Record_Number;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    // Pushed in the order of kCategories, so that Entry::category indexes this list directly.
    categories->push_back(parent);
  }
}

// The baseline for BM_QifImport. Entries and category numbers are prepared outside the timed part,
// which leaves filling each record, inserting it and committing it.
void BM_QifStoreInsertsAlone(benchmark::State& state) {
  TempDir dir;
  auto entries = Entries();
  std::vector<ULONG> categories;
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore(&categories);
    ACCOUNT a = Target();
    // Fetches the account's record number, which every entry below carries as its Account_Ref.
    DBSelectAccountRecNum(&a);
    state.ResumeTiming();
    for (const Entry& e : entries) {
      ACC_INFO info;
      std::memset(&info, 0, sizeof info);
      info.Account_Ref = a.Record_Number;
      std::snprintf(info.Acc_Date, sizeof info.Acc_Date, "%s", e.date);
      info.Amount = e.amount;
      std::snprintf(info.Chk_Num, sizeof info.Chk_Num, "%d", e.n);
      std::snprintf(info.Payee, sizeof info.Payee, "Payee %d", e.n % 500);
      std::snprintf(info.Memo, sizeof info.Memo, "Memo of entry %d", e.n);
      info.Category = categories[size_t(e.category)];
      char err[512] = "";
      if (DBInsertAccountInfo(&info, 1, err) != 0) std::abort();
      DBCommit();
    }
    state.PauseTiming();
    // Closes the store untimed, before the next FreshStore deletes its directory. The timer is
    // then resumed because Google Benchmark expects it to be running when the loop ends.
    DBDisconnect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kQifEntries);
}

void BM_QifImport(benchmark::State& state) {
  TempDir dir;
  // Written once before the loop, so the cost of making the file is not measured.
  WriteQif("bench.qif", Entries());
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore(nullptr);
    // Carries names only; unlike the baseline, no record number is looked up before the import.
    ACCOUNT a = Target();
    ULONG d = 0, w = 0, i = 0;
    state.ResumeTiming();
    if (ImportQIF("bench.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0) != 0) std::abort();
    state.PauseTiming();
    // The totals are compared modulo 65536, so 100000 entries must give 34464. With 14286 deposits
    // and 85714 withdrawals, counts that wrap at 16 bits give 14286 + 20178, which is that sum.
    if (d + w != kQifEntries % 65536) std::abort();
    DBDisconnect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kQifEntries);
}

// The static initializer writes the statement on the first call only, so both OFX benchmarks parse
// the same file. The process id in the name keeps simultaneous runs apart.
std::string OfxPath() {
  static std::string path = [] {
    std::string p = std::filesystem::temp_directory_path().string() + "/cvl_xbench_" +
                    std::to_string(getpid()) + ".ofx";
    std::string out =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
        "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<DTSERVER>20240105120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
        "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>12345<ACCTTYPE>CHECKING"
        "</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20000101<DTEND>20241231\r\n";
    char buf[400];
    for (int i = 0; i < kOfxTransactions; ++i) {
      // Every third transaction is a credit. Transaction 1 is a DEBIT of -1.25 on 20240202 with
      // FITID 00000001 and check number 1001. Days stop at 28 so that each month has them, and
      // FITID is unique because it is the index.
      std::snprintf(buf, sizeof buf,
                    "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>2024%02d%02d120000\r\n<TRNAMT>%.2f\r\n"
                    "<FITID>%08d\r\n<CHECKNUM>%d\r\n<NAME>Payee number %d\r\n<MEMO>Memo of "
                    "transaction %d\r\n</STMTTRN>\r\n",
                    i % 3 ? "DEBIT" : "CREDIT", i % 12 + 1, i % 28 + 1,
                    i % 3 ? -(i % 1000 + 0.25) : i % 5000 + 0.75, i, 1000 + i, i % 700, i);
      out += buf;
    }
    out += "</BANKTRANLIST><LEDGERBAL><BALAMT>1234.56<DTASOF>20241231</LEDGERBAL>\r\n"
           "</STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n";
    std::ofstream(p, std::ios::binary) << out;
    return p;
  }();
  return path;
}

void BM_OfxImportOFX(benchmark::State& state) {
  std::string path = OfxPath();
  for (auto _ : state) {
    OFX_FILE_STRUCT f;
    std::memset(&f, 0, sizeof f);
    ImportOFX(path.c_str(), &f);
    int n = 0;
    // Counting follows the linked list inside the timed part, as does the release below; the
    // libofx run likewise times its counting and the freeing of its context.
    for (auto* t = f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn; t; t = t->Next) ++n;
    if (n != kOfxTransactions) std::abort();
    FreeOFXStatement(&f);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kOfxTransactions);
}

// Called by libofx for each transaction; count is the address of the caller's n, as registered
// with the callback.
int CountTransaction(const struct OfxTransactionData, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

void BM_OfxLibofx(benchmark::State& state) {
  std::string path = OfxPath();
  // These switches are global to libofx. Message output is turned off so that printing does not
  // count as parsing time.
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = 0;
  ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = 0;
  ofx_ERROR_msg = 0;
  for (auto _ : state) {
    int n = 0;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(ctx, CountTransaction, &n);
    libofx_proc_file(ctx, path.c_str(), OFX);
    libofx_free_context(ctx);
    // A wrong count marks this benchmark as failed and lets the others run, whereas a wrong count
    // from ImportOFX aborts the program.
    if (n != kOfxTransactions) state.SkipWithError("libofx read another number of transactions");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kOfxTransactions);
}

}  // namespace

// One iteration is already a full pass over 100000 entries, so the count is fixed at one and the
// spread comes from three repetitions. Each repetition calls the function again and gets a new
// TempDir.
BENCHMARK(BM_QifStoreInsertsAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_QifImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OfxImportOFX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfxLibofx)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
