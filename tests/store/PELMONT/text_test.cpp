// Texts and amounts reach the database as values, never as statement text: any byte string
// that fits its field comes back unchanged and the caller's record is left as it was.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "pelmont_fixture.h"
#include "texthelpers.h"

namespace {

// Blanks at the end are dropped and nothing else: "trailing blanks   " is expected back as
// "trailing blanks", while " leading blank" keeps its first character and control bytes stay. A
// text of blanks alone gives an empty string. The text must be terminated and not null.
std::string Trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Compares the whole object, bytes behind a text's terminator included, so a store call that
// merely pads or clears a field is noticed too. T has to be a plain record for which a byte
// comparison makes sense.
template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST_F(PelmontTest, HostileAndHighByteTextsRoundTripUnchanged) {
  // None of these may hold a zero byte, because they travel through c_str() and "%s" and would be
  // cut there.
  const std::string cases[] = {
      "O'Brien's",
      "back\\slash\\",
      "'; DROP TABLE ACCOUNTS; --",
      "%s%n%d $1 \"quoted\"",
      "Caf\xE9 cr\xE8me",
      "\x80\x81\x9F\xA0\xFF control\x01\x1F",
      std::string(40, 'W'),  // the holder and name fields' full width
      "trailing blanks   ",
      " leading blank",
  };
  int i = 0;
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    char name[16];
    // The name differs in each pass ("Acct 0", "Acct 1" and so on), so the lookup by holder and
    // name finds this pass's row. The increment comes after the trace has taken the number, and i
    // ends as the count of cases, 9, which the checks after the loop rely on.
    std::snprintf(name, sizeof name, "Acct %d", i++);
    ACCOUNT a = MakeAccount(text.c_str(), name);
    // The text is passed as an argument, not as the format, since one case contains %s%n%d itself.
    std::snprintf(a.Comments, sizeof a.Comments, "%s", text.c_str());
    // Taken after the last field is filled, so any difference found later comes from the insert.
    ACCOUNT before = a;
    ASSERT_EQ(DBInsertAccount(&a), 0);
    EXPECT_TRUE(SameBytes(a, before)) << "DBInsertAccount changed the caller's record";

    // The insert leaves the record as it was, number included, so the number has to be looked up
    // through a fresh record.
    ACCOUNT found = MakeAccount(text.c_str(), name);
    ASSERT_EQ(DBSelectAccountRecNum(&found), 0);
    ACCOUNT back;
    // With everything but the number cleared, the holder checked below can come from nowhere but
    // the store.
    std::memset(&back, 0, sizeof back);
    back.Record_Number = found.Record_Number;
    ASSERT_EQ(DBSelectAccountFromNumber(&back), 0);
    EXPECT_EQ(std::string(back.Account_Holder), Trimmed(text.c_str()));

    // Forty W's double to 80 characters, more than the payee takes. The checks below therefore
    // compare with what the entry's own fields hold, not with the text they were filled from.
    std::string payee = text + text;  // up to the payee's width of 60
    ACC_INFO e = MakeEntry(found.Record_Number, "01-05-2024", -1.0, payee.c_str());
    std::snprintf(e.Memo, sizeof e.Memo, "%s", text.c_str());
    std::snprintf(e.Chk_Num, sizeof e.Chk_Num, "%s", text.c_str());
    char error[512];
    ASSERT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
    // Here the number is read from the entry itself after the insert, unlike the account's above.
    ACC_INFO stored = Stored(e.Record_Number);
    EXPECT_EQ(std::string(stored.Payee), Trimmed(e.Payee));
    EXPECT_EQ(std::string(stored.Memo), Trimmed(e.Memo));
    EXPECT_EQ(std::string(stored.Chk_Num), Trimmed(e.Chk_Num));
  }
  // The admin connection sees the rows once they are committed, so the count has to come after
  // this.
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACCOUNTS"), i);

  // The holder cursor gives every hostile holder back as a holder.
  ACCOUNT h;
  // One clearing is enough, as the fetched rows are counted and their contents are not looked at.
  // The nine holders differ even without trailing blanks, so nine rows are due.
  std::memset(&h, 0, sizeof h);
  ASSERT_EQ(DBOpenAccountHolderCursor(), 0);
  int holders = 0;
  while (DBFetchAccountHolderCursor(&h) == 0) ++holders;
  DBCloseAccountHolderCursor();
  EXPECT_EQ(holders, i);
}

