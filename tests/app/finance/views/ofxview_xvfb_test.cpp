// SCREEN_OFX end to end: the real CVL program on a virtual X display, driven with real X input
// (xdotool): Files > Import > OFX Format..., the file typed into the file dialog, the preview's
// Import button, the results box. Afterwards the store holds the statement's entries and the
// check image beside it. The preview's picture stays in this test's output folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pngio.h"
#include "store.h"
#include "shellwords.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

// Runs f with the current directory at dir.
template <typename F>
void InDirectory(const fs::path& dir, F f) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  f();
  fs::current_path(old);
}

// Where things are on the 1024 x 768 display (X coordinates, y downwards): the main frame
// keeps its default place, so the menu bar and the preview's buttons have fixed positions.
constexpr int kFilesMenuX = 107, kFilesMenuY = 85;
constexpr int kImportButtonX = 653, kImportButtonY = 580;

TEST(OfxXvfb, StatementOpenedThroughTheMenuIsPostedIntoTheStore) {
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool"))
      << "Xvfb or xdotool is missing: run scripts/deps.sh";

  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path preview = out / "ofx_preview.png";
  fs::remove(preview);

  const fs::path work = fs::temp_directory_path() /
                        ("cvl_ofx_xvfb_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  std::ofstream(work / "STATEMENT.OFX")
      << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
         "<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n<ACCTID>E2E-1\n</BANKACCTFROM>\n"
         "<BANKTRANLIST>\n"
         "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20240602\n<TRNAMT>1200.00\n<NAME>Salary\n</STMTTRN>\n"
         "<STMTTRN>\n<TRNTYPE>CHECK\n<DTPOSTED>20240605\n<TRNAMT>-75.25\n<CHECKNUM>501\n"
         "<NAME>Plumber\n<MEMO>Kitchen sink\n</STMTTRN>\n"
         "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240611\n<TRNAMT>-42.10\n<NAME>Grocer\n</STMTTRN>\n"
         "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  std::ofstream(work / "501.jpeg") << "JPEG image of check 501";

  // The account the statement belongs to, in the program's flat files.
  USHORT account = 0;
  InDirectory(work, [&] {
    CHAR error[256] = "";
    ASSERT_EQ(DBStart(), 0);
    ASSERT_EQ(DBConnectFinance(nullptr, error), 0);
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "Eve");
    std::strcpy(a.Account_Name, "Checking");
    std::strcpy(a.Account_Number, "E2E-1");
    a.Account_Type = 1;
    std::strcpy(a.Expired, " ");
    ASSERT_EQ(DBInsertAccount(&a), 0);
    DBCommit();
    ASSERT_EQ(DBSelectAccountRecNum(&a), 0);
    account = a.Record_Number;
    DBDisconnect();
  });
  ASSERT_NE(account, 0);

  // The driver: each action is followed by a picture request that the program answers only
  // once it has handled everything before it, so the script waits on the program, not on time.
  const std::string w = work.string();
  std::ofstream(work / "drive.sh")
      << "set -u\n"
         "cd " << Quote(w) << "\n"
         "export CVL_PROFILE=" << Quote(w + "/os2.ini") << "\n"
         "export CVL_SCREENSHOT=" << Quote(w + "/last.png") << "\n"
         "export CVL_SCREENSHOT_TRIGGER=" << Quote(w + "/trigger") << "\n"
         "export ASAN_OPTIONS=detect_leaks=0\n"
         << Quote(CVL_PROGRAM) << " &\n"
         "pid=$!\n"
         "settle() {\n"
         "  printf '%s' \"$1\" > " << Quote(w + "/trigger") << "\n"
         "  for i in $(seq 1200); do\n"
         "    [ -e " << Quote(w + "/trigger") << " ] || return 0\n"
         "    kill -0 $pid 2>/dev/null || { echo 'the program ended early' >&2; exit 1; }\n"
         "    sleep 0.05\n"
         "  done\n"
         "  echo 'the program did not answer' >&2; kill $pid; exit 1\n"
         "}\n"
         "timeout 60 xdotool search --sync --name '^CvL$' > /dev/null || exit 1\n"
         "settle ''\n"
         "xdotool mousemove " << kFilesMenuX << " " << kFilesMenuY << " click 1\n"
         "settle ''\n"
         "xdotool key i\n"
         "settle ''\n"
         "xdotool key o\n"
         "settle " << Quote(out.string() + "/ofx_file_dialog.png") << "\n"
         "for i in $(seq 12); do xdotool key BackSpace; done\n"
         "xdotool type STATEMENT.OFX\n"
         "xdotool key Return\n"
         "settle " << Quote(preview.string()) << "\n"
         "xdotool mousemove " << kImportButtonX << " " << kImportButtonY << " click 1\n"
         "settle " << Quote(out.string() + "/ofx_results.png") << "\n"
         "xdotool key Return\n"
         "settle ''\n"
         "xdotool key F3\n"
         "wait $pid\n";

  std::ofstream(work / "xserver.sh") << XvfbScript(w, "bash drive.sh");
  const std::string command = "timeout 180 bash " + Quote(w + "/xserver.sh") + " > " +
                              Quote((out / "ofx_program_output.txt").string()) + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (out / "ofx_program_output.txt");

  ASSERT_TRUE(fs::exists(preview)) << "no picture of the preview; see "
                                   << (out / "ofx_program_output.txt");
  platform::gpi::Surface picture;
  std::string error;
  ASSERT_TRUE(platform::gpi::ReadPngFile(preview.string(), &picture, &error)) << error;
  // The first row of the grid is in the range and highlighted.
  bool highlighted = false;
  for (LONG y = 0; y < picture.Height() && !highlighted; ++y)
    for (LONG x = 0; x < picture.Width() && !highlighted; x += 7)
      highlighted = (picture.Pel(x, y) & 0xFFFFFFu) == 0x2B6B99u;
  EXPECT_TRUE(highlighted) << "no highlighted row in " << preview;

  // The register as the program left it.
  InDirectory(work, [&] {
    CHAR err[256] = "";
    ASSERT_EQ(DBStart(), 0);
    ASSERT_EQ(DBConnectFinance(nullptr, err), 0);
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = account;
    std::vector<ACC_INFO> reg;
    ASSERT_EQ(DBOpenAccount_InfoCursor(&e), 0);
    for (;;) {
      std::memset(&e, 0, sizeof e);
      if (DBFetchAccount_InfoCursor(&e) != 0) break;
      reg.push_back(e);
    }
    DBCloseAccount_InfoCursor();
    ASSERT_EQ(reg.size(), 3u);
    double total = 0;
    ULONG check = 0;
    for (const ACC_INFO& r : reg) {
      total += r.Amount;
      EXPECT_STREQ(r.Cleared, "X");
      if (std::strcmp(r.Chk_Num, "501") == 0) {
        check = r.Record_Number;
        EXPECT_STREQ(r.Payee, "Plumber");
        EXPECT_STREQ(r.Memo, "Kitchen sink");
      }
    }
    EXPECT_NEAR(total, 1200.00 - 75.25 - 42.10, 0.001);
    ASSERT_NE(check, 0u);
    USHORT images = 0;
    EXPECT_EQ(DBGetChkCount(check, &images), 0);
    EXPECT_EQ(images, 1);
    DBDisconnect();
  });

  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
