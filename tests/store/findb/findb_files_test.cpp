// The files of the flat-file store, byte for byte, and the behaviour only this store has.
#include <sys/stat.h>

#include "datehelpers.h"
#include "dostest.h"
#include "findb_fixture.h"
#include "findb_internal.h"

namespace {

// The record is cleared first, so the entry number is all the call has to go by. A failure is
// recorded with EXPECT, so the running test goes on after it.
void Delete(ULONG number) {
  ACC_INFO d;
  std::memset(&d, 0, sizeof d);
  d.Record_Number = number;
  EXPECT_EQ(DBDeleteAccountInfo(&d), 0);
}

// Expected bytes, built from the record layouts.
Bytes AccountBytes(uint32_t no, const char* holder, const char* name, const char* number,
                   double balance) {
  // An account record takes 392 bytes, so the second one starts at 4 + 392 = 396. Its number is 16
  // bits wide here, while the account indexes store the same number in 32 bits. Holder, name and
  // number start 41 bytes apart.
  Bytes r(392);
  r.U16(0, no);
  r.Text(2, holder);
  r.Text(43, name);
  r.Text(84, number);
  r.F64(128, balance);
  r.U16(152, 1);
  r.Text(358, "01-01-2020");
  r.Text(369, "01/01/2100");
  r.Text(380, " ");
  return r;
}

Bytes EntryBytes(uint32_t no, uint32_t account, const char* date, uint32_t trans, double amount,
                 double balance) {
  // Entries take 300 bytes. The date is kept as text in the record, while the register index holds
  // it as a day number (see RefDt). The balance at 120 is the running one, so it depends on the
  // entries dated earlier, not on this amount alone.
  Bytes r(300);
  r.U32(0, no);
  r.U16(4, account);
  r.Text(98, date);
  r.U16(110, trans);
  r.F64(112, amount);
  r.F64(120, balance);
  return r;
}

Bytes CategoryBytes(uint32_t no, uint32_t parent, const char* name, uint32_t type) {
  Bytes r(104);
  r.U32(0, no);
  r.U32(4, parent);
  r.Text(8, name);
  r.U32(92, type);
  return r;
}

// The first word is the byte offset of the record in CvLDB.dat, the second its number. The key
// follows: holder, then name, which is why Ann (slot 396) stands before Pat (slot 4) in the
// expected file.
Bytes AccountIdx(uint32_t slot, uint32_t no, const char* holder, const char* name) {
  Bytes r(92);
  r.U32(0, slot);
  r.U32(4, no);
  r.Text(8, holder);
  r.Text(49, name);
  return r;
}

// The same slot and number pair with the account number as key. An empty number is indexed too and
// sorts first.
Bytes NumberIdx(uint32_t slot, uint32_t no, const char* number) {
  Bytes r(52);
  r.U32(0, slot);
  r.U32(4, no);
  r.Text(8, number);
  return r;
}

// Serves two files whose second word differs in meaning: the entry's own number in AccInfo.idx,
// but the owning entry (Account_Ref) in SplInfo.idx.
Bytes Pair(uint32_t a, uint32_t b) {
  Bytes r(8);
  r.U32(0, a);
  r.U32(4, b);
  return r;
}

// Rows sort by account, then day number, then the number within the day. Going through NumberDate
// keeps the expected bytes tied to the conversion used for text dates.
Bytes RefDt(uint32_t slot, uint32_t account, const char* date, uint32_t trans) {
  Bytes r(16);
  r.U32(0, slot);
  r.U32(4, account);
  r.U32(8, uint32_t(NumberDate(date)));
  r.U32(12, trans);
  return r;
}

// Shared by both category indexes. In CatTName.idx the key word is the category type, so Salary
// (type 0) comes before Food (type 1). In CatName.idx both rows carry 0 and the name decides,
// which puts Food first.
Bytes CatIdx(uint32_t slot, uint32_t no, uint32_t key, const char* name) {
  Bytes r(56);
  r.U32(0, slot);
  r.U32(4, no);
  r.U32(8, key);
  r.Text(12, name);
  return r;
}

std::string Cat(std::initializer_list<Bytes> parts) {
  std::string s;
  for (const Bytes& p : parts) s += p.b;
  return s;
}

// The comma expression advances the offset by 4 after each value, so the words lie back to back
// with no padding.
std::string U32s(std::initializer_list<uint32_t> v) {
  Bytes r;
  size_t at = 0;
  for (uint32_t x : v) r.U32(at, x), at += 4;
  return r.b;
}

using FlatFilesTest = FlatDbTest;

// Builds one small database through the public calls, closes it, and compares the folder with
// files assembled by hand. The order of the calls fixes the offsets, because new records are
// appended to CvLDB.dat unless a freed slot is taken. Moving or adding a call therefore shifts the
// numbers expected below.
TEST_F(FlatFilesTest, GoldenDatabaseBytes) {
  ACCOUNT a1 = MakeAccount("Pat", "Checking", "111");
  ASSERT_EQ(DBInsertAccount(&a1), 0);
  ACCOUNT a2 = MakeAccount("Ann", "Savings", "");
  ASSERT_EQ(DBInsertAccount(&a2), 0);
  EXPECT_EQ(AddEntry(MakeEntry(1, "01-05-2021", 100)), 1u);
  EXPECT_EQ(AddEntry(MakeEntry(1, "1/5/2021", -30)), 2u);  // normalised to 01-05-2021
  EXPECT_EQ(AddEntry(MakeEntry(2, "01-01-2021", 5)), 3u);
  // Frees the slot at 1092 but not the number: the next entry goes into that slot and still gets
  // number 4.
  Delete(2);
  EXPECT_EQ(AddEntry(MakeEntry(1, "01-04-2021", 1)), 4u);  // reuses entry 2's slot
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.Name, "Food");
  c.Cat_Type = 1;
  ASSERT_EQ(DBInsertCategory(&c), 0);
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.Name, "Salary");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  BUDGET b = MakeBudget(1, 2, 2021, 50);
  ASSERT_EQ(DBInsertBudget(&b), 0);
  SPLIT_INFO s;
  std::memset(&s, 0, sizeof s);
  s.Account_Ref = 1;
  s.Category = 1;
  std::strcpy(s.Memo, "half");
  s.Amount = 50;
  ASSERT_EQ(DBInsertSplitInfo(&s), 0);
  { std::ofstream("scan.jpg", std::ios::binary) << "IMG"; }
  // Mixes a drive, a backslash and a slash, and the index must hold just scan.jpg. On a POSIX
  // system C:\scans is a single folder name, so the folder is created under that name before the
  // image is copied in.
  char path[] = "C:\\scans/scan.jpg";
  std::filesystem::create_directories("C:\\scans");
  std::filesystem::copy_file("scan.jpg", "C:\\scans/scan.jpg");
  ASSERT_EQ(DBInsertChkImg(path, 3, 1), 0);
  // The comparison needs a closed store: the commit writes the unit's changes, and the register
  // index is written back at the close.
  DBDisconnect();

  // CvLDB.dat: account counter at 0, accounts at 4 and 396, entry counter at 788, entries at
  // 792, 1092 (entry 2's slot, now entry 4) and 1392, categories at 1692 and 1796, budget
  // counter at 1900, budget at 1904, split line at 1948.
  Bytes data;
  data.U32(0, 2);
  // The balance is 100 + 1 = 101: the deleted -30 no longer counts, and the later insert of 1
  // does.
  data.Put(4, AccountBytes(1, "Pat", "Checking", "111", 101));
  data.Put(396, AccountBytes(2, "Ann", "Savings", "", 5));
  data.U32(788, 4);
  data.Put(792, EntryBytes(1, 1, "01-05-2021", 0, 100, 101));
  // Entry 4 is dated a day before entry 1, so its running balance is 1 and entry 1 above shows 1 +
  // 100 = 101, although entry 1 was stored first.
  data.Put(1092, EntryBytes(4, 1, "01-04-2021", 0, 1, 1));
  data.Put(1392, EntryBytes(3, 2, "01-01-2021", 0, 5, 5));
  data.Put(1692, CategoryBytes(1, 0, "Food", 1));
  data.Put(1796, CategoryBytes(2, 0, "Salary", 0));
  data.U32(1900, 1);
  Bytes budget(44);
  budget.U32(0, 1);
  budget.U32(4, 1);
  budget.U16(30, 2);
  budget.U16(32, 2021);
  budget.F64(36, 50);
  data.Put(1904, budget);
  Bytes split(88);
  split.U32(0, 1);
  split.U32(4, 1);
  split.U32(8, 1);
  split.Text(12, "half");
  split.F64(76, 50);
  data.Put(1948, split);
  // The split line at 1948 is the last record, and 1948 + 88 = 2036. A wrong total stops the test
  // before the builder's own mistake could look like one of the store.
  ASSERT_EQ(data.b.size(), 2036u);

  // The index row repeats the budget's key after slot and number, with 2021 ahead of 2, the
  // reverse of their order in the record.
  Bytes budget_idx(16);
  budget_idx.U32(0, 1904);
  budget_idx.U32(4, 1);
  budget_idx.U32(8, 1);
  budget_idx.U16(12, 2021);
  budget_idx.U16(14, 2);
  // The name field runs from 4 to 304. The last word is the image's length, 3 for the bytes IMG.
  Bytes img(312);
  img.U32(0, 1);
  img.Text(4, "scan.jpg");
  img.U32(304, 0);
  img.U32(308, 3);

  // Two kinds of counter file appear here. AccNum, AccInNum and BudgetNum hold the offset of their
  // counter inside CvLDB.dat (0, 788, 1900), while CatRecNo and SplRecNo hold the last number
  // given out (2 and 1). AccInfo.idx is in order of entry number, so the reused slot 1092 comes
  // last.
  std::map<std::string, std::string> want = {
      {"CvLDB.dat", data.b},
      {"Accounts.idx", Cat({AccountIdx(396, 2, "Ann", "Savings"), AccountIdx(4, 1, "Pat", "Checking")})},
      {"AccountNum.idx", Cat({NumberIdx(396, 2, ""), NumberIdx(4, 1, "111")})},
      {"AccInfo.idx", Cat({Pair(792, 1), Pair(1392, 3), Pair(1092, 4)})},
      {"AInfRefD.idx", Cat({RefDt(1092, 1, "01-04-2021", 0), RefDt(792, 1, "01-05-2021", 0),
                            RefDt(1392, 2, "01-01-2021", 0)})},
      {"CatName.idx", Cat({CatIdx(1692, 1, 0, "Food"), CatIdx(1796, 2, 0, "Salary")})},
      {"CatTName.idx", Cat({CatIdx(1796, 2, 0, "Salary"), CatIdx(1692, 1, 1, "Food")})},
      {"Budgets.idx", budget_idx.b},
      {"ChkImg.idx", img.b},
      {"ChkImg.dat", "IMG"},
      {"SplInfo.idx", Pair(1948, 1).b},
      {"AccNum.idx", U32s({0})},
      {"AccInNum.idx", U32s({788})},
      {"BudgetNum.idx", U32s({1900})},
      {"CatRecNo.idx", U32s({2})},
      {"SplRecNo.idx", U32s({1})},
      {"Account.del", ""},  // popped while empty: created, stays empty
      {"Budget.del", ""},
      // AcctInfo.del: entry 2's slot was pushed, then popped as the last value: deleted.
  };
  std::map<std::string, std::string> got = Files();
  for (const auto& [name, bytes] : want) {
    // Has to stop the test here: got[name] on a missing name would add an empty file to the map
    // and blur the checks that follow.
    ASSERT_TRUE(got.count(name)) << name << " missing";
    EXPECT_EQ(got[name].size(), bytes.size()) << name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not pages of
    // binary data.
    EXPECT_TRUE(got[name] == bytes) << name << " differs";
  }
  // The reverse direction catches files that should be gone, such as AcctInfo.del after its last
  // slot was popped.
  for (const auto& [name, bytes] : got) EXPECT_TRUE(want.count(name)) << "unexpected " << name;
}

