// The statements the OFX view tests write, and the running program with SCREEN_OFX: the
// accounts a statement is posted into, the view's fields and grid, and the boxes it showed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "actionsteps.h"
#include "commandids.h"
#include "ctltest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "ofxstatement.h"
#include "pmctl.h"
#include "pmtest.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"
#include "view.h"

namespace finance {

namespace fs = std::filesystem;
namespace pmt = platform::pm::test;

// ---- statements written by the tests --------------------------------------------------------

struct Trn {
  std::string type, date, amount, check = "", name = "", memo = "";
};

inline std::string TrnText(const std::vector<Trn>& trns) {
  std::string out;
  int id = 0;
  for (const Trn& t : trns) {
    out += "<STMTTRN>\n<TRNTYPE>" + t.type + "\n<DTPOSTED>" + t.date + "\n<TRNAMT>" + t.amount +
           "\n<FITID>F" + std::to_string(++id) + "\n";
    if (!t.check.empty()) out += "<CHECKNUM>" + t.check + "\n";
    out += "<NAME>" + t.name + "\n<MEMO>" + t.memo + "\n</STMTTRN>\n";
  }
  return out;
}

inline std::string BankOfx(const std::string& acctId, const std::vector<Trn>& trns) {
  return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
         "<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n<ACCTID>" + acctId +
         "\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20240101\n"
         "<DTEND>20240131\n" + TrnText(trns) +
         "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

struct CcStmt {
  std::string acctId, start, end;
  std::vector<Trn> trns;
};

inline std::string CcOfx(const std::vector<CcStmt>& stmts) {
  std::string out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<CREDITCARDMSGSRSV1>\n";
  for (const CcStmt& s : stmts) {
    out += "<CCSTMTTRNRS>\n<TRNUID>1\n<CCSTMTRS>\n<CURDEF>USD\n<CCACCTFROM>\n<ACCTID>" +
           s.acctId + "\n</CCACCTFROM>\n<BANKTRANLIST>\n";
    if (!s.start.empty()) out += "<DTSTART>" + s.start + "\n";
    if (!s.end.empty()) out += "<DTEND>" + s.end + "\n";
    out += TrnText(s.trns) + "</BANKTRANLIST>\n</CCSTMTRS>\n</CCSTMTTRNRS>\n";
  }
  return out + "</CREDITCARDMSGSRSV1>\n</OFX>\n";
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A text field as the store gives it back (the PostgreSQL store pads with blanks).
inline std::string Trimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string RealFixture(const std::string& name) {
  return std::string(CVL_FIXTURES) + "/real/ofx/" + name;
}

// Every real statement file (*.ofx), in name order.
inline std::vector<fs::path> RealStatementFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(std::string(CVL_FIXTURES) + "/real/ofx"))
    if (entry.path().extension() == ".ofx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The two commands that open a statement: Files > Import > OFX and > QFX.
inline constexpr USHORT kStatementCommands[] = {IDC_IMPORT_OFX, IDC_IMPORT_QFX};

// ---- the view in the running program ---------------------------------------------------------

// Inside a step (a lambda answering bool), a failed requirement ends the step.
#define STEP_REQUIRE(OP, a, b)           \
  do {                                   \
    EXPECT_##OP(a, b);                   \
    if (::testing::Test::HasFailure()) return false; \
  } while (0)
#define STEP_REQUIRE_TRUE(c)             \
  do {                                   \
    EXPECT_TRUE(c);                      \
    if (!(c)) return false;              \
  } while (0)

class OfxView : public ProgramTest {
 protected:
  static OfxPreviewState& O() { return MainWindowData->OfxPreview; }

  static USHORT AddAccount(const char* holder, const char* name, const char* number) {
    ACCOUNT a = MakeAccount(holder, name, number);
    std::strcpy(a.Type_Name, "CHECKING");
    const USHORT account = ::AddAccount(a);
    DBCommit();
    return account;
  }

  static std::vector<ACC_INFO> Register(USHORT account) { return actions::EntriesOf(account); }

  // Files > Import > OFX (or QFX) with the file dialog answering `file`.
  static void Open(const fs::path& file, USHORT id = IDC_IMPORT_OFX) {
    pmt::ScriptFileDialog({DID_OK, {file.string()}});
    WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }

  // A bank statement of `trns` for account number `number`, written as `name` in the test's
  // folder.
  fs::path BankStatement(const char* name, const char* number, const std::vector<Trn>& trns) {
    const fs::path file = dir_ / name;
    WriteFile(file, BankOfx(number, trns));
    return file;
  }

  // The first step of a test on one statement: adds the account "Main" of `holder` with number
  // `number` and opens `file`; answers the account.
  static USHORT OpenForMain(const char* holder, const char* number, const fs::path& file) {
    const USHORT account = AddAccount(holder, "Main", number);
    Open(file);
    return account;
  }

  // The step that opens `file` for the account "Main" (see OpenForMain), keeping the account
  // in `*account` where one is given.
  static std::function<bool()> OpenForMainStep(const char* holder, const char* number,
                                               fs::path file, USHORT* account = nullptr) {
    return [=] {
      const USHORT a = OpenForMain(holder, number, file);
      if (account != nullptr) *account = a;
      return true;
    };
  }

  static POINTL Centre(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
    WinMapWindowPoints(WinQueryWindow(hwnd, QW_PARENT), HWND_DESKTOP, &p, 1);
    return p;
  }
  static void ClickOn(HWND hwnd) {
    const POINTL p = Centre(hwnd);
    pmt::Click(1, p.x, p.y);
  }
  static std::string Text(HWND hwnd) {
    CHAR text[64] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
  }
  static LONG Selected() {
    return LONG(LONGFROMMR(
        WinSendMsg(O().hwndAccountList, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID)));
  }
  // Replaces a date field's text by typing, leaving the focus in it.
  static void TypeInto(HWND field, const std::string& text) {
    ClickOn(field);
    WinSetWindowText(field, "");
    pmt::Type(text);
  }
  // The composed colour inside row j, column c of the grid, away from its text.
  static uint32_t CellPel(LONG j, int c) {
    const OfxPreviewState& o = O();
    const LONG y = o.rWindow.yBottom + 1 + LONG((o.MaxLines - j - 1) * o.dHeight) + 1;
    const LONG x = o.rWindow.xLeft + LONG(c + 1 < OFX_COLUMNS ? o.usSetPoints[c + 1] : 0) - 1;
    POINTL p{x, y};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &p, 1);
    return pmt::Picture().Pel(p.x, p.y);
  }
  static std::vector<pmt::MessageBoxRecord> Boxes(const std::string& title) {
    std::vector<pmt::MessageBoxRecord> out;
    for (const auto& b : pmt::MessageBoxes())
      if (b.title == title) out.push_back(b);
    return out;
  }
  // Clicks Import with the boxes it shows answered by `answers`, in turn.
  static void PressImport(std::initializer_list<ULONG> answers) {
    for (ULONG answer : answers) pmt::ScriptMessageBox(answer);
    ClickOn(O().hwndButton[0]);
  }
  // The one "OFX Import Results" box, which reads `text`; none (a failure) where there is not
  // exactly one.
  static std::optional<pmt::MessageBoxRecord> Results(const std::string& text) {
    const auto results = Boxes("OFX Import Results");
    EXPECT_EQ(results.size(), 1u);
    if (results.size() != 1) return std::nullopt;
    EXPECT_EQ(results[0].text, text);
    return results[0];
  }
  static bool Released() {
    const OfxPreviewState& o = O();
    OFX_FILE_STRUCT zero;
    std::memset(&zero, 0, sizeof zero);
    return o.Statement.StmtTrn == nullptr && o.Statement.usStmtCount == 0 &&
           std::memcmp(&o.Statement.OFX_File, &zero, sizeof zero) == 0;
  }
};

}  // namespace finance
