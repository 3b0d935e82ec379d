// The display back-ends: headless (input queue, presenting, resizing) and SDL2 on its
// off-screen ("dummy") video driver, which runs without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "display.h"

using namespace platform::display;

namespace {

TEST(HeadlessDisplay, InjectedEventsComeBackInOrder) {
  HeadlessDisplay d(320, 200);
  EXPECT_EQ(d.Desktop().Width(), 320);
  EXPECT_EQ(d.Desktop().Height(), 200);
  RawEvent e;
  // An empty queue answers false at once.
  EXPECT_FALSE(d.PollEvent(&e));
  RawEvent down;
  down.type = RawEventType::MouseDown;
  down.x = 10;
  down.y = 190;
  down.button = kButton1;
  RawEvent key;
  key.type = RawEventType::KeyDown;
  key.key = 'a';
  key.modifiers = kModShift;
  key.text = "A";
  d.Inject(down);
  d.Inject(key);
  EXPECT_EQ(d.PendingEvents(), 2u);
  ASSERT_TRUE(d.PollEvent(&e));
  EXPECT_EQ(e.type, RawEventType::MouseDown);
  EXPECT_EQ(e.y, 190);
  EXPECT_EQ(e.button, kButton1);
  ASSERT_TRUE(d.WaitEvent(&e, 1000));  // never blocks
  EXPECT_EQ(e.type, RawEventType::KeyDown);
  EXPECT_EQ(e.text, "A");
  EXPECT_EQ(e.modifiers, static_cast<unsigned>(kModShift));
  // With the queue drained, the headless wait returns false without using its 1000 ms.
  EXPECT_FALSE(d.WaitEvent(&e, 1000));
  EXPECT_EQ(d.PendingEvents(), 0u);
}

// Only the part on the desktop counts: 90..120 by 40..60 on a 100 by 50 desktop becomes 90..100 by
// 40..50. SameArea compares the area covered, so the region may be split into rectangles in any
// way. Taking the result also empties it, hence the second check.
TEST(HeadlessDisplay, PresentRecordsTheChangedAreaWithinTheDesktop) {
  HeadlessDisplay d(100, 50);
  platform::gpi::Region r(RECTL{90, 40, 120, 60});  // partly outside
  r.Union(RECTL{0, 0, 10, 10});
  d.Present(r);
  const platform::gpi::Region got = d.TakePresented();
  platform::gpi::Region want(RECTL{90, 40, 100, 50});
  want.Union(RECTL{0, 0, 10, 10});
  EXPECT_TRUE(got.SameArea(want));
  EXPECT_TRUE(d.TakePresented().IsEmpty());
}

TEST(HeadlessDisplay, ResizeKeepsThePictureAndQueuesAnEvent) {
  HeadlessDisplay d(40, 30);
  // One side grows and the other shrinks; the pel lies inside both sizes and must keep its
  // coordinates and colour.
  d.Desktop().SetPel(5, 5, 0x112233);
  d.Resize(60, 20);
  EXPECT_EQ(d.Desktop().Width(), 60);
  EXPECT_EQ(d.Desktop().Height(), 20);
  EXPECT_EQ(d.Desktop().Pel(5, 5), 0x112233u);
  RawEvent e;
  ASSERT_TRUE(d.PollEvent(&e));
  EXPECT_EQ(e.type, RawEventType::Resize);
  EXPECT_EQ(e.width, 60);
  EXPECT_EQ(e.height, 20);
}

TEST(OpenDisplay, ChoosesTheBackEnd) {
  std::string error;
  auto h = OpenDisplay(Backend::Headless, 800, 600, &error);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->Name(), "headless");
  EXPECT_EQ(h->Desktop().Width(), 800);

  setenv("CVL_DISPLAY", "headless", 1);
  auto a = OpenDisplay(Backend::Auto, 300, 200, &error);
  // Unset before the assertion, which leaves the test on failure and would otherwise pass the
  // setting on to later tests.
  unsetenv("CVL_DISPLAY");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->Name(), "headless");

  // A zero width is refused with null and a message, not with an empty desktop.
  EXPECT_EQ(OpenDisplay(Backend::Headless, 0, 600, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(SdlDisplay, SaysSoClearlyWhenNoDisplayCanBeOpened) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  auto d = OpenDisplay(Backend::Sdl2, 640, 480, &error);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(d, nullptr);
  // rfind with position 0 matches only at the start, so this requires the message to begin with
  // these words; the rest may vary.
  EXPECT_EQ(error.rfind("No display could be opened", 0), 0u) << error;
}

TEST(SdlDisplay, OpensPresentsAndWakesOnTheOffscreenDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto d = OpenDisplay(Backend::Sdl2, 320, 240, &error);
  unsetenv("SDL_VIDEODRIVER");
  if (!d) GTEST_SKIP() << "SDL has no off-screen driver here: " << error;
  EXPECT_STREQ(d->Name(), "sdl2");
  EXPECT_EQ(d->Desktop().Width(), 320);
  d->Desktop().Fill(RECTL{0, 0, 100, 100}, 0xFF0000);
  d->Present(platform::gpi::Region(RECTL{0, 0, 100, 100}));
  d->Present(platform::gpi::Region(RECTL{300, 200, 400, 400}));  // clipped to the desktop
  RawEvent e;
  // Opening the window may queue events of its own. They are drained first, or the wait below
  // could return true with one of them.
  while (d->PollEvent(&e)) {
  }
  // Wake comes before the wait, so it has to be remembered until WaitEvent is called.
  d->Wake();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(d->WaitEvent(&e, 20000));  // woken: returns at once, without an event
  // A wait that times out returns false as well, so only the time tells the two apart: a lost wake
  // would take the full 20 seconds and break the 10 second bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