// Four accounts with the same holder and name differ in number alone, so the index order shows
// where the search puts a new entry among equals. That order matters because a lookup by name
// answers with whichever equal entry it meets first.
TEST_F(FlatFilesTest, EqualAccountKeysLandWhereTheProbeSearchPutsThem) {
  for (int i = 0; i < 4; ++i) {
    ACCOUNT a = MakeAccount("Pat", "Same", "");
    ASSERT_EQ(DBInsertAccount(&a), 0);
  }
  // n=1: start 0 meets 1, new goes in front: 2 1. n=2: start 1 meets 1: 2 3 1.
  // n=3: start 1 meets 3: 2 4 3 1.
  ASSERT_EQ(DBCommit(), 0);  // the files change when the unit is committed
  std::string idx = Read("Accounts.idx");
  ASSERT_EQ(idx.size(), 4 * 92u);
  std::vector<uint32_t> order;
  for (size_t i = 0; i < 4; ++i) {
    uint32_t no;
    // Skips the slot word of the 92-byte row. The copy avoids reading an integer through a pointer
    // that may not be aligned.
    std::memcpy(&no, idx.data() + i * 92 + 4, 4);
    order.push_back(no);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 3, 1}));
  ACCOUNT s = MakeAccount("Pat", "Same", "");
  ASSERT_EQ(DBSelectAccount(&s), 0);
  // With n = 4 the lookup starts at index 1 of 2 4 3 1, meets an equal key at once and answers
  // account 4, not the oldest one.
  EXPECT_EQ(s.Record_Number, 4);  // start (n - 1) / 2 = 1
}

