/*
 * Checks that the date call and the millisecond counter follow one settable clock, and that
 * allocated memory arrives zeroed. Fixing the clock changes state shared by the whole process, so
 * the fixture returns to the system clock after each of its tests. The memory test needs no clock
 * and stands outside the fixture.
 */
#include "dosclock.h"

#include <gtest/gtest.h>

#include "dosmemory.h"
#include "doserror.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::clock::UseSystem(); }
};

TEST_F(ClockTest, FixedClockGivesDateAndWeekday) {
  platform::clock::SetFixed(2024, 2, 29, 23, 59, 59);
  DATETIME dt{};
  ASSERT_EQ(DosGetDateTime(&dt), 0u);
  EXPECT_EQ(dt.year, 2024);
  EXPECT_EQ(dt.month, 2);
  EXPECT_EQ(dt.day, 29);
  EXPECT_EQ(dt.weekday, 4);  // Thursday
  EXPECT_EQ(dt.hours, 23);
}

TEST_F(ClockTest, AdvanceCrossesDaysAndMovesTheCounter) {
  platform::clock::SetFixed(2023, 12, 31, 23, 59, 59);
  const ULONG start = platform::clock::MillisecondCounter();
  // 23:59:59.00 plus 1.5 seconds is 00:00:00.50 on the next day, so second, day, month and year
  // all carry and 50 hundredths remain. The counter is compared as a difference because its
  // starting value is not fixed.
  platform::clock::Advance(1500);
  DATETIME dt{};
  DosGetDateTime(&dt);
  EXPECT_EQ(dt.year, 2024);
  EXPECT_EQ(dt.month, 1);
  EXPECT_EQ(dt.day, 1);
  EXPECT_EQ(dt.seconds, 0);
  EXPECT_EQ(dt.hundredths, 50);
  EXPECT_EQ(platform::clock::MillisecondCounter() - start, 1500u);
}

TEST(DosMemory, ZeroedAndRefusesNothing) {
  // Starts non-null to show that a refused request for zero bytes clears the pointer.
  PVOID p = reinterpret_cast<PVOID>(1);
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(DosAllocMem(&p, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
  const unsigned char* bytes = static_cast<const unsigned char*>(p);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0);
  EXPECT_EQ(DosFreeMem(p), 0u);
}

}  // namespace