// Keys are compared without trailing blanks, and texts come back without the blanks that the
// fixed-width columns add (what is stored keeps them: the columns are CHAR).
TEST_F(PelmontTest, LookupKeysIgnoreTrailingBlanksAndTextsComeBackUnpadded) {
  ACCOUNT stored = MakeAccount("Holder", "Checking", "12-34");
  ASSERT_EQ(DBInsertAccount(&stored), 0);
  ACCOUNT a = MakeAccount("Holder   ", "Checking   ");
  // A mark that the select has to overwrite with the stored number.
  std::snprintf(a.Account_Number, sizeof a.Account_Number, "keep");
  ASSERT_EQ(DBSelectAccount(&a), 0);
  EXPECT_EQ(a.Record_Number, 1);
  EXPECT_STREQ(a.Account_Number, "12-34");
  EXPECT_STREQ(a.Account_Holder, "Holder   ");  // the key stays as given
  ASSERT_EQ(DBCommit(), 0);
  // PostgreSQL drops the trailing blanks of a CHAR value cast straight to text. Going through
  // bytea keeps them, so "12-34" and its 35 blanks are compared in full.
  EXPECT_EQ(admin().Value("SELECT ACCOUNT_NUMBER::bytea::text FROM ACCOUNTS"),
            admin().Value("SELECT rpad('12-34', 40)::bytea::text"))
      << "the stored row keeps its width";

  ACCOUNT_TYPES t{};
  t.Record_Number = 3;
  ASSERT_EQ(DBSelectAccount_Type(&t), 0);
  EXPECT_STREQ(t.Description, "CREDIT CARD");
  // The same record is used again on purpose: "CHECKING" is shorter than the "CREDIT CARD" it
  // replaces, and no rest of the longer text may show.
  ASSERT_EQ(DBOpenAccount_TypesCursor(), 0);
  ASSERT_EQ(DBFetchAccount_TypesCursor(&t), 0);
  EXPECT_STREQ(t.Description, "CHECKING");
  DBCloseAccount_TypesCursor();

  CLASS c{};
  CopyText(c.Name, "Work");
  CopyText(c.Descrip, "Paid by the firm");
  ASSERT_EQ(DBInsertClass(&c), 0);
  // Just the key is filled in, so the description must come from the stored row.
  CLASS found{};
  CopyText(found.Name, "Work");
  ASSERT_EQ(DBSelectClassName(&found), 0);
  EXPECT_STREQ(found.Descrip, "Paid by the firm");

  MEMORIZED m{};
  m.Trans_Type = 2;
  CopyText(m.Payee, "Grocer");
  CopyText(m.Memo, "Weekly");
  ASSERT_EQ(DBInsertMemorized(&m), 0);
  MEMORIZED back{};
  // A memorized entry is looked up by type and payee together; the memo starts empty and is filled
  // by the select.
  back.Trans_Type = 2;
  CopyText(back.Payee, "Grocer");
  ASSERT_EQ(DBSelectMemorized(&back), 0);
  EXPECT_STREQ(back.Memo, "Weekly");
}

TEST_F(PelmontTest, AmountsReachTheServerRoundedToTheCentAndNonNumbersAreRefused) {
  USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_NE(acc, 0);
  // 12.346 is kept as 12.35, and the next entry's balance is 12.35 + 7.50 = 19.85. Both are read
  // as text on the server, which shows the stored decimals without a trip through double.
  ULONG a = AddEntry(acc, "01-05-2024", 12.346);
  ULONG b = AddEntry(acc, "01-06-2024", 7.5);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Value("SELECT AMOUNT::text FROM ACC_INFO WHERE RECORD_NUMBER = " +
                          std::to_string(a)),
            "12.35");
  EXPECT_EQ(admin().Value("SELECT BALANCE::text FROM ACC_INFO WHERE RECORD_NUMBER = " +
                          std::to_string(b)),
            "19.85");

  ACC_INFO bad = MakeEntry(acc, "01-07-2024", std::nan(""));
  char error[512] = "x";
  EXPECT_EQ(DBInsertAccountInfo(&bad, 1, error), 100);
  EXPECT_GT(std::strlen(error), 0u);
  ACC_INFO huge = MakeEntry(acc, "01-07-2024", 1e12);  // beyond DECIMAL(9,2)
  EXPECT_EQ(DBInsertAccountInfo(&huge, 1, error), 100);
  EXPECT_STREQ(error,
               "The amount 1000000000000.00 is beyond 9,999,999.99, the most this store keeps "
               "either way.");
  // The two refusals leave the store usable: this commit succeeds, and the count and balance are
  // still those of the first two entries.
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 2);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 19.85);

  ACC_INFO nodate = MakeEntry(acc, "13/45/2024", 1.0);
  EXPECT_EQ(DBInsertAccountInfo(&nodate, 1, error), 100);
  EXPECT_GT(std::strlen(error), 0u);
}

// An entry that would carry the account's balance (or its own running balance) past the
// columns' 9,999,999.99 is refused with that reason in words, and nothing of it is stored;
// the largest balance the columns keep is taken.
TEST_F(PelmontTest, AnEntryCarryingTheBalancePastTheColumnsIsRefusedInWords) {
  USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_NE(acc, 0);
  AddEntry(acc, "01-05-2024", 9999999.00);
  ASSERT_EQ(DBCommit(), 0);
  // The cases build on one another, so their order matters. From 9,999,999.00, adding 1.00 would
  // give 10,000,000.00 and is refused; 0.99 reaches 9,999,999.99 and is taken; 0.01 more is
  // refused. Taking off 9,999,999.99 gives 0, and doing so again gives -9,999,999.99, the lowest
  // balance kept, so a further -0.01 is refused.
  struct Case {
    double amount;
    bool taken;
  } cases[] = {{1.00, false},        {0.99, true},         {0.01, false},
               {-9999999.99, true}, {-9999999.99, true}, {-0.01, false}};
  // The expected balance, moved on by the entries that are taken.
  double balance = 9999999.00;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    ACC_INFO e = MakeEntry(acc, "01-06-2024", c.amount);
    char error[512] = "x";
    const LONG rc = DBInsertAccountInfo(&e, 1, error);
    if (c.taken) {
      EXPECT_EQ(rc, 0) << error;
      balance += c.amount;
    } else {
      EXPECT_EQ(rc, 100);
      char expected[300];
      std::snprintf(expected, sizeof expected,
                    "The entry of %.2f would carry the balance of account %u past "
                    "9,999,999.99, the most this store keeps either way; it was not stored.",
                    c.amount, unsigned(acc));
      EXPECT_STREQ(error, expected);
    }
    // Committing after a refusal as well shows that the refused call left nothing behind for the
    // commit to keep.
    ASSERT_EQ(DBCommit(), 0);
    // Sums of cents are not exact in double; the tolerance stays well below one cent.
    EXPECT_NEAR(AccountBalance(acc), balance, 0.001);
  }
  // The opening entry and the three that were taken.
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 4);
}