// The search answers the last index it looked at and the sign of the key against that entry. A
// negative r puts the key in front of the probe, a positive one behind it: 25 ends at index 3 (30)
// with -1, and 35 ends there with 1, past the last entry.
TEST_F(FlatFilesTest, ProbeSearchTable) {
  // Keys 10 20 20 30: (key, start) -> (probe, r).
  const int keys[] = {10, 20, 20, 30};
  struct Row {
    int key;
    size_t start, probe;
    int r;
  } rows[] = {{5, 2, 0, -1},  {10, 2, 0, 0},  {15, 2, 1, -1}, {20, 2, 2, 0},
              {20, 1, 1, 0},  {25, 2, 3, -1}, {30, 2, 3, 0},  {35, 2, 3, 1}};
  for (const Row& row : rows) {
    // The two rows for key 20 differ in the start alone and stop at different equal entries, 2 and
    // 1. The start is thus part of the result when keys repeat.
    findb::Probe p = findb::ProbeSearch(4, row.start, [&](size_t i) {
      return findb::Sign(row.key - keys[i]);
    });
    EXPECT_EQ(p.probe, row.probe) << row.key << " from " << row.start;
    EXPECT_EQ(p.r, row.r) << row.key << " from " << row.start;
  }
}

TEST_F(FlatFilesTest, LastEntryLeavingAnIndexDeletesTheFile) {
  ACCOUNT a = MakeAccount("Pat", "Cash", "9");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ULONG e = AddEntry(MakeEntry(1, "02-02-2021", 3));
  Reconnect();  // the register index is written back when the store closes
  ASSERT_TRUE(Exists("AInfRefD.idx"));
  Delete(e);
  Reconnect();
  EXPECT_FALSE(Exists("AInfRefD.idx"));
  EXPECT_FALSE(Exists("AccInfo.idx"));
  // One freed slot is one 32-bit offset, hence 4 bytes.
  EXPECT_EQ(Read("AcctInfo.del").size(), 4u);
  // Renaming the only account takes its entries out and puts them back.
  a.Record_Number = 1;
  std::strcpy(a.Account_Name, "Purse");
  std::strcpy(a.Account_Number, "10");
  ASSERT_EQ(DBUpdateAccount(&a), 0);
  ASSERT_EQ(DBCommit(), 0);  // the files change when the unit is committed
  EXPECT_EQ(Read("Accounts.idx").substr(49, 5), std::string("Purse"));
  // The explicit length 3 keeps the terminating zero in the comparison. Built from the literal
  // alone, the string would end at 10 and a longer stored number could pass.
  EXPECT_EQ(Read("AccountNum.idx").substr(8, 3), std::string("10\0", 3));
  // The next insert pops the freed slot; the emptied stack goes.
  AddEntry(MakeEntry(1, "02-03-2021", 4));
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_FALSE(Exists("AcctInfo.del"));
}

