// Hostile and broken input at the edges: values that would poison the store, paths that leave
// the statement's folder, and batch lists whose files cannot be imported. Each case checks
// what was stored and what the user was told.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cmath>

#include "batchimport.h"
#include "batch_fixture.h"
#include "exchange_fixture.h"
#include "qifreader.h"

using ::testing::HasSubstr;

namespace {

class HostileQif : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = InsertAccount("Home", "Checking");
  }
  // Imports content as in.qif; the messages shown (standard error) into *messages.
  LONG Import(const std::string& content, std::string* messages) {
    WriteFile("in.qif", content);
    ACCOUNT a = AccountKey("Home", "Checking");
    ULONG d = 0, w = 0, i = 0;
    ::testing::internal::CaptureStderr();
    LONG rc = ImportQIF("in.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0);
    *messages = ::testing::internal::GetCapturedStderr();
    deposits_ = d;
    withdrawals_ = w;
    images_ = i;
    return rc;
  }
  ACCOUNT Stored() {
    ACCOUNT a = AccountKey("Home", "Checking");
    EXPECT_EQ(DBSelectAccount(&a), 0);
    return a;
  }
  ACCOUNT target_;
  ULONG deposits_ = 0, withdrawals_ = 0, images_ = 0;
};

// An entry whose amount no store keeps, or whose date is no date, is skipped and named with
// its line; the entries around it are stored and the balance stays a real number.
TEST_F(HostileQif, EntriesWithImpossibleValuesAreSkippedAndReported) {
  struct Case {
    const char* line;     // the bad line of the second entry
    const char* reason;   // what the report says
  } cases[] = {
      {"T1e308", "not an amount"},
      {"T-1e308", "not an amount"},
      {"T12abc", "not an amount"},
      {"Tinf", "not an amount"},
      {"T10000000", "amount beyond 9,999,999.99"},
      {"T-10,000,000.00", "amount beyond 9,999,999.99"},
      {"T99999999999999999999", "amount beyond 9,999,999.99"},
      {"D99/99/9999", "not a date from 1980 to 2079"},
      {"D//", "not a date from 1980 to 2079"},
      {"D02/30/2003", "not a date from 1980 to 2079"},
      {"D1/5/1975", "not a date from 1980 to 2079"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DBDisconnect();
    std::filesystem::remove_all("FLATDB");
    char err[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0);
    target_ = InsertAccount("Home", "Checking");
    const bool dateLine = c.line[0] == 'D';
    std::string messages;
    ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^",
                           dateLine ? c.line : "D1/6/2003", dateLine ? "T-2" : c.line,
                           "LPoisoned:Category", "^", "D1/7/2003", "T-3", "^"}),
                     &messages),
              0);
    EXPECT_THAT(messages, HasSubstr("line " + std::string(dateLine ? "5" : "6") + ": " + c.reason));
    EXPECT_THAT(messages, HasSubstr(c.line + 1));
    auto rows = Register(target_.Record_Number);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(double(rows[0].Amount), -1.0);
    EXPECT_DOUBLE_EQ(double(rows[1].Amount), -3.0);
    EXPECT_EQ(withdrawals_, 2) << "the skipped entry counts nothing";
    const ACCOUNT a = Stored();
    EXPECT_TRUE(std::isfinite(a.Account_Balance));
    EXPECT_DOUBLE_EQ(a.Account_Balance, -4.0);
    EXPECT_EQ(CategoryNumber(0, "Poisoned"), 0u) << "nothing of the skipped entry is stored";
  }
}

TEST_F(HostileQif, TheLargestAmountsEveryStoreKeepsAreTaken) {
  std::string messages;
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T9,999,999.99", "^", "D1/6/2003",
                         "T-9999999.99", "^"}),
                   &messages),
            0);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(Register(target_.Record_Number).size(), 2u);
}

