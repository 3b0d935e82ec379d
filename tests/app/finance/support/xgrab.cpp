// Takes a picture of an X display's root window (the one in DISPLAY) once it has settled:
// grabs until two grabs a short interval apart are the same and, with --colours N, the
// picture holds at least N colours; then writes it as PNG. Used by the Xvfb tests to know
// when the program has drawn what the input asked for. Exits 0 when the picture was written,
// 1 when the display did not settle before the deadline (the last grab is written anyway).
//
//   xgrab <out.png> [--colours N] [--deadline-ms T]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pngio.h"

namespace {

struct Grab {
  int width = 0, height = 0;
  std::vector<uint32_t> pels;  // top row first
};

bool Take(Display* display, Grab* out) {
  Window root = DefaultRootWindow(display);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, root, &attrs)) return false;
  XImage* image = XGetImage(display, root, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out->width = attrs.width;
  out->height = attrs.height;
  out->pels.resize(size_t(attrs.width) * attrs.height);
  for (int y = 0; y < attrs.height; ++y)
    for (int x = 0; x < attrs.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint32_t r = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
      uint32_t g = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
      uint32_t b = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
      out->pels[size_t(y) * attrs.width + x] = (r << 16) | (g << 8) | b;
    }
  XDestroyImage(image);
  return true;
}

size_t Colours(const Grab& g) {
  std::set<uint32_t> seen;
  for (int y = 0; y < g.height; y += 3)
    for (int x = 0; x < g.width; x += 3) seen.insert(g.pels[size_t(y) * g.width + x]);
  return seen.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xgrab <out.png> [--colours N] [--deadline-ms T]\n");
    return 2;
  }
  const std::string out = argv[1];
  size_t colours = 0;
  long deadlineMs = 30000;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--colours") == 0) colours = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--deadline-ms") == 0) deadlineMs = std::strtol(argv[i + 1], nullptr, 10);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xgrab: no display\n");
    return 2;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  Grab previous, current;
  bool settled = false;
  Take(display, &previous);
  while (std::chrono::steady_clock::now() < deadline) {
    // The interval over which the picture must stay the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!Take(display, &current)) break;
    if (current.pels == previous.pels && Colours(current) >= colours) {
      settled = true;
      break;
    }
    previous = current;
  }
  XCloseDisplay(display);
  const Grab& g = settled ? current : previous;
  platform::gpi::Surface picture(g.width, g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      picture.SetPel(x, g.height - 1 - y, g.pels[size_t(y) * g.width + x]);
  std::string error;
  if (!platform::gpi::WritePng(picture, out, &error)) {
    std::fprintf(stderr, "xgrab: %s\n", error.c_str());
    return 2;
  }
  if (!settled) std::fprintf(stderr, "xgrab: the display did not settle\n");
  return settled ? 0 : 1;
}