TEST_F(FlatFilesTest, SameDayNumbersAndRenumberingAfterDelete) {
  ACCOUNT a = MakeAccount("Pat", "Cash", "");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ULONG n[3];
  for (int i = 0; i < 3; ++i) n[i] = AddEntry(MakeEntry(1, "03-03-2021", 10 * (i + 1)));
  // Reads the entry back by number on each use, since a delete changes the Trans_Num of other
  // entries of that day and an earlier copy would be stale.
  auto trans = [](ULONG no) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Record_Number = no;
    EXPECT_EQ(DBSelectAccount_Info(&e), 0);
    return e.Trans_Num;
  };
  EXPECT_EQ(trans(n[0]), 0);
  EXPECT_EQ(trans(n[1]), 1);
  EXPECT_EQ(trans(n[2]), 2);
  Delete(n[0]);
  // Removing number 0 closes the gap: the entries at 1 and 2 move down to 0 and 1, so the next
  // entry of the day gets 2 again, as checked at the end.
  EXPECT_EQ(trans(n[1]), 0);
  EXPECT_EQ(trans(n[2]), 1);
  // The register index keeps the same numbers (written back when the store closes).
  Reconnect();
  std::string idx = Read("AInfRefD.idx");
  ASSERT_EQ(idx.size(), 32u);
  uint32_t t0, t1;
  // The number within the day is the last word of a 16-byte row: offset 12 in the first row and 16
  // + 12 = 28 in the second.
  std::memcpy(&t0, idx.data() + 12, 4);
  std::memcpy(&t1, idx.data() + 28, 4);
  EXPECT_EQ(t0, 0u);
  EXPECT_EQ(t1, 1u);
  ULONG n3 = AddEntry(MakeEntry(1, "03-03-2021", 1));
  EXPECT_EQ(trans(n3), 2);
}

