/*
 * Checks sleeping, system values, beeps and starting programs. With a fixed clock DosSleep moves
 * that clock, and DosQuerySysInfo reads the same one; these are plain tests without a fixture, so
 * each that fixes the clock restores it at its end. Beeps and, on request, program starts go into
 * records shared by the process, which are cleared before a test counts them.
 */
#include "dosprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dosclock.h"
#include "doserror.h"
#include "dossysinfo.h"
#include "dostest.h"
#include "tempdir.h"

namespace {

using platform::dos::test::Beep;

TEST(DosSleep, MovesAFixedClockInsteadOfWaiting) {
  platform::clock::SetFixed(2024, 1, 1, 23, 59, 59);
  ULONG before = platform::clock::MillisecondCounter();
  EXPECT_EQ(DosSleep(1500), NO_ERROR);
  EXPECT_EQ(platform::clock::MillisecondCounter() - before, 1500u);
  DATETIME dt{};
  DosGetDateTime(&dt);
  EXPECT_EQ(dt.day, 2);  // past midnight
  platform::clock::UseSystem();
}

TEST(DosQuerySysInfo, MillisecondCounterFollowsTheProgramsClock) {
  platform::clock::SetFixed(2024, 3, 1, 8, 0, 0);
  ULONG a = 0, b = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &a, sizeof a), NO_ERROR);
  platform::clock::Advance(2500);
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &b, sizeof b), NO_ERROR);
  EXPECT_EQ(b - a, 2500u);
  ULONG both[2];
  // The first and last index are inclusive, so this range needs room for two values; the same
  // request with room for one is refused below.
  EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_TIME_LOW, both, sizeof both), NO_ERROR);
  // The clock stands at 08:00:02.5 after the advance, and the half second is dropped.
  EXPECT_EQ(both[1], 1709280002u);  // 2024-03-01 08:00:02, counted as UTC
  EXPECT_NE(DosQuerySysInfo(QSV_MS_COUNT, QSV_TIME_LOW, both, sizeof(ULONG)), NO_ERROR);
  EXPECT_EQ(DosQuerySysInfo(99, 99, &a, sizeof a), ERROR_INVALID_PARAMETER);
  platform::clock::UseSystem();
}

TEST(DosBeep, RecordedWithinTheAudibleRange) {
  platform::dos::test::ClearRecords();
  EXPECT_EQ(DosBeep(2000, 100), NO_ERROR);
  EXPECT_EQ(DosBeep(2400, 100), NO_ERROR);
  // Refused as too low, and it must leave no record: the list below holds just the two accepted
  // beeps.
  EXPECT_EQ(DosBeep(20, 100), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(platform::dos::test::Beeps(), (std::vector<Beep>{{2000, 100}, {2400, 100}}));
}

TEST(DosExecPgm, ArgumentBlockBecomesAnArgvWithoutAShell) {
  platform::dos::test::ClearRecords();
  platform::dos::test::RecordProgramsOnly(true);
  // The literal is split after the first NUL because "\0" directly followed by "12" would be read
  // as one octal escape. The compiler's own terminator supplies the second closing NUL.
  const char args[] =
      "PV.EXE\0"
      "1234.jpg;rm -rf x\0";  // the OS's block: name, NUL, args, NUL NUL
  RESULTCODES rc{};
  char err[256];
  EXPECT_EQ(DosExecPgm(err, sizeof err, EXEC_ASYNCRESULT, args, nullptr, &rc, "xdg-open"),
            NO_ERROR);
  EXPECT_EQ(platform::dos::StartProgram({"viewer", "a b.jpg"}), NO_ERROR);
  platform::dos::test::RecordProgramsOnly(false);
  auto started = platform::dos::test::StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  // The program name given to DosExecPgm replaces "PV.EXE", and the argument text is split at
  // spaces only, so the semicolon stays an ordinary character. StartProgram takes a ready list, so
  // "a b.jpg" stays whole.
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "1234.jpg;rm", "-rf", "x"}));
  EXPECT_EQ(started[1], (std::vector<std::string>{"viewer", "a b.jpg"}));
}

TEST(DosExecPgm, RunsRealProgramsAndReportsMissingOnes) {
  TempDir dir;
  std::string marker = dir.File("ran");
  // "touch" with a name that a shell would split: it must arrive as one argument
  std::string odd = dir.File("a b;c");
  RESULTCODES rc{};
  // Built by appending, since a literal converted to std::string would stop at its first NUL.
  std::string block = std::string("touch") + '\0' + marker + '\0' + '\0';
  EXPECT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, block.c_str(), nullptr, &rc, "touch"), NO_ERROR);
  EXPECT_EQ(rc.codeTerminate, 0u);
  EXPECT_EQ(rc.codeResult, 0u);
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(platform::dos::StartProgram({"touch", odd}), NO_ERROR);
  // StartProgram does not wait for the program, so the file may appear later. Up to 200
  // synchronous runs of "true" give it time, and the loop ends as soon as the file exists.
  for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i) {
    RESULTCODES sync{};
    std::string wait = std::string("true") + '\0' + '\0';
    DosExecPgm(nullptr, 0, EXEC_SYNC, wait.c_str(), nullptr, &sync, "true");  // lets time pass
  }
  EXPECT_TRUE(std::filesystem::exists(odd));
  char err[64] = "";
  EXPECT_EQ(
      DosExecPgm(err, sizeof err, EXEC_ASYNC, nullptr, nullptr, &rc, "cvl-no-such-program-here"),
      ERROR_FILE_NOT_FOUND);
  // On failure the buffer receives the name of the program that could not be started.
  EXPECT_STREQ(err, "cvl-no-such-program-here");
  EXPECT_EQ(platform::dos::StartProgram({}), ERROR_INVALID_PARAMETER);
}

}  // namespace
