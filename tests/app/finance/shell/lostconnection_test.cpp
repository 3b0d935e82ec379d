// TOVARIN on the headless desktop while its server stops answering or restarts: the boxes of
// the accounts list and of the OFX preview name the lost connection (never a missing account),
// nothing hangs past the store's bound, and the next action connects again and works.
//
// The program reaches the scratch server through a relay of the test's own (pg_proxy.h), with
// the store's bounds shortened to a second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accountsview.h"
#include "actionsteps.h"
#include "commandids.h"
#include "ctltest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pg_proxy.h"
#include "pgbounds.h"
#include "pmctl.h"
#include "pmtest.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"
#include "view.h"

namespace finance {

namespace fs = std::filesystem;
namespace t = platform::pm::test;

namespace {

const char kLost[] = "The connection to the database server was lost";

// Inside a step (a lambda answering bool), a failed requirement ends the step.
#define STEP_REQUIRE(cond)                         \
  do {                                             \
    EXPECT_TRUE(cond);                             \
    if (!(cond)) return false;                     \
  } while (0)

class LostConnection : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    proxy_ = std::make_unique<pgtest::Proxy>();
    ASSERT_TRUE(proxy_->ok());
    const pelmont::WaitBounds bounds{std::chrono::milliseconds(1000), 2,
                                     std::chrono::milliseconds(0)};
    pelmont::SetWaitBounds(&bounds);
    // The program connects at start-up through the relay, and keeps to it when it connects
    // again; the test's own lookups go to the server.
    serverPort_ = std::getenv("PGPORT");
    ::setenv("PGPORT", proxy_->port_text().c_str(), 1);
  }
  void TearDown() override {
    if (proxy_) {
      proxy_->Thaw();
      proxy_->Start();
    }
    ProgramTest::TearDown();
    proxy_.reset();
    pelmont::SetWaitBounds(nullptr);
  }
  // The first step: the program is connected.
  void ServerPortBack() { ::setenv("PGPORT", serverPort_.c_str(), 1); }

  static std::vector<t::MessageBoxRecord> Boxes(const std::string& title) {
    std::vector<t::MessageBoxRecord> out;
    for (const auto& b : t::MessageBoxes())
      if (b.title == title) out.push_back(b);
    return out;
  }
  static bool Names(const t::MessageBoxRecord& box, const std::string& words) {
    return box.text.find(words) != std::string::npos;
  }

  std::unique_ptr<pgtest::Proxy> proxy_;
  std::string serverPort_;
};

// The accounts list opened while the server is frozen: after the bound the box names the lost
// connection, once (the types are not asked of the server that is away), and the list stays
// closed. Opened again once the server answers, it connects again and shows the account.
// After a restart the same: one box, then the next opening works. A register opened at the
// end of the slide after a restart says it could not be read and why, instead of showing an
// empty register, and opens whole the next time.
TEST_F(LostConnection, TheAccountsListNamesTheLostConnectionAndTheNextOpeningWorks) {
  std::chrono::steady_clock::time_point asked;
  // The first row: a click selects it, a double click then slides the panel away.
  const auto firstRow = [] {
    const AccountsListState& a = MainWindowData->AccountsList;
    return POINTL{a.rAccount.xLeft + 40,
                  LONG((a.MaxLines - 0.5) * a.dHeight + a.rAccount.yBottom)};
  };
  const auto click = [&] {
    actions::ClickAtClient(firstRow().x, firstRow().y);
    return true;
  };
  const auto doubleClick = [&] {
    WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(firstRow().x, firstRow().y), MPVOID);
    return true;
  };
  const auto boxes = [] { return Boxes("Database Error"); };
  RunSteps({
      [&] {
        ServerPortBack();
        AddEntry(actions::SeedAccount("Ann", "Checking", "555-1"), "01-02-2024", 40);
        EXPECT_EQ(DBCommit(), 0);
        proxy_->Freeze();
        t::ScriptMessageBox(MBID_CANCEL);
        asked = std::chrono::steady_clock::now();
        actions::Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(4));
        STEP_REQUIRE(boxes().size() == 1u);
        EXPECT_EQ(boxes()[0].text.rfind("Database Error on reading number of accounts.", 0), 0u)
            << boxes()[0].text;
        EXPECT_TRUE(Names(boxes()[0], kLost)) << boxes()[0].text;
        EXPECT_EQ(t::MessageBoxes().size(), 1u) << "one box for one loss";
        EXPECT_FALSE(MainWindowData->Session.bAccountOpened);
        EXPECT_NE(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_EQ(isDBConnected(), 0);
        proxy_->Thaw();
        actions::Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(t::MessageBoxes().size(), 1u);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->Session.ulNumAcct, 1u);
        STEP_REQUIRE(MainWindowData->Session.pAccount_Types != nullptr);
        EXPECT_STREQ(MainWindowData->Session.pAccount_Types[1].Description, "CHECKING");
        EXPECT_EQ(isDBConnected(), 1);
        actions::Command(IDC_CLOSE_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_FALSE(MainWindowData->Session.bAccountOpened);
        proxy_->Stop();  // the server restarts
        proxy_->Start();
        t::ScriptMessageBox(MBID_CANCEL);
        actions::Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        STEP_REQUIRE(boxes().size() == 2u);
        EXPECT_TRUE(Names(boxes()[1], kLost)) << boxes()[1].text;
        EXPECT_FALSE(MainWindowData->Session.bAccountOpened);
        actions::Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(t::MessageBoxes().size(), 2u);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        return MainWindowData->Session.ulNumAcct == 1u && click();
      },
      doubleClick,
      [&] {
        STEP_REQUIRE(MainWindowData->AccountsList.bOnTheMove);
        proxy_->Stop();  // the server restarts while the panel slides
        proxy_->Start();
        t::ScriptMessageBox(MBID_CANCEL);
        t::PumpFor(2600, 50);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        STEP_REQUIRE(boxes().size() == 3u);
        EXPECT_EQ(boxes()[2].text.rfind("The register could not be read.", 0), 0u)
            << boxes()[2].text;
        EXPECT_TRUE(Names(boxes()[2], kLost)) << boxes()[2].text;
        EXPECT_EQ(MainWindowData->Register.usNumRec, 0u);
        CloseRegister(hwndClient, MainWindowData);  // the list is read again: connects again
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->Session.ulNumAcct, 1u);
        return click();
      },
      doubleClick,
      [&] {
        STEP_REQUIRE(MainWindowData->AccountsList.bOnTheMove);
        t::PumpFor(2600, 50);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        EXPECT_EQ(MainWindowData->Register.usNumRec, 1u);
        EXPECT_EQ(t::MessageBoxes().size(), 3u);
        return false;
      },
  });
}