TEST_F(FlatFilesTest, ImageBaseNamesAndCounters) {
  ACCOUNT a = MakeAccount("Pat", "Cash", "");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ULONG e = AddEntry(MakeEntry(1, "03-03-2021", 1));
  std::filesystem::create_directories("sub");
  // One path for each way a base name can begin: after a backslash, after a slash, at the very
  // start, and after a drive colon. On a POSIX system the first and last are plain file names in
  // the current folder, so sub is the one folder to create.
  const char* paths[] = {"C:\\scans\\0001.jpg", "sub/0002.jpg", "0003.jpg", "D:0004.jpg"};
  const char* names[] = {"0001.jpg", "0002.jpg", "0003.jpg", "0004.jpg"};
  for (const char* p : paths) std::ofstream(p, std::ios::binary) << "x";
  for (const char* p : paths) ASSERT_EQ(DBInsertChkImg(const_cast<char*>(p), 1, e), 0) << p;
  ASSERT_EQ(DBCommit(), 0);  // the files change when the unit is committed
  std::string idx = Read("ChkImg.idx");
  ASSERT_EQ(idx.size(), 4 * 312u);
  std::vector<std::string> got;
  for (size_t i = 0; i < 4; ++i) got.push_back(idx.data() + i * 312 + 4);
  // Looks the names up without regard to position, because all four rows share one entry number
  // and their order among themselves is not what is tested.
  for (const char* n : names) EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n;
  EXPECT_EQ(Read("ChkImg.dat"), "xxxx");
  USHORT count = 0;
  EXPECT_EQ(DBGetChkCount(e, &count), 0);
  // Four images are stored under e, yet the count is 1, so it must not be read as the number of
  // images. An entry without images answers 100 and sets the count back to 0.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DBGetChkCount(e + 1, &count), 100);
  EXPECT_EQ(count, 0);
  // A length beyond the file stores only what the file holds.
  std::ofstream("short.jpg", std::ios::binary) << "ab";
  // Asks for 100 bytes of a two-byte file. The entry number e + 7 belongs to no stored entry, and
  // the image is accepted all the same.
  ASSERT_EQ(DBInsertChkImg(const_cast<char*>("short.jpg"), 100, e + 7), 0);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Read("ChkImg.dat"), "xxxxab");
}

