// Start-up and shutdown: options, the profile's logo time and the splash, the main window's
// title, the failed connection, the batch import hook and the ways the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ctltest.h"
#include "dosclock.h"
#include "mainwindowdata.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "programfixture.h"
#include "searchfont.h"
#include "splash.h"
#include "startup.h"

namespace finance {

namespace fs = std::filesystem;
using platform::pm::test::Press;

namespace {

// One command line and what ScanOptions must leave in its two buffers for it. A refused import
// path is expected as an empty string together with a FALSE return, never as a shortened path.
struct OptionCase {
  std::vector<std::string> args;
  std::string host;
  std::string import;
  BOOL fits = TRUE;
};

// The host is cut to 99 characters; a batch list's path is taken whole, or refused when it is
// longer than any path the system takes (never cut to the name of another file).
TEST(ScanOptions, PrefixesAnyCaseLastWinsHostCutTo99ImportWholeOrRefused) {
  // 120 characters lie over the host limit of 99 but within an import path's, so the same string
  // shows the cut in one row and the whole copy in another.
  const std::string long120(120, 'h');
  // 5 + 200 + 1 + 200 + 2 = 408 characters. The length is spread over two directories of 200,
  // since a single name of that size would exceed the usual 255-character limit of a file system.
  const std::string deep = "/tmp/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/l";
  const std::vector<OptionCase> cases = {
      {{}, "", ""},
      {{"-host=db1"}, "db1", ""},
      {{"-host=first", "/HOST=second"}, "second", ""},
      {{"/Import=list.txt", "-IMPORT=other.txt"}, "", "other.txt"},
      {{"-HOST=" + long120}, std::string(99, 'h'), ""},
      {{"/IMPORT=" + long120}, "", long120},
      {{"-IMPORT=" + deep}, "", deep},
      {{"-IMPORT=" + std::string(IMPORT_PATH_SIZE, 'x')}, "", "", FALSE},
      {{"HOST=x", "--HOST=y", "/HOSTNAME=z", "stray"}, "", ""},
      {{"/host=", "-import=a b"}, "", "a b"},
  };
  for (const auto& c : cases) {
    // The strings need an owner that outlives the call, because argv holds bare pointers into
    // them. The storage is filled completely before the first pointer is taken; a later insertion
    // could move the strings and leave the pointers dangling.
    std::vector<std::string> storage{"CVL"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    // The buffers start with text in them, so a row that expects "" proves that ScanOptions clears
    // them itself when an option is absent or refused.
    CHAR host[OPTION_TEXT_SIZE] = "junk", import[IMPORT_PATH_SIZE] = "junk";
    EXPECT_EQ(ScanOptions(static_cast<int>(argv.size()), argv.data(), host, import), c.fits)
        << c.args.size();
    EXPECT_EQ(host, c.host) << c.args.size();
    EXPECT_EQ(import, c.import) << c.args.size();
  }
}

// The profile value decides the splash: none or 0 shows none; a time starts the display
// timer with it; -1 becomes the interval 4294967295, which only a key ends in practice.
struct LogoCase {
  const char* profile;
  bool splash;
  // The interval the splash timer was started with, in milliseconds, or 0 when no splash came up.
  // A profile value of -1 read as an unsigned 32-bit number gives 4294967295, nearly 50 days.
  ULONG interval;
};

class StartupTable : public ProgramTest, public ::testing::WithParamInterface<LogoCase> {};

// The callback given to Run acts as the user: it is called when the program waits, and returns
// true after supplying input or false when it has none. With "3000" it answers false at the
// splash, so the timer has to end it; with "-1" it presses a key. The flags keep a step from being
// repeated when the callback is called again.
TEST_P(StartupTable, SplashThenMainWindowThenF3) {
  const LogoCase c = GetParam();
  SetLogoTime(c.profile);
  bool splashSeen = false, mainSeen = false;
  SWP splashPos{};
  const int rc = Run({}, [&] {
    if (SplashPS() != NULLHANDLE && !splashSeen) {
      splashSeen = true;
      // The position is taken while the splash window exists; after Run there is no window left to
      // ask.
      WinQueryWindowPos(hwndSplashFrame, &splashPos);
      if (c.interval == 4294967295u) {
        Press('a');  // the indefinite splash waits for a key
        return true;
      }
      return false;  // let the display timer run out
    }
    if (MainWindowReady() && !mainSeen) {
      mainSeen = true;
      PressF3();
      return true;
    }
    return false;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(splashSeen, c.splash);
  EXPECT_EQ(SplashTimerInterval(), c.interval);
  EXPECT_TRUE(mainSeen);
  // The main window's data must be gone, and its global pointer reset, by the time the program
  // returns.
  EXPECT_EQ(MainWindowData, nullptr);
  // Half of each side, centred: 1024 / 2 = 512 wide starting at (1024 - 512) / 2 = 256, and 768 /
  // 2 = 384 high starting at (768 - 384) / 2 = 192.
  if (c.splash) {
    // The middle quarter of a 1024 x 768 desktop.
    EXPECT_EQ(splashPos.x, 256);
    EXPECT_EQ(splashPos.y, 192);
    EXPECT_EQ(splashPos.cx, 512);
    EXPECT_EQ(splashPos.cy, 384);
  }
}

INSTANTIATE_TEST_SUITE_P(LogoTimes, StartupTable,
                         ::testing::Values(LogoCase{nullptr, false, 0}, LogoCase{"0", false, 0},
                                           LogoCase{"3000", true, 3000},
                                           LogoCase{"-1", true, 4294967295u},
                                           LogoCase{"junk", false, 0}));

using Startup = ProgramTest;

// Both ways of closing the splash become pending within one wait. If each of them posted its own
// WM_QUIT, the second would stay in the queue and end the main window's message loop at once, so
// seeing the main window is the proof.
TEST_F(Startup, TimerAndKeyTogetherCloseTheSplashOnce) {
  SetLogoTime("3000");
  bool splashSeen = false, mainSeen = false;
  Run({}, [&] {
    if (SplashPS() != NULLHANDLE && !splashSeen) {
      splashSeen = true;
      platform::clock::Advance(3000);  // the timer is due ...
      Press('q');                      // ... and a key arrives with it
      return true;
    }
    if (MainWindowReady() && !mainSeen) {
      mainSeen = true;
      PressF3();
      return true;
    }
    return false;
  });
  EXPECT_TRUE(splashSeen);
  EXPECT_TRUE(mainSeen) << "a second WM_QUIT ended the program before its main window";
}

TEST_F(Startup, SplashPaintsGreenPanelBevelsAndOrangeTitle) {
  // The indefinite splash keeps the picture on the screen until the checks are done and the
  // callback presses a key itself.
  SetLogoTime("-1");
  bool checked = false;
  Run({}, [&] {
    if (SplashPS() == NULLHANDLE) {
      if (!MainWindowReady()) return false;
      PressF3();
      return true;
    }
    // The splash may still be there at the next call, after its key was pressed; the checks are
    // not run a second time.
    if (checked) return false;
    checked = true;
    const auto& pic = platform::pm::test::Picture();
    // Frame at (256, 192), 512 x 384; its client fills it (no frame controls).
    EXPECT_EQ(pic.Pel(256, 300), 0x82FF82u) << "outer bevel, light on the left";
    // A width of 512 covers columns 0 to 511, so 511 is the last one. The inner bevel is probed
    // two pels further in on both sides, at 2 and 511 - 2 = 509, with light and dark swapped.
    EXPECT_EQ(pic.Pel(256 + 511, 300), 0x007D00u) << "outer bevel, dark on the right";
    EXPECT_EQ(pic.Pel(258, 300), 0x007D00u) << "inner bevel, dark on the left";
    EXPECT_EQ(pic.Pel(256 + 509, 300), 0x82FF82u) << "inner bevel, light on the right";
    EXPECT_EQ(pic.Pel(256 + 500, 192 + 250), 0x42BF42u) << "panel green";
    // "Corvala" in the band 6u..7u (u = 48) from x = 20: orange among the green.
    int orange = 0;
    // The unit u is an eighth of the height, 384 / 8 = 48, so the band runs from 6 * 48 = 288 up
    // to 7 * 48 = 336. y counts upwards from the bottom edge, as usual in Presentation Manager.
    // Counting orange pels avoids depending on the exact shape of the letters.
    for (LONG y = 192 + 288; y < 192 + 336; ++y)
      for (LONG x = 256 + 20; x < 256 + 250; ++x)
        if (pic.Pel(x, y) == 0xFFAF32u) ++orange;
    EXPECT_GT(orange, 100);

    FONTMETRICS fm{};
    // The font search needs the splash's presentation space, so it is tested here in the callback,
    // before the key closes the splash.
    EXPECT_NE(Search_Font(SplashPS(), "Times New Roman", &fm), 0u);
    EXPECT_STREQ(fm.szFacename, "Times New Roman");
    FONTMETRICS untouched{};
    // A marker value: a search that finds nothing returns 0 and must leave the caller's metrics as
    // they were.
    untouched.lEmHeight = 4242;
    EXPECT_EQ(Search_Font(SplashPS(), "No Such Face", &untouched), 0u);
    EXPECT_EQ(untouched.lEmHeight, 4242);
    EXPECT_EQ(Search_Font(SplashPS(), "times new roman", &untouched), 0u) << "case-sensitive";
    Press(' ');
    return true;
  });
  EXPECT_TRUE(checked);
}

TEST_F(Startup, ClickDoesNotCloseTheSplash) {
  SetLogoTime("-1");
  int clicks = 0;
  bool closedByClick = false, mainSeen = false;
  Run({}, [&] {
    if (SplashPS() != NULLHANDLE) {
      if (clicks < 2) {
        ++clicks;
        // (512, 384) is the centre of the desktop and lies inside the splash, which covers x 256
        // to 767 and y 192 to 575.
        platform::pm::test::Click(1, 512, 384);
        return true;
      }
      Press('x');
      return true;
    }
    // A main window that is up before two clicks were made means the first click already ended the
    // splash.
    if (clicks < 2 && MainWindowReady()) closedByClick = true;
    if (MainWindowReady() && !mainSeen) {
      mainSeen = true;
      PressF3();
      return true;
    }
    return false;
  });
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(closedByClick);
  EXPECT_TRUE(mainSeen);
}

TEST_F(Startup, MainWindowTitleAndWindowListEntry) {
  SetLogoTime(nullptr);
  std::string title;
  std::vector<SWCNTRL> entries;
  HWND frame = NULLHANDLE;
  Run({}, [&] {
    // The empty title doubles as the "not done yet" flag, so the window is queried once.
    if (MainWindowReady() && title.empty()) {
      CHAR text[80] = "";
      WinQueryWindowText(hwndFrame, sizeof text, text);
      title = text;
      // The switch list and the frame handle are copied while the program runs, because the
      // comparison comes after its end.
      entries = platform::pm::test::SwitchEntries();
      frame = hwndFrame;
      PressF3();
      return true;
    }
    return false;
  });
  EXPECT_EQ(title, "Corvala Finances");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].hwnd, frame);
  EXPECT_STREQ(entries[0].szSwtitle, "Corvala Finances");
  EXPECT_EQ(entries[0].uchVisibility, ULONG(SWL_VISIBLE));
  EXPECT_EQ(entries[0].fbJump, ULONG(SWL_JUMPABLE));
  EXPECT_EQ(entries[0].bProgType, ULONG(PROG_PM));
  EXPECT_EQ(entries[0].hwndIcon, NULLHANDLE);
}

TEST_F(Startup, ExitCommandEndsTheProgram) {
  SetLogoTime("0");
  int calls = 0;
  bool posted = false;
  const int rc = Run({}, [&] {
    // Counts the waits. A value of 1 means that the posted command was handled and the loop ended
    // without asking for input again.
    ++calls;
    if (MainWindowReady() && !posted) {
      posted = true;
      // Files > Exit: the command reaches the frame, which hands it to the client.
      WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(258), MPFROM2SHORT(CMDSRC_MENU, FALSE));
      return true;
    }
    return false;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(posted);
  EXPECT_EQ(calls, 1) << "the program should have ended on Exit without waiting again";
}

TEST_F(Startup, FilesExitFromTheMenuBarEndsTheProgram) {
  SetLogoTime("0");
  int step = 0;
  const int rc = Run({}, [&] {
    if (!MainWindowReady()) return false;
    // Counts waits from the moment the main window is ready: the first opens the menu, the second
    // picks the item. A third would mean that the item did not end the program.
    ++step;
    if (step == 1) {
      Press('f', platform::display::kModAlt, "f");  // opens "~Files"
      return true;
    }
    if (step == 2) {
      Press('x', 0, "x");  // "E~xit"
      return true;
    }
    return false;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(step, 2) << "Exit should have ended the program";
}

TEST_F(Startup, FailedConnectionShowsDatabaseErrorAfterTheMainWindowAndEndsWithOne) {
  SetLogoTime("0");
  // The flat-file store cannot use a FLATDB that is a plain file.
  std::ofstream(dir_ / "FLATDB") << "not a directory";
  bool readyBeforeAnswer = false;
  int calls = 0;
  // The capture has to start before Run and is ended by GetCapturedStderr; Google Test allows one
  // capture of a stream at a time.
  testing::internal::CaptureStderr();
  const int rc = Run({}, [&] {
    ++calls;
    if (calls == 1) {
      // At the first wait the box is showing but not yet answered. The record list is still empty
      // then, since a box is recorded together with its answer.
      readyBeforeAnswer = MainWindowReady() && platform::pm::test::MessageBoxes().empty();
      Press(platform::display::kKeyEscape);  // Cancel
      return true;
    }
    return false;
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1) << "nothing that was asked could be done";
  // The reason also on standard error, for a run nobody watches.
  EXPECT_NE(err.find("Database Error: The database cannot be opened: FLATDB/CvLDB.dat: Not a "
                     "directory.\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(readyBeforeAnswer) << "the main window initialises while the box shows";
  auto boxes = platform::pm::test::MessageBoxes();
  // An ASSERT, because the lines below index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Database Error");
  // The store names the cause, so the user knows what to mend.
  EXPECT_EQ(boxes[0].text, "The database cannot be opened: FLATDB/CvLDB.dat: Not a directory.");
  EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL));
  EXPECT_EQ(boxes[0].owner, HWND(HWND_DESKTOP));
  EXPECT_EQ(boxes[0].answer, ULONG(MBID_CANCEL));
  EXPECT_EQ(calls, 1) << "the program ends after the box without further input";
  EXPECT_EQ(MainWindowData, nullptr);
}

TEST_F(Startup, BatchListRunsOnlyOnAConnectedStore) {
  SetLogoTime("0");
  std::ofstream(dir_ / "batch.txt") << "missing-file.qif,Holder,Account,0,0\r\n";
  // Two program runs in the same directory with the same batch list; the state of FLATDB is what
  // differs. The capture sits inside the lambda so that one run's output cannot satisfy the check
  // of the other.
  auto run = [&] {
    testing::internal::CaptureStdout();
    Run({"-IMPORT=" + (dir_ / "batch.txt").string()}, [] {
      if (!MainWindowReady()) return false;
      PressF3();
      return true;
    });
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_NE(run().find("missing-file.qif"), std::string::npos);

  // The first run left its store here as a directory, which must go before a plain file can take
  // the name.
  fs::remove_all(dir_ / "FLATDB");
  std::ofstream(dir_ / "FLATDB") << "not a directory";
  // The answer is queued beforehand, since the callback in run presses nothing but F3 and has no
  // step for the error box.
  platform::pm::test::ScriptMessageBox(MBID_CANCEL);
  EXPECT_EQ(run().find("missing-file.qif"), std::string::npos);
}

// A profile that is no regular file (a FIFO nobody writes, an endless device) counts as
// absent: the program starts at once without a splash.
TEST_F(Startup, AProfileThatIsNoRegularFileCountsAsAbsent) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so a program that simply read the profile would hang here instead of failing.
  for (const std::string& profile : {(dir_ / "fifo.ini").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(profile);
    ::setenv("CVL_PROFILE", profile.c_str(), 1);
    bool splashSeen = false, mainSeen = false;
    const int rc = Run({}, [&] {
      if (SplashPS() != NULLHANDLE) splashSeen = true;
      if (!MainWindowReady() || mainSeen) return false;
      mainSeen = true;
      PressF3();
      return true;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(mainSeen);
    EXPECT_FALSE(splashSeen);
  }
}

// A batch file that cannot be imported is reported, and the program's status says so once
// the window closes.
TEST_F(Startup, AFailedBatchFileMakesTheExitStatusAFailure) {
  SetLogoTime("0");
  // The first field names the file to import. It is not created in the test directory, so the
  // import itself fails while the list can be read.
  std::ofstream(dir_ / "batch.txt") << "missing-file.qif,Holder,Account,0,0\r\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int rc = Run({"-IMPORT=" + (dir_ / "batch.txt").string()}, [] {
    if (!MainWindowReady()) return false;
    PressF3();
    return true;
  });
  // The text is not needed, but fetching it ends the capture.
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // 2 marks a failed batch import, as distinct from the 1 of a failed connection. It is returned
  // although F3 closed the window normally.
  EXPECT_EQ(rc, 2);
  EXPECT_NE(err.find("Batch import of missing-file.qif failed: the file does not exist"),
            std::string::npos)
      << err;
}

TEST_F(Startup, FontFileCreatedAtFirstStartAndReadBackAtTheNext) {
  SetLogoTime("0");
  // Makes a full program run and hands back the heading font it used. The structure is copied
  // inside the callback because MainWindowData is null again after the run.
  auto runOnce = [&] {
    FATTRS seen{};
    Run({}, [&] {
      if (!MainWindowReady()) return false;
      seen = MainWindowData->fatHeadingTextRegister;
      PressF3();
      return true;
    });
    return seen;
  };
  const FATTRS first = runOnce();
  // Five font records of 56 bytes and a tail of 40: 5 * 56 + 40 = 320.
  ASSERT_EQ(fs::file_size(dir_ / "cvlft.dat"), 320u);
  std::string bytes;
  {
    // The inner block closes the file before the program opens it again in the second run.
    std::ifstream in(dir_ / "cvlft.dat", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // At first start the five records are identical; record i begins at byte 56 * i, and the zero
  // tail at 280.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(bytes.substr(56 * i, 56), bytes.substr(0, 56)) << i;
  EXPECT_EQ(bytes.substr(280), std::string(40, '\0'));
  // A FATTRS begins with its own length, 56, low byte first. The face name follows at offset 8,
  // after two 16-bit fields and one 32-bit field.
  EXPECT_EQ(bytes[0], 56);
  EXPECT_STREQ(bytes.c_str() + 8, "WarpSans Bold");
  EXPECT_STREQ(first.szFacename, "WarpSans Bold");

  const FATTRS second = runOnce();
  // The first run got its font from the defaults, the second from the file; equal bytes show that
  // nothing is lost in between. The file itself must also come through the second start unchanged.
  EXPECT_EQ(std::memcmp(&first, &second, sizeof(FATTRS)), 0);
  std::ifstream in(dir_ / "cvlft.dat", std::ios::binary);
  std::string again(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(again, bytes);
}

}  // namespace

namespace {

TEST_F(Startup, DisplayMessageShowsTheStringInASystemModalErrorBox) {
  SetLogoTime("0");
  std::vector<platform::pm::test::MessageBoxRecord> boxes;
  std::vector<ULONG> alarms;
  Run({}, [&] {
    if (!MainWindowReady()) return false;
    // Drops what start-up recorded, so that the counts below cover just the two calls.
    platform::pm::test::ClearRecords();
    // One queued answer for each box. DisplayMessage is called from within the callback, which
    // therefore cannot press a key while the box is open.
    platform::pm::test::ScriptMessageBox(MBID_OK);
    platform::pm::test::ScriptMessageBox(MBID_OK);
    EXPECT_EQ(DisplayMessage(hab, 1), ULONG(MBID_OK));
    EXPECT_EQ(DisplayMessage(hab, 2), ULONG(MBID_OK));
    boxes = platform::pm::test::MessageBoxes();
    alarms = platform::pm::test::Alarms();
    PressF3();
    return true;
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Window class could not be registered.");
  EXPECT_EQ(boxes[1].text, "The standard windows could not be created.");
  EXPECT_EQ(boxes[0].title, "Corvala Finances");  // szAppName, set once the main frame exists
  EXPECT_EQ(boxes[0].id, 256u);
  EXPECT_EQ(boxes[0].style, ULONG(MB_OK | MB_ERROR | MB_SYSTEMMODAL));
  EXPECT_EQ(boxes[0].owner, HWND(HWND_DESKTOP));
  // One error alarm for each of the two boxes.
  EXPECT_EQ(alarms, (std::vector<ULONG>{WA_ERROR, WA_ERROR}));
}

}  // namespace

}  // namespace finance