// The OFX preview opened while the server is frozen says the accounts could not be read and
// why; "~Import" once the server answers reads them again. After a restart, "~Import" says the
// accounts could not be read because the connection was lost (never that the chosen account
// no longer exists), keeps the list and the choice, posts nothing, and the next "~Import"
// posts the statement.
TEST_F(LostConnection, TheOfxPreviewNamesTheLostConnectionAndTheNextImportPosts) {
  const fs::path file = dir_ / "jan.ofx";
  std::ofstream(file) << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n"
                         "<STMTTRNRS>\n<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n"
                         "<BANKID>1\n<ACCTID>555-1\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n"
                         "<BANKTRANLIST>\n<DTSTART>20240101\n<DTEND>20240131\n"
                         "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240103\n<TRNAMT>-12.50\n"
                         "<FITID>F1\n<NAME>Grocer\n<MEMO>Weekly\n</STMTTRN>\n"
                         "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20240110\n<TRNAMT>250.00\n"
                         "<FITID>F2\n<NAME>Pay\n<MEMO>\n</STMTTRN>\n"
                         "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  USHORT account = 0;
  const auto list = [] { return MainWindowData->OfxPreview.hwndAccountList; };
  const auto items = [&] {
    return LONG(LONGFROMMR(WinSendMsg(list(), LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
  };
  const auto selected = [&] {
    return LONG(LONGFROMMR(
        WinSendMsg(list(), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID)));
  };
  const auto import = [] { actions::Command(IDC_OFX_IMPORT); };
  RunSteps({
      [&] {
        ServerPortBack();
        account = actions::SeedAccount("Ann", "Checking", "555-1");
        proxy_->Freeze();
        t::ScriptMessageBox(MBID_CANCEL);
        t::ScriptFileDialog({DID_OK, {file.string()}});
        actions::Command(IDC_IMPORT_OFX);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        const auto boxes = Boxes("Database Error");
        STEP_REQUIRE(boxes.size() == 1u);
        EXPECT_EQ(boxes[0].text.rfind("The accounts could not be read.", 0), 0u);
        EXPECT_TRUE(Names(boxes[0], kLost)) << boxes[0].text;
        EXPECT_EQ(items(), 0);
        proxy_->Thaw();
        t::ScriptMessageBox(MBID_CANCEL);
        import();
        return true;
      },
      [&] {
        // Read again: the account is there, to be chosen.
        EXPECT_EQ(Boxes("ACCOUNT Select Error!").size(), 1u);
        EXPECT_EQ(Boxes("Database Error").size(), 1u);
        STEP_REQUIRE(items() == 1);
        WinSendMsg(list(), LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
        proxy_->Stop();  // the server restarts
        proxy_->Start();
        t::ScriptMessageBox(MBID_CANCEL);
        import();
        return true;
      },
      [&] {
        const auto boxes = Boxes("Database Error");
        STEP_REQUIRE(boxes.size() == 2u);
        EXPECT_EQ(boxes[1].text.rfind("The accounts could not be read; nothing was posted.", 0),
                  0u)
            << boxes[1].text;
        EXPECT_TRUE(Names(boxes[1], kLost)) << boxes[1].text;
        for (const auto& b : t::MessageBoxes())
          EXPECT_FALSE(Names(b, "no longer exists")) << b.text;
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        EXPECT_EQ(selected(), 0) << "the choice stays";
        EXPECT_TRUE(Boxes("OFX Import Results").empty());
        t::ScriptMessageBox(MBID_OK);
        import();
        return true;
      },
      [&] {
        const auto results = Boxes("OFX Import Results");
        STEP_REQUIRE(results.size() == 1u);
        EXPECT_EQ(results[0].text.rfind("1 File Imported\r\n1 Deposits\r\n1 Withdrawals", 0), 0u)
            << results[0].text;
        EXPECT_EQ(Boxes("Database Error").size(), 2u);
        EXPECT_NE(MainWindowData->usScreen, SCREEN_OFX);
        EXPECT_EQ(::LoadRegister(account).size(), 2u);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
