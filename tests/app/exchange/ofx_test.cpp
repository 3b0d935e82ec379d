// The OFX/QFX reader: small fixtures in both forms, and statement files of other programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doserror.h"
#include "ofxreader.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(CVL_FIXTURES) + "/" + name; }

// A statement read and released by the test.
struct Statement {
  OFX_FILE_STRUCT f;
  LONG rc;
  explicit Statement(const std::string& path) {
    std::memset(&f, 0, sizeof f);
    rc = ImportOFX(path.c_str(), &f);
  }
  ~Statement() { FreeOFXStatement(&f); }
};

std::vector<const STMTTRN_STRUCT*> List(const STMTRS_STRUCT& s) {
  std::vector<const STMTTRN_STRUCT*> out;
  for (const STMTTRN_STRUCT* t = s.BankTranList.StmtTrn; t; t = t->Next) out.push_back(t);
  return out;
}

// The statement part of the tree as text, for comparing two trees.
std::string Describe(const STMTRS_STRUCT& s) {
  std::string out = std::string(s.CURDEF) + "|" + s.BankAcctFrom.BankID + "|" +
                    s.BankAcctFrom.AcctID + "|" + s.BankAcctFrom.AcctType + "|" +
                    s.BankTranList.DTSTART + "|" + s.BankTranList.DTEND + "|" +
                    s.LedgerBal.BALAMT + "|" + s.LedgerBal.DTASOF + "\n";
  for (const STMTTRN_STRUCT* t : List(s))
    out += std::string(t->TRNTYPE) + "|" + t->DTPOSTED + "|" + t->TRNAMT + "|" + t->FITID + "|" +
           t->REFNUM + "|" + t->CHECKNUM + "|" + t->NAME + "|" + t->MEMO + "\n";
  return out;
}

std::string DescribeBody(const OFX_FILE_STRUCT& f) {
  const SONRS_STRUCT& so = f.OFX.SignOnMsg.SONRS;
  const STMTTRNRS_STRUCT& rs = f.OFX.BankMsgSrSV1.StmtTrnRS;
  std::string out = std::string(so.Status.Code) + "|" + so.Status.Severity + "|" + so.DTServer +
                    "|" + so.Language + "|" + so.FI.Org + "|" + so.FI.FID + "\n" + rs.TRNUID +
                    "|" + rs.Status.Code + "|" + rs.Status.Severity + "\n" + Describe(rs.StmTRS);
  for (LONG i = 0; i < f.OFX.sCCMsgSrSV1Count; ++i)
    out += std::string("CC ") + f.OFX.CCMsgSrSV1[i].StmtTrnRS.TRNUID + "\n" +
           Describe(f.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS);
  return out;
}

TEST(OfxReader, SgmlStatementValuesEndAtLineEndEndTagOrNextTag) {
  Statement s(Fixture("ofx/sgml-bank.ofx"));
  ASSERT_EQ(s.rc, 0);
  EXPECT_STREQ(s.f.OFXHeader, "100");
  EXPECT_STREQ(s.f.DATA, "OFXSGML");
  EXPECT_STREQ(s.f.Version, "102");
  EXPECT_STREQ(s.f.NEWFILEUID, "<NONE>");  // "<" belongs to a header value
  EXPECT_STREQ(s.f.OFX.SignOnMsg.SONRS.FI.Org, "First Bank");
  EXPECT_STREQ(s.f.OFX.SignOnMsg.SONRS.FI.FID, "1234");
  const STMTRS_STRUCT& st = s.f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS;
  EXPECT_STREQ(st.CURDEF, "USD");  // the first statement response (the second is in BankMore)
  EXPECT_STREQ(st.BankAcctFrom.AcctID, "0012345   ");  // trailing blanks kept
  EXPECT_STREQ(s.f.OFX.BankMsgSrSV1.StmtTrnRS.Status.Severity, "INFO");
  auto t = List(st);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_STREQ(t[0]->DTPOSTED, "20240105120000.000[");  // 19 characters of 29
  EXPECT_STREQ(t[0]->NAME, "Grocery Store");
  EXPECT_STREQ(t[0]->MEMO, "Weekly shop");
  EXPECT_STREQ(t[1]->TRNAMT, "-100000.00");
  EXPECT_STREQ(t[1]->CHECKNUM, "1001");
  EXPECT_STREQ(t[1]->NAME, "");  // followed at once by the next tag
  EXPECT_STREQ(t[1]->MEMO, "Rent");
  EXPECT_STREQ(t[2]->NAME, "");  // tags are case-sensitive
  EXPECT_STREQ(t[2]->MEMO, "");  // not taken from another transaction
  EXPECT_STREQ(t[2]->REFNUM, "R-9");
  EXPECT_EQ(s.f.OFX.CCMsgSrSV1, nullptr);
  EXPECT_EQ(s.f.OFX.sCCMsgSrSV1Count, 0);
}

