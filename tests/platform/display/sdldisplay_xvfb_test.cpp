// The SDL2 back-end on a virtual X display (Xvfb, no GPU): what it presents reaches the X
// server's picture of the window, only in the rectangles presented, and without a GL
// rasteriser in the process.
//
// The test binary runs itself again under xvfb-run (CVL_DISPLAY_TEST_CHILD set), so the part
// that opens the window sees the display.
#include <gtest/gtest.h>
#include <unistd.h>

// Before the X headers, whose macros (None, Expose) would take the names of its enumerators.
#include "display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pd = platform::display;

namespace {

// The top-level window called `name`, or 0.
Window FindWindow(::Display* x, Window under, const char* name) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(x, children[i], &title) && title != nullptr) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
    if (found == 0) found = FindWindow(x, children[i], name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

uint32_t XPel(XImage* im, int x, int y) { return uint32_t(XGetPixel(im, x, y)) & 0xFFFFFF; }

void Drive() {
  std::string error;
  auto d = pd::OpenDisplay(pd::Backend::Sdl2, 200, 100, &error);
  ASSERT_NE(d, nullptr) << error;
  ::Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  Window w = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  XWindowAttributes attrs{};
  while (std::chrono::steady_clock::now() < end) {
    pd::RawEvent e;
    while (d->PollEvent(&e)) {
    }
    w = FindWindow(x, DefaultRootWindow(x), "CvL");
    if (w != 0 && XGetWindowAttributes(x, w, &attrs) && attrs.map_state == IsViewable) break;
  }
  ASSERT_NE(w, 0u) << "the window did not appear";

  // The desktop turns red, but only one rectangle of it is presented.
  d->Desktop().Fill(RECTL{0, 0, 200, 100}, 0xFF0000);
  d->Present(platform::gpi::Region(RECTL{10, 10, 60, 40}));  // y up: X rows 60..89
  XSync(x, False);
  XImage* im = XGetImage(x, w, 0, 0, 200, 100, AllPlanes, ZPixmap);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(XPel(im, 10, 89), 0xFF0000u) << "inside, lower left";
  EXPECT_EQ(XPel(im, 59, 60), 0xFF0000u) << "inside, upper right";
  EXPECT_EQ(XPel(im, 9, 70), 0x000000u) << "left of it";
  EXPECT_EQ(XPel(im, 60, 70), 0x000000u) << "right of it";
  EXPECT_EQ(XPel(im, 30, 59), 0x000000u) << "above it";
  EXPECT_EQ(XPel(im, 30, 90), 0x000000u) << "below it";
  EXPECT_EQ(XPel(im, 150, 20), 0x000000u) << "elsewhere";
  XDestroyImage(im);

  // No GL library was loaded to get the picture there.
  std::ifstream maps("/proc/self/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
  for (const char* gl : {"libGL", "libEGL", "swrast", "llvmpipe", "libgallium"})
    EXPECT_EQ(mapped.find(gl), std::string::npos) << gl << " is loaded";
  XCloseDisplay(x);
}

TEST(SdlDisplayXvfb, PresentsOnlyTheRectanglesGivenWithoutGl) {
  if (std::getenv("CVL_DISPLAY_TEST_CHILD") != nullptr) {
    Drive();
    return;
  }
  for (const char* tool : {"xvfb-run", "Xvfb"})
    ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
        << tool << " is missing: run scripts/deps.sh";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Leak checking is off in the child: the X and D-Bus client libraries SDL loads keep
  // allocations of their own until exit.
  const std::string log = std::filesystem::temp_directory_path() /
                          ("sdldisplay_xvfb_" + std::to_string(::getpid()) + ".txt");
  const std::string command = "env CVL_DISPLAY_TEST_CHILD=1 ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -n " +
                              std::to_string(200 + ::getpid() % 500) +
                              " -s '-screen 0 1024x768x24' '" + self +
                              "' --gtest_filter=SdlDisplayXvfb.* > '" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  const std::string output((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(status, 0) << output;
  std::filesystem::remove(log);
}

}  // namespace
