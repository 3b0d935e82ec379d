// Shared helpers of the graphics tests: a white memory space and pel inspection.
#pragma once

#include <gtest/gtest.h>

#include "gpi.h"
#include "presentation.h"
#include "surface.h"

namespace gpitest {

constexpr uint32_t kWhite = 0xFFFFFF;

// A memory presentation space over a white surface, in RGB mode.
class Canvas : public ::testing::Test {
 protected:
  void Open(LONG w, LONG h) {
    if (hps_) platform::gpi::DestroyPS(hps_);
    hps_ = platform::gpi::CreateMemoryPS(w, h, kWhite);
    ASSERT_NE(hps_, 0u);
    ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr));
  }
  void SetUp() override { Open(64, 48); }
  void TearDown() override { platform::gpi::DestroyPS(hps_); }
  platform::gpi::Surface& S() { return *platform::gpi::PSSurface(hps_); }
  uint32_t At(LONG x, LONG y) { return S().Pel(x, y); }
  // Pels that are not white.
  int Ink() {
    int n = 0;
    for (LONG y = 0; y < S().Height(); ++y)
      for (LONG x = 0; x < S().Width(); ++x) n += S().Pel(x, y) != kWhite;
    return n;
  }
  // Bounding box of the non-white pels (right/top exclusive); empty when none.
  RECTL InkBox() {
    RECTL b{S().Width(), S().Height(), 0, 0};
    for (LONG y = 0; y < S().Height(); ++y)
      for (LONG x = 0; x < S().Width(); ++x)
        if (S().Pel(x, y) != kWhite) {
          b.xLeft = std::min(b.xLeft, x);
          b.yBottom = std::min(b.yBottom, y);
          b.xRight = std::max(b.xRight, x + 1);
          b.yTop = std::max(b.yTop, y + 1);
        }
    if (b.xRight == 0) return RECTL{0, 0, 0, 0};
    return b;
  }
  void Clear() { S().Fill(S().Bounds(), kWhite); }

  HPS hps_ = 0;
};

}  // namespace gpitest