TEST(OfxReader, XmlFormGivesTheSameTree) {
  Statement sgml(Fixture("ofx/sgml-bank.ofx"));
  Statement xml(Fixture("ofx/xml-bank.ofx"));
  ASSERT_EQ(xml.rc, 0);
  EXPECT_EQ(DescribeBody(xml.f), DescribeBody(sgml.f));
  EXPECT_STREQ(xml.f.Version, "");  // the OFX 2 header has no "KEY:" lines
}

TEST(OfxReader, SeveralCreditCardStatementsAndABankStatement) {
  Statement s(Fixture("ofx/cc-multi.ofx"));
  ASSERT_EQ(s.rc, 0);
  ASSERT_EQ(s.f.OFX.sCCMsgSrSV1Count, 3);
  const char* ids[] = {"4111-1", "4111-2", "4111-3"};
  size_t counts[] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    const STMTRS_STRUCT& st = s.f.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS;
    EXPECT_STREQ(st.BankAcctFrom.AcctID, ids[i]);
    EXPECT_EQ(List(st).size(), counts[i]);
  }
  EXPECT_STREQ(s.f.OFX.CCMsgSrSV1[0].StmtTrnRS.StmTRS.LedgerBal.BALAMT, "-1.00");
  EXPECT_STREQ(List(s.f.OFX.CCMsgSrSV1[2].StmtTrnRS.StmTRS)[0]->MEMO, "m3");
  EXPECT_STREQ(List(s.f.OFX.CCMsgSrSV1[2].StmtTrnRS.StmTRS)[1]->MEMO, "");
  const STMTRS_STRUCT& bank = s.f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS;
  EXPECT_STREQ(bank.BankAcctFrom.AcctID, "999");
  ASSERT_EQ(List(bank).size(), 1u);
}