TEST_F(FlatFilesTest, SplitLinesNumberedAcrossRunsInInsertOrder) {
  auto split = [](ULONG owner) {
    SPLIT_INFO s;
    std::memset(&s, 0, sizeof s);
    s.Account_Ref = owner;
    EXPECT_EQ(DBInsertSplitInfo(&s), 0);
    return s.Record_Number;
  };
  EXPECT_EQ(split(7), 1u);
  EXPECT_EQ(split(3), 2u);
  Reconnect();
  // The counter is kept in the files: after 1 and 2, a new connection goes on with 3.
  EXPECT_EQ(split(7), 3u);
  EXPECT_EQ(split(7), 4u);
  ASSERT_EQ(DBCommit(), 0);  // the files change when the unit is committed
  std::string idx = Read("SplInfo.idx");
  ASSERT_EQ(idx.size(), 32u);
  std::vector<std::pair<uint32_t, uint32_t>> rows;
  for (size_t i = 0; i < 4; ++i) {
    uint32_t slot, owner;
    std::memcpy(&slot, idx.data() + i * 8, 4);
    std::memcpy(&owner, idx.data() + i * 8 + 4, 4);
    rows.push_back({owner, slot});
  }
  // Rows are sorted by owner, so the line of entry 3 comes first although it was inserted second.
  EXPECT_EQ(rows[0].first, 3u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(rows[i].first, 7u);
  EXPECT_LT(rows[1].second, rows[2].second);  // lines of one entry in insert order
  EXPECT_LT(rows[2].second, rows[3].second);
}

TEST_F(FlatFilesTest, CountersOnAFreshDatabase) {
  // The odd starting value shows that the call writes its result even when there are no accounts;
  // cats below is preset for the same reason.
  ULONG n = 7;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(DBCommit(), 0);  // the files change when the unit is committed
  EXPECT_EQ(Read("AccNum.idx"), U32s({0}));
  // The whole data file is the account counter, four zero bytes at offset 0, which is also the
  // offset AccNum.idx holds.
  EXPECT_EQ(Read("CvLDB.dat"), U32s({0}));
  ACCOUNT a = MakeAccount("P", "A", "");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  EXPECT_EQ(a.Record_Number, 1);
  short cats = 9;
  EXPECT_EQ(DBSelectCategoryCount(&cats), 0);
  EXPECT_EQ(cats, 0);
}

TEST_F(FlatFilesTest, UnreadableIndexFailsTheCallAndChangesNothing) {
  ACCOUNT a = MakeAccount("Pat", "Cash", "");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  Reconnect();
  // Taken before the obstacle exists, so the later comparison covers the store's files as the last
  // commit left them.
  auto before = Files();
  // The register index, missing at the connect, cannot be made: a directory took its name.
  std::filesystem::create_directory("FLATDB/AInfRefD.idx");
  ACC_INFO e = MakeEntry(1, "01-02-2021", 7);
  char err[512] = "x";
  LONG rc = DBInsertAccountInfo(&e, 1, err);
  EXPECT_NE(rc, 0);
  // 100 is the answer for a row that was not found. A failure must differ from it, or a caller
  // would take a broken store for an empty result.
  EXPECT_NE(rc, 100);
  // The cause in the error text, for the box the caller shows.
  EXPECT_STREQ(err, "The entry of 01-02-2021 could not be stored: access denied.");
  std::filesystem::remove("FLATDB/AInfRefD.idx");
  Reconnect();
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(AddEntry(MakeEntry(1, "01-02-2021", 7)), 1u);  // the failed insert took no number
}

TEST_F(FlatFilesTest, ConnectCreatesTheDirectoryAndReportsFailure) {
  DBDisconnect();
  EXPECT_EQ(isDBConnected(), 0);
  std::filesystem::remove_all("FLATDB");
  Connect();
  EXPECT_TRUE(Exists("CvLDB.dat"));
  EXPECT_EQ(isDBConnected(), 1);
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  // A plain file under the folder's name makes any path below it fail with ENOTDIR, the cause the
  // error text must carry. The preset text in err shows that the message is replaced.
  std::ofstream("FLATDB") << "a file where the directory belongs";
  char err[256] = "old text";
  LONG rc = DBConnectFinance(const_cast<char*>(""), err);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);
  // The cause in words, for the "Database Error" box.
  EXPECT_NE(std::string(err).find("FLATDB"), std::string::npos) << err;
  EXPECT_NE(std::string(err).find(std::strerror(ENOTDIR)), std::string::npos) << err;
  EXPECT_EQ(isDBConnected(), 0);
  std::filesystem::remove("FLATDB");
}

