// The background boards: 31 plank textures of 150 x 30 pels, one hue each, drawn in code; and
// the program icon. Every pel comes from a small integer hash, so the pictures are the same at
// every start and need no image files.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pmresources.h"
#include "resources.h"

namespace {

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// HSV (h in degrees, s and v 0..1) to 0x00RRGGBB.
uint32_t Hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60.0)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto to = [m](double u) { return static_cast<uint32_t>(std::clamp((u + m) * 255.0, 0.0, 255.0)); };
  return (to(r) << 16) | (to(g) << 8) | to(b);
}

}  // namespace

void MakeBackgroundPels(int index, uint32_t* pels) {
  // Warm wood hues first, then the rest of the circle, so neighbouring ids differ clearly.
  const double hue = 18.0 + index * (360.0 / IDB_BACKGROUND_COUNT) * 7.0;
  const double saturation = 0.35 + 0.25 * ((index * 5) % 7) / 6.0;
  const double value = 0.55 + 0.3 * ((index * 3) % 5) / 4.0;
  const uint32_t seed = Hash(static_cast<uint32_t>(index) + 1);
  for (int y = 0; y < BACKGROUND_CY; ++y) {
    for (int x = 0; x < BACKGROUND_CX; ++x) {
      // Grain: slow waves along the plank plus a little noise per pel.
      const double wave = std::sin((y + 3.0 * std::sin((x + seed % 97) / 23.0)) * 0.9 +
                                   (seed % 13)) * 0.08;
      const double noise = ((Hash(seed ^ (x * 131 + y * 7919)) & 0xFF) / 255.0 - 0.5) * 0.06;
      double v = value + wave + noise;
      // Bevelled edges: light on top and left, dark at the bottom and right.
      if (y == BACKGROUND_CY - 1 || x == 0) v += 0.18;
      if (y == 0 || x == BACKGROUND_CX - 1) v -= 0.25;
      // A knot somewhere on the plank.
      const double kx = 20 + seed % 110, ky = 8 + (seed >> 8) % 14;
      const double d = std::hypot((x - kx) / 2.5, y - ky);
      if (d < 4.0) v -= (4.0 - d) * 0.05;
      pels[y * BACKGROUND_CX + x] = Hsv(hue, saturation, std::clamp(v, 0.0, 1.0));
    }
  }
}

void RegisterProgramBitmaps() {
  std::vector<uint32_t> pels(BACKGROUND_CX * BACKGROUND_CY);
  for (int i = 0; i < IDB_BACKGROUND_COUNT; ++i) {
    MakeBackgroundPels(i, pels.data());
    platform::pm::RegisterBitmap(IDB_BACKGROUND_FIRST + i, BACKGROUND_CX, BACKGROUND_CY,
                                 pels.data());
  }
  // The icon: a green coin with an orange rim on a transparent-looking dark square.
  constexpr int kIcon = 32;
  std::vector<uint32_t> icon(kIcon * kIcon, 0x203020);
  for (int y = 0; y < kIcon; ++y)
    for (int x = 0; x < kIcon; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      if (d < 11) icon[y * kIcon + x] = 0x42BF42;
      else if (d < 14) icon[y * kIcon + x] = 0xFFAF32;
    }
  platform::pm::RegisterBitmap(ID_MAINWINDOW, kIcon, kIcon, icon.data());
}