// A file that ends before its statement does (a download broken off) is refused whole as
// incomplete, in words: cut anywhere inside its transaction list, or before "</OFX>". A whole
// statement without transactions still opens.
TEST(OfxReader, TruncatedAndMissingFiles) {
  Statement cut(Fixture("ofx/truncated.ofx"));  // no "</OFX>"
  EXPECT_EQ(cut.rc, -LONG(OFX_INCOMPLETE));
  EXPECT_STREQ(cut.f.Version, "");
  EXPECT_EQ(cut.f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn, nullptr);
  EXPECT_THAT(OfxOpenFailureText(cut.rc), ::testing::HasSubstr("incomplete"));

  std::ifstream in(Fixture("real/ofx/ofxparse-bank_medium.ofx"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  const size_t list = whole.find("<BANKTRANLIST>"), listEnd = whole.find("</BANKTRANLIST>");
  ASSERT_NE(list, std::string::npos);
  ASSERT_NE(listEnd, std::string::npos);
  for (size_t at : {list + 5, list + 14, (list + listEnd) / 2, listEnd + 3}) {
    OFX_FILE_STRUCT f;
    std::memset(&f, 0, sizeof f);
    EXPECT_EQ(ParseOFX(whole.substr(0, at), &f), -LONG(OFX_INCOMPLETE)) << "cut at " << at;
    EXPECT_EQ(f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn, nullptr);
    FreeOFXStatement(&f);
  }
  // Cut inside the list and then closed by a later part of the file: still incomplete.
  OFX_FILE_STRUCT f;
  std::memset(&f, 0, sizeof f);
  EXPECT_EQ(ParseOFX(whole.substr(0, (list + listEnd) / 2) + whole.substr(list), &f),
            -LONG(OFX_INCOMPLETE));
  FreeOFXStatement(&f);
  const std::string empty =
      "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1"
      "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101</BANKTRANLIST></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1></OFX>\n";
  std::memset(&f, 0, sizeof f);
  EXPECT_EQ(ParseOFX(empty, &f), 0);
  EXPECT_STREQ(f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankAcctFrom.AcctID, "1");
  FreeOFXStatement(&f);

  Statement missing("no/such.ofx");
  EXPECT_EQ(missing.rc, -LONG(ERROR_FILE_NOT_FOUND));
  Statement notOfx(Fixture("real/qif/actual-qif-account.qif"));  // no "<OFX>": nothing filled
  EXPECT_EQ(notOfx.rc, -LONG(ERROR_OPEN_FAILED));
  EXPECT_STREQ(notOfx.f.OFXHeader, "");
}

// The size is checked before anything is read: a file past the limit (here a sparse one of
// 3 GB, which costs neither disk nor time unless it is read) is refused at once.
TEST(OfxReader, AFileLargerThanTheLimitIsRefusedBeforeItIsRead) {
  const std::string path = ::testing::TempDir() + "huge_statement.ofx";
  {
    std::ofstream f(path, std::ios::binary);
    f << "OFXHEADER:100\n\n<OFX>\n";
  }
  std::filesystem::resize_file(path, 3ull << 30);
  Statement s(path);
  EXPECT_EQ(s.rc, -LONG(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_STREQ(s.f.OFXHeader, "");
  std::filesystem::remove(path);
}

// Text is converted to UTF-8 from the characters the header declares and cut at whole
// characters to its field; a UTF-8 file is kept as it is, and a character its field's width
// cuts in two is left out whole.
TEST(OfxReader, TextIsConvertedFromTheDeclaredCharactersAndCutAtWholeCharacters) {
  auto statement = [](const std::string& header, const std::string& name, const std::string& memo) {
    return header + "\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<BANKACCTFROM>\n<ACCTID>K\xF6ln\n"
           "</BANKACCTFROM>\n<BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240301\n"
           "<TRNAMT>-1\n<NAME>" + name + "\n<MEMO>" + memo + "\n</STMTTRN>\n</BANKTRANLIST>\n"
           "</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  };
  struct Case {
    const char* what;
    std::string header, name, memo;
    std::string wantName, wantMemo, wantAcct;
  } cases[] = {
      {"1252", "OFXHEADER:100\nENCODING:USASCII\nCHARSET:1252\n", "Caf\xE9 M\xFCnchen",
       "\x80\x93\x94\x81", "Café München", "€“”\xC2\x81", "Köln"},
      {"ISO-8859-1", "OFXHEADER:100\nCHARSET:ISO-8859-1\n", "Caf\xE9", "\x80", "Café",
       "\xC2\x80", "Köln"},
      {"1252, lower case and blanks", "OFXHEADER:100\nCHARSET: windows-1252 \n", "\xE9", "",
       "é", "", "Köln"},
      {"UTF-8 kept", "OFXHEADER:100\nENCODING:UTF-8\nCHARSET:1252\n", "Café", "", "Café", "",
       "K\xF6ln"},
      {"no charset: kept", "OFXHEADER:100\n", "Caf\xE9", "", "Caf\xE9", "", "K\xF6ln"},
      // 59 characters fit NAME; 30 two-byte characters are 60 bytes: the 30th goes whole.
      {"converted text cut whole", "OFXHEADER:100\nCHARSET:1252\n", std::string(30, '\xE9'), "",
       [] { std::string s; for (int i = 0; i < 29; ++i) s += "é"; return s; }(), "", "Köln"},
      // A UTF-8 file whose value the field's width cuts inside a character.
      {"UTF-8 cut whole", "OFXHEADER:100\nENCODING:UTF-8\n",
       std::string(58, 'a') + "é", "", std::string(58, 'a'), "", "K\xF6ln"},
  };
  const std::string path = ::testing::TempDir() + "charset.ofx";
  for (const Case& c : cases) {
    {
      std::ofstream f(path, std::ios::binary);
      f << statement(c.header, c.name, c.memo);
    }
    Statement s(path);
    ASSERT_EQ(s.rc, 0) << c.what;
    const STMTRS_STRUCT& st = s.f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS;
    auto t = List(st);
    ASSERT_EQ(t.size(), 1u) << c.what;
    EXPECT_EQ(std::string(t[0]->NAME), c.wantName) << c.what;
    EXPECT_EQ(std::string(t[0]->MEMO), c.wantMemo) << c.what;
    EXPECT_EQ(std::string(st.BankAcctFrom.AcctID), c.wantAcct) << c.what;
    EXPECT_STREQ(t[0]->TRNAMT, "-1");
  }
}

TEST(OfxReader, SearchForStaysInItsRegion) {
  const char text[] = "ab<X>cd<X>";
  EXPECT_EQ(SearchFor("<X>", text, 10, nullptr), text + 2);
  EXPECT_EQ(SearchFor("<X>", text + 3, 7, nullptr), text + 7);
  EXPECT_EQ(SearchFor("<X>", text, 2, nullptr), nullptr);
  EXPECT_EQ(SearchFor("<X>", text, 3, nullptr), text + 2);  // only the first character inside
  EXPECT_EQ(SearchFor("<x>", text, 10, nullptr), nullptr);
  EXPECT_EQ(SearchFor("d<X>e", text, 10, nullptr), nullptr);  // stops at the NUL
}

TEST(OfxReader, RealFilesFromOtherPrograms) {
  struct Case {
    const char* file;
    LONG rc;
    const char* summary;  // bank statement "account id: transactions", then each card's
  } cases[] = {
      {"actual-data-comma-decimal.ofx", 0, "BANK 123456789123:2 [-19,78]"},
      {"actual-data-payee-memo.ofx", 0, "BANK 123456789123:4 [-10.00]"},
      {"ofxparse-anzcc.ofx", 0, "BANK :0 CC 1234123412341234:1 [-5.50]"},
      {"ofxparse-bank_medium.ofx", 0, "BANK 12300 000012345678:3 [-6.60]"},
      {"ofxparse-bank_small.ofx", 0, "BANK :0"},
      {"ofxparse-checking.ofx", 0, "BANK 1452687~7:3 [0.01]"},
      {"ofxparse-fail_nice-date_missing.ofx", 0, "BANK 192639749:3 [-80.00]"},
      {"ofxparse-fail_nice-decimal_error.ofx", 0, "BANK 192639749:1 [$120]"},
      {"ofxparse-fail_nice-empty_balance.ofx", 0, "BANK 192639749:1 [120]"},
      {"ofxparse-multiple_accounts.ofx", 0, "BANK 9100:0"},
      {"ofxparse-multiple_accounts2.ofx", 0, "BANK 9100:0"},
      {"ofxparse-ofx-v102-empty-tags.ofx", 0, "BANK 12345678:1 [12.34]"},
      {"ofxparse-signon_fail.ofx", 0, "BANK :0"},
      {"ofxparse-suncorp.ofx", 0, "BANK 123456789:1 [-16.85]"},
  };
  for (const Case& c : cases) {
    Statement s(Fixture(std::string("real/ofx/") + c.file));
    EXPECT_EQ(s.rc, c.rc) << c.file;
    auto part = [](const STMTRS_STRUCT& st) {
      auto t = List(st);
      std::string out = std::string(st.BankAcctFrom.AcctID) + ":" + std::to_string(t.size());
      if (!t.empty()) out += std::string(" [") + t[0]->TRNAMT + "]";
      return out;
    };
    std::string summary = "BANK " + part(s.f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS);
    for (LONG i = 0; i < s.f.OFX.sCCMsgSrSV1Count; ++i)
      summary += " CC " + part(s.f.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS);
    EXPECT_EQ(summary, c.summary) << c.file;
  }
}

}  // namespace