// A category path whose full name would pass 254 characters is malformed: refused before any
// of its levels is made, whether in a register entry, a split or the category list.
TEST_F(HostileQif, CategoryPathsLongerThanAFullNameAreRefusedWhole) {
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += (i ? ":" : "") + std::string("level") + std::to_string(i);
  const std::string fits = std::string(40, 'a') + ":" + std::string(40, 'b');
  std::string messages;
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", ("L" + deep).c_str(), "^", "D1/6/2003",
                         "T-2", ("S" + deep).c_str(), "$-2", "^", "D1/7/2003", "T-3",
                         ("L" + fits).c_str(), "^", "!Type:Cat", ("N" + deep).c_str(), "E", "^"}),
                   &messages),
            0);
  EXPECT_THAT(messages, HasSubstr("3 records"));
  EXPECT_THAT(messages, HasSubstr("line 4: category path longer than 254 characters"));
  EXPECT_EQ(CategoryNumber(0, "level0"), 0u);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].Category, 0u);
}

// An image path is taken inside the QIF file's folder only, as a regular file of at most
// 64 MiB reached without a link: absolute paths, paths that leave the folder, links in any part
// of the path (out of it to the user's 0600 secret or a device, or inside it), pipes and
// folders are refused with the reason and the entry is stored without them; the user's 0600
// file is stored with its bytes; a missing file is passed over in silence.
TEST_F(HostileQif, ImagePathsStayInsideTheFilesFolder) {
  std::filesystem::create_directory("stmt");
  WriteFile("stmt/check.jpg", std::string(100, 'c'));
  WriteFile("outside.jpg", std::string(100, 'o'));
  WriteFile("secret", "password hashes");
  ::chmod("secret", 0600);
  WriteFile("stmt/mine.jpg", "mine");
  ::chmod("stmt/mine.jpg", 0600);
  std::filesystem::create_directory_symlink("/etc", "stmt/etc");
  std::filesystem::create_symlink("check.jpg", "stmt/inside.jpg");
  std::filesystem::create_symlink("../secret", "stmt/secret.jpg");
  std::filesystem::create_symlink("/dev/null", "stmt/null.jpg");
  ASSERT_EQ(::mkfifo("stmt/fifo.jpg", 0600), 0);
  std::filesystem::create_directory("stmt/dir");
  struct Case {
    const char* image;
    const char* reason;  // "" for an image that is stored (or missing, stored == nullptr)
    const char* stored;  // the bytes stored, nullptr for none
  } cases[] = {
      {"check.jpg", "", "cccccccccccccccccccccccccccccccccccccccccccccccccc"
                        "cccccccccccccccccccccccccccccccccccccccccccccccccc"},
      {"./sub/../check.jpg", "", "cccccccccccccccccccccccccccccccccccccccccccccccccc"
                                 "cccccccccccccccccccccccccccccccccccccccccccccccccc"},
      {"inside.jpg", "inside.jpg goes through a link", nullptr},
      {"mine.jpg", "", "mine"},
      {"missing.jpg", "", nullptr},
      {"/etc/hostname", "absolute", nullptr},
      {"C:\\checks\\1.jpg", "absolute", nullptr},
      {"../outside.jpg", "leaves the QIF file's folder", nullptr},
      {"..\\outside.jpg", "leaves the QIF file's folder", nullptr},
      {"etc/passwd", "etc/passwd goes through a link", nullptr},
      {"secret.jpg", "secret.jpg goes through a link", nullptr},
      {"null.jpg", "null.jpg goes through a link", nullptr},
      {"fifo.jpg", "fifo.jpg is a pipe (FIFO)", nullptr},
      {"dir", "dir is a folder", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const std::string qif =
        CrLf({"!Type:Bank", "D1/5/2003", "T-1", (std::string("I") + c.image).c_str(), "^"});
    WriteFile("stmt/in.qif", qif);
    ACCOUNT a = AccountKey("Home", "Checking");
    ULONG d = 0, w = 0, i = 0;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(ImportQIF("stmt/in.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    auto rows = Register(target_.Record_Number);
    ASSERT_FALSE(rows.empty());
    USHORT count = 0;
    DBGetChkCount(rows.back().Record_Number, &count);
    if (c.reason[0] == '\0') {
      EXPECT_EQ(messages, "");
    } else {
      EXPECT_THAT(messages, HasSubstr("Import File Error"));
      EXPECT_THAT(messages, HasSubstr(c.reason));
    }
    EXPECT_EQ(i, c.stored ? 1 : 0);
    EXPECT_EQ(count, c.stored ? 1 : 0);
    if (c.stored) {
      ASSERT_EQ(DBGetChkImg(rows.back().Record_Number, const_cast<char*>("back.jpg")), 0);
      EXPECT_EQ(ReadFile("back.jpg"), c.stored);
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo("stmt/fifo.jpg"));
}

// The image is opened when its line is read and the store takes it from that open file. When
// the path is swapped between that check and the store call (here: as its entry is stored)
// for a link out of the folder, a pipe, a folder, or a folder of its path for a link, the
// entry is stored without the image and the report names it; the outside file's bytes never
// reach the store.
TEST_F(HostileQif, AnImageSwappedAfterItsCheckIsNotStored) {
  namespace fs = std::filesystem;
  fs::create_directory("stmt");
  fs::create_directory("elsewhere");
  WriteFile("secret", "password hashes");
  WriteFile("elsewhere/check.jpg", "outside");
  WriteFile("stmt/in.qif",
            CrLf({"!Type:Bank", "D1/5/2003", "T-1", "Iscans/check.jpg", "^"}));
  struct Case {
    const char* what;
    const char* swapped;  // what is replaced: the image or its folder
    void (*swap)(const std::string& path);
    const char* reason;
  } cases[] = {
      {"link", "stmt/scans/check.jpg",
       [](const std::string& p) { fs::create_symlink("../../secret", p); }, "is now a link"},
      {"pipe", "stmt/scans/check.jpg",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is now a pipe (FIFO)"},
      {"folder", "stmt/scans/check.jpg", [](const std::string& p) { fs::create_directory(p); },
       "is now a folder"},
      {"folder link", "stmt/scans",
       [](const std::string& p) { fs::create_directory_symlink("../elsewhere", p); },
       "now goes through a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("stmt/scans");
    fs::create_directory("stmt/scans");
    WriteFile("stmt/scans/check.jpg", "checked");
    const std::string swapped = c.swapped;
    g_rec.beforeEntryInsert = [&](int) {
      fs::remove_all(swapped);
      c.swap(swapped);
    };
    ACCOUNT a = AccountKey("Home", "Checking");
    ULONG d = 0, w = 0, i = 0;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(ImportQIF("stmt/in.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    g_rec.beforeEntryInsert = nullptr;
    EXPECT_THAT(messages, HasSubstr(std::string("scans/check.jpg ") + c.reason)) << messages;
    EXPECT_EQ(i, 0);
    auto rows = Register(target_.Record_Number);
    ASSERT_FALSE(rows.empty());
    USHORT count = 7;
    DBGetChkCount(rows.back().Record_Number, &count);
    EXPECT_EQ(count, 0) << "the entry is stored without the image";
  }
  fs::remove_all("stmt/scans");
}

// The reader takes a file line by line: a line without an end that is longer than any record
// does not make it hold the whole file, and the records after it are read.
TEST_F(HostileQif, AnEndlessLineIsCutAndTheRestIsRead) {
  std::string content = "!Type:Bank\r\nP" + std::string(3 * 1024 * 1024, 'x') +
                        "\r\nD1/5/2003\r\nT-1\r\n^\r\n";
  std::string messages;
  ASSERT_EQ(Import(content, &messages), 0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].Payee), std::string(60, 'x'));
}

// The fixture the readers' fuzzing starts from: every hostile value of one file at once.
TEST_F(HostileQif, TheHostileFixtureStoresOnlyWhatIsSound) {
  ACCOUNT a = AccountKey("Home", "Checking");
  ULONG d = 0, w = 0, i = 0;
  const std::string path = std::string(CVL_FIXTURES) + "/qif/hostile-values.qif";
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(ImportQIF(path.c_str(), &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(messages, HasSubstr("7 records"));
  EXPECT_THAT(messages, HasSubstr("absolute"));
  EXPECT_THAT(messages, HasSubstr("leaves the QIF file's folder"));
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 2u);  // the entries with a refused image, stored without it
  EXPECT_EQ(i, 0);
  EXPECT_EQ(w, 2);
  EXPECT_DOUBLE_EQ(Stored().Account_Balance, -2.0);
  short categories = -1;
  DBSelectCategoryCount(&categories);
  EXPECT_EQ(categories, 0);
}

// A commit the store refuses is reported and ends the reading: nothing after it is stored,
// and the caller is told the file did not go in.
TEST_F(HostileQif, ARefusedCommitStopsTheImportAndIsReported) {
  g_rec.commits = 0;  // the target account's own commit is behind us
  g_rec.failCommitAt = 2;  // the second entry's commit
  std::string messages;
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "D1/6/2003", "T-2", "^",
                         "D1/7/2003", "T-3", "^"}),
                   &messages),
            QIF_COMMIT_FAILED);
  EXPECT_THAT(messages, HasSubstr("2 of 3 entries are stored: those dated up to 01-06-2003"));
  EXPECT_EQ(Register(target_.Record_Number).size(), 2u) << "the third entry was not stored";
  EXPECT_EQ(g_rec.commits, 2);
}

// Budgets the store refuses are reported, not lost without a word.
TEST_F(HostileQif, RefusedBudgetsAreReported) {
  g_rec.failBudgets = true;
  std::string messages;
  EXPECT_EQ(Import(CrLf({"!Type:Cat", "NFood", "E", "B100", "B120", "^"}), &messages), 0);
  EXPECT_THAT(messages, HasSubstr("The budget of month 1 of category Food could not be stored"));
  EXPECT_THAT(messages, HasSubstr("month 2"));
}

using HostileBatch = BatchListTest;

// Every file of the list that cannot be imported is reported with its name and the reason,
// and counted; the others go in.
TEST_F(HostileBatch, FilesThatCannotBeImportedAreReportedByNameAndCounted) {
  WriteFile("good.qif", "!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\n");
  std::filesystem::create_directory("folder.qif");
  ASSERT_EQ(::mkfifo("fifo.qif", 0600), 0);
  // UTF-16 text: no line of it is QIF.
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\n")) utf16 += {ch, '\0'};
  WriteFile("utf16.qif", utf16);
  WriteFile("unreadable.qif", "!Type:Bank\r\n");
  ::chmod("unreadable.qif", 0);
  const bool root = ::geteuid() == 0;  // root reads it anyway
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing.qif", "the file does not exist"},
      {"folder.qif", "not a regular file"},
      {"fifo.qif", "not a regular file"},
      {"utf16.qif", "the file holds nothing a QIF file holds"},
      {"/dev/zero", "not a regular file"},
  };
  std::string list = "good.qif,H,Good,0,0\r\n";
  for (const Case& c : cases) list += std::string(c.file) + ",H,A,0,0\r\n";
  if (!root) list += "unreadable.qif,H,A,0,0\r\n";
  ULONG failures = 0;
  const std::string err = Run(list, &failures);
  EXPECT_EQ(failures, std::size(cases) + (root ? 0 : 1));
  for (const Case& c : cases)
    EXPECT_THAT(err, HasSubstr("Batch import of " + std::string(c.file) + " failed: " + c.reason));
  if (!root) {
    EXPECT_THAT(err, HasSubstr("Batch import of unreadable.qif failed: not a regular file, or no permission"));
  }
  ACCOUNT good;
  ASSERT_TRUE(FindAccount("H", "Good", &good));
  EXPECT_EQ(Register(good.Record_Number).size(), 1u);
}

TEST_F(HostileBatch, AnUnreadableListIsOneReportedFailure) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunBatchImport("nope.txt"), 1u);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("Batch import of nope.txt failed: the list cannot be read"));
}

// CR, LF and CR LF all end a line of the list.
TEST_F(HostileBatch, EveryLineEndEndsAListLine) {
  WriteFile("a.qif", "!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\n");
  for (const char* end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(int(end[0]));
    WriteFile("list.txt", std::string("a.qif,H,One,0,0") + end + "a.qif,H,Two,0,0" + end);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunBatchImport("list.txt"), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "a.qif,H,One,0,0\r\na.qif,H,Two,0,0\r\n\r\n");
    ACCOUNT one, two;
    EXPECT_TRUE(FindAccount("H", "One", &one));
    EXPECT_TRUE(FindAccount("H", "Two", &two));
  }
}

}  // namespace
