// Not enough memory while the main window loads its bitmaps and fonts: what cannot be loaded
// is left out and the window comes up without it; nothing ends the program in
// std::terminate. The test binary replaces the global allocation functions so that an
// allocation can be made to fail as a full address space (ulimit -v) makes it fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "boards.h"
#include "clientwindow.h"
#include "gpi.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "programfixture.h"
#include "startup.h"

namespace {

// While set, an allocation of exactly this many bytes fails (0: none); while bFailAll is set,
// every allocation fails.
size_t g_failSize = 0;
bool g_failAll = false;

void* Allocate(size_t size) {
  if (g_failAll || (g_failSize != 0 && size == g_failSize)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace finance {

namespace {

constexpr size_t kBitmapBytes = size_t(BOARD_CX) * BOARD_CY * 4;

class LowMemory : public ProgramTest {
 protected:
  void TearDown() override {
    g_failSize = 0;
    g_failAll = false;
    ProgramTest::TearDown();
  }
};

// Arms the failure of every bitmap's pels once the main window exists: its initialisation,
// which loads the bitmaps, follows in the message loop.
void FailBitmapsFromNowOn(HWND) { g_failSize = kBitmapBytes; }

TEST_F(LowMemory, BitmapsThatCannotBeLoadedAreLeftOutAndTheWindowComesUp) {
  SetLogoTime("0");
  int step = 0;
  platform::pm::test::SetIdleHook([&] {
    if (!MainWindowReady()) return false;
    switch (step++) {
      case 0:
        g_failSize = 0;
        EXPECT_NE(hwndFrame, NULLHANDLE);
        for (int i = 0; i < BOARD_BITMAPS; ++i) EXPECT_EQ(BackgroundBitmap(i), NULLHANDLE) << i;
        // The window paints without them, and the program goes on.
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        return true;
      case 1:
        EXPECT_TRUE(WinIsWindow(hab, hwndClient));
        PressF3();
        return true;
      default:
        return false;
    }
  });
  char arg0[] = "CVL";
  char* argv[] = {arg0, nullptr};
  ::testing::internal::CaptureStderr();
  const int rc = RunProgram(1, argv, FailBitmapsFromNowOn);
  ::testing::internal::GetCapturedStderr();
  platform::pm::test::SetIdleHook(nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_GE(step, 2);
}

TEST_F(LowMemory, AFontThatCannotBeMadeFailsInsteadOfThrowing) {
  bool bSeen = false;
  RunSteps({
      [&] {
        bSeen = true;
        HPS hps = WinGetPS(hwndClient);
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        g_failAll = true;
        LONG rc = -5;
        EXPECT_NO_THROW(rc = GpiCreateLogFont(hps, nullptr, 201, &fat));
        g_failAll = false;
        EXPECT_EQ(rc, GPI_ERROR);
        // The same font made with memory to spare.
        EXPECT_NE(GpiCreateLogFont(hps, nullptr, 201, &fat), GPI_ERROR);
        WinReleasePS(hps);
        return false;
      },
  });
  EXPECT_TRUE(bSeen);
}

TEST_F(LowMemory, APaintThatRunsOutOfMemoryIsLeftOutAndTheWindowStays) {
  bool bSeen = false;
  ::testing::internal::CaptureStderr();
  RunSteps({
      [&] {
        bSeen = true;
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        g_failAll = true;
        EXPECT_NO_THROW(ClientWindowProc(hwndClient, WM_PAINT, MPVOID, MPVOID));
        g_failAll = false;
        EXPECT_TRUE(WinIsWindow(hab, hwndClient));
        // With memory again the window paints as before.
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        return true;
      },
      [&] {
        EXPECT_NE(MainWindowData, nullptr);
        return false;
      },
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(bSeen);
  EXPECT_NE(err.find("could not be drawn (not enough memory)"), std::string::npos) << err;
}

}  // namespace

}  // namespace finance