TEST_F(FlatFilesTest, EntryOfAMissingAccountIsStoredWithABeep) {
  // The beep list is kept outside the test, so it is emptied first; the check below then demands
  // exactly one beep.
  platform::dos::test::ClearRecords();
  ULONG n = AddEntry(MakeEntry(42, "05-05-2021", 9));
  EXPECT_EQ(platform::dos::test::Beeps(),
            (std::vector<platform::dos::test::Beep>{{1200, 100}}));
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  // The count call takes the account in Account_Ref and hands the number of entries back in
  // Record_Number, which is no entry number here.
  k.Account_Ref = 42;
  ASSERT_EQ(DBSelectAccount_InfoCount(&k), 0);
  EXPECT_EQ(k.Record_Number, 1u);
  ACC_INFO s;
  std::memset(&s, 0, sizeof s);
  s.Record_Number = n;
  ASSERT_EQ(DBSelectAccount_Info(&s), 0);
  EXPECT_DOUBLE_EQ(s.Balance, 9);
}

TEST_F(FlatFilesTest, UpdateOfAMissingEntryChangesNothing) {
  for (const char* n : {"Checking", "Savings"}) {
    ACCOUNT a = MakeAccount("Pat", n, "");
    ASSERT_EQ(DBInsertAccount(&a), 0);
  }
  AddEntry(MakeEntry(1, "01-01-2021", 5));
  auto before = Files();
  ACC_INFO a = MakeEntry(1, "01-01-2021", 5), b = a;
  a.Record_Number = 77;
  b.Record_Number = 77;
  std::strcpy(b.CrossHolder, "Pat");
  // The new version names a transfer target, so the update has a second account to deal with. With
  // entry 77 missing the call must answer 100 and must not leave a mirror entry in Savings.
  std::strcpy(b.CrossName, "Savings");
  b.Amount = 9;
  char img[] = "";
  EXPECT_EQ(DBUpdateAccountInfo(&a, &b, img), 100);
  EXPECT_EQ(Files(), before);
}

