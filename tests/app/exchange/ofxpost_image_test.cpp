// A check image beside an OFX statement, posted from the preview: opened before its entry is
// stored and stored from that open file.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "exchange_fixture.h"
#include "notesink.h"
#include "importsink.h"
#include "ofxpost.h"
#include "ofxreader.h"
#include "ofxstatement.h"

namespace {

namespace fs = std::filesystem;
using namespace finance;


const char* const kStatement =
    "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131"
    "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240105<TRNAMT>-12.00<CHECKNUM>101<NAME>Plumber"
    "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

using OfxImageTest = ExchangeTest;

// Swapped for a link out of the folder, a pipe or a folder between its check and the store
// call (as its entry goes to the store), the image is not stored and the note names it; left
// as it was, it is stored.
TEST_F(OfxImageTest, AnImageSwappedAfterItsCheckIsNotStored) {
  fs::create_directory("stmt");
  WriteFile("secret", "password hashes");
  struct Case {
    const char* what;
    void (*swap)(const std::string& path);
    const char* reason;  // nullptr: stored
  } cases[] = {
      {"kept", nullptr, nullptr},
      {"link", [](const std::string& p) { fs::create_symlink("../secret", p); }, "is now a link"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is now a pipe (FIFO)"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "is now a folder"},
  };
  const std::string image = "stmt/101.jpeg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ACCOUNT account = InsertAccount("Ofx", c.what);
    ASSERT_TRUE(FindAccount("Ofx", c.what, &account));
    fs::remove_all(image);
    WriteFile(image, "checked");
    OfxStatement s;
    std::memset(&s, 0, sizeof s);
    ASSERT_EQ(ParseOFX(kStatement, &s.OFX_File), 0);
    ASSERT_TRUE(CollectOfxRows(&s, FALSE));
    std::strcpy(s.szFileName, "stmt/st.ofx");
    SetDefaultOfxDates(&s, FALSE);
    LONG begin = 0, end = 0;
    OfxRange(&s, &begin, &end);
    g_rec.beforeEntryInsert = [&](int) {
      if (!c.swap) return;
      fs::remove_all(image);
      c.swap(image);
    };
    NoteSink sink;
    const OfxPostResult r = PostOfxStatement(s, account, begin, end, sink);
    g_rec.beforeEntryInsert = nullptr;
    ReleaseOfxStatement(&s);
    EXPECT_EQ(r.ulWithdrawals, 1u);
    EXPECT_EQ(r.ulImages, c.reason ? 0u : 1u);
    auto rows = Register(account.Record_Number);
    ASSERT_EQ(rows.size(), 1u);
    USHORT count = 7;
    DBGetChkCount(rows[0].Record_Number, &count);
    EXPECT_EQ(count, c.reason ? 0 : 1);
    if (c.reason)
      EXPECT_THAT(sink.notes, ::testing::HasSubstr(std::string("101.jpeg ") + c.reason));
    else
      EXPECT_EQ(sink.notes, "");
  }
}

}  // namespace