TEST_F(FlatFilesTest, UnreadableDatesSortFirstAndAreCounted) {
  ACCOUNT a = MakeAccount("Pat", "Cash", "");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  AddEntry(MakeEntry(1, "06-01-2021", 1));
  ULONG bad1 = AddEntry(MakeEntry(1, "someday", 2));
  ULONG bad2 = AddEntry(MakeEntry(1, "13-45-2021", 4));
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = 1;
  ASSERT_EQ(DBSelectAccount_InfoCount(&k), 0);
  EXPECT_EQ(k.Record_Number, 3u);
  // Both unreadable dates become day 0, so they keep the order in which they were inserted. The
  // running balances go 2, then 2 + 4 = 6, then 6 + 1 = 7, which is why the readable entry,
  // inserted first, ends at 7.
  ASSERT_EQ(DBOpenAccount_InfoCursor(&k), 0);
  std::vector<ACC_INFO> rows;
  ACC_INFO r;
  while (DBFetchAccount_InfoCursor(&r) == 0) rows.push_back(r);
  DBCloseAccount_InfoCursor();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Record_Number, bad1);  // day number 0 comes before every real day
  EXPECT_EQ(rows[1].Record_Number, bad2);
  EXPECT_STREQ(rows[0].Acc_Date, "SOMEDAY");
  EXPECT_DOUBLE_EQ(rows[2].Balance, 7);
}

TEST_F(FlatFilesTest, DateEditOfAnEntryStoredWithoutItsTargetReplacesTheMirror) {
  for (const char* n : {"Checking", "Savings"}) {
    ACCOUNT a = MakeAccount("Pat", n, "");
    ASSERT_EQ(DBInsertAccount(&a), 0);
  }
  // The two halves of a transfer are built by hand: t takes 10 out of account 1 and m puts 10 into
  // account 2, each naming the other through CrossAcc and CrossNum.
  ACC_INFO t = MakeEntry(1, "01-02-2021", -10);  // stored without CrossHolder / CrossName
  t.CrossAcc = 2;
  char err[512] = "";
  ASSERT_EQ(DBInsertAccountInfo(&t, 1, err), 0);
  ACC_INFO m = MakeEntry(2, "01-02-2021", 10);
  m.CrossRec = 1;
  m.CrossAcc = 1;
  m.CrossNum = t.Record_Number;
  ASSERT_EQ(DBInsertAccountInfo(&m, 1, err), 0);
  // The link back to m needs a second call, because m has no number until it is inserted.
  t.CrossNum = m.Record_Number;
  ASSERT_EQ(DBUpdateAccountInfoCross(&t), 0);
  ACC_INFO before = t, after = t;
  std::strcpy(before.CrossHolder, "Pat");  // as the register shows it
  std::strcpy(before.CrossName, "Savings");
  std::strcpy(after.CrossHolder, "Pat");
  std::strcpy(after.CrossName, "Savings");
  std::strcpy(after.Acc_Date, "01-03-2021");
  char img[] = "";
  ASSERT_EQ(DBUpdateAccountInfo(&before, &after, img), 0);
  // The reload brought back the empty stored target, so the pair was made again.
  ACC_INFO s;
  std::memset(&s, 0, sizeof s);
  s.Record_Number = t.Record_Number;
  ASSERT_EQ(DBSelectAccount_Info(&s), 0);
  EXPECT_EQ(s.CrossAcc, 2);
  // A larger number proves a new mirror was inserted, not the old one edited, as entry numbers are
  // not given out again after a delete. The old mirror must then be gone, or account 2 would count
  // the transfer twice.
  EXPECT_GT(s.CrossNum, m.Record_Number);
  ACC_INFO old;
  std::memset(&old, 0, sizeof old);
  old.Record_Number = m.Record_Number;
  EXPECT_EQ(DBSelectAccount_Info(&old), 100);
  ACC_INFO now;
  std::memset(&now, 0, sizeof now);
  now.Record_Number = s.CrossNum;
  ASSERT_EQ(DBSelectAccount_Info(&now), 0);
  EXPECT_STREQ(now.Acc_Date, "01-03-2021");
  // The new mirror carries the new date and the opposite sign of t's amount, -10 becoming 10.
  EXPECT_DOUBLE_EQ(now.Amount, 10);
}

}  // namespace
