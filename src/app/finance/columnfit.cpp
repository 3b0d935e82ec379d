#include "columnfit.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "windraw.h"

void FitColumns(COLUMNFIT* c, int n) {
  LONG wanted = 0, spare = 0;
  for (int i = 0; i < n; ++i) {
    wanted += std::max<LONG>(0, c[i].need - c[i].width);
    spare += std::max<LONG>(0, c[i].width - std::max(c[i].need, c[i].keep));
  }
  LONG give = std::min(wanted, spare);
  if (give <= 0) return;

  // Each donor gives its part of the room in proportion to its spare width; the pels lost to
  // rounding come from the donors in order.
  std::vector<LONG> taken(n, 0);
  LONG total = 0;
  for (int i = 0; i < n; ++i) {
    const LONG own = std::max<LONG>(0, c[i].width - std::max(c[i].need, c[i].keep));
    taken[i] = LONG(static_cast<long long>(own) * give / spare);
    total += taken[i];
  }
  for (int i = 0; i < n && total < give; ++i) {
    const LONG own = std::max<LONG>(0, c[i].width - std::max(c[i].need, c[i].keep));
    const LONG more = std::min(own - taken[i], give - total);
    taken[i] += more;
    total += more;
  }
  for (int i = 0; i < n; ++i) c[i].width -= taken[i];

  // The room goes to the columns short of their need, by rank.
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [c](int a, int b) { return c[a].rank < c[b].rank; });
  for (int i : order) {
    const LONG g = std::min(std::max<LONG>(0, c[i].need - c[i].width), give);
    c[i].width += g;
    give -= g;
  }
}

void FitBoundaries(LONG* pos, COLUMNFIT* c, int n) {
  for (int i = 0; i < n; ++i) c[i].width = pos[i + 1] - pos[i];
  FitColumns(c, n);
  for (int i = 0; i + 1 < n; ++i) pos[i + 1] = pos[i] + c[i].width;
}

WidestText::WidestText(HPS hps) : hps_(hps) {
  LONG best = -1;
  for (char d = '0'; d <= '9'; ++d) {
    const LONG w = platform::gpi::TextWidth(hps, std::string_view(&d, 1));
    if (w > best) {
      best = w;
      digit_ = d;
    }
  }
}

void WidestText::Add(const char* text) {
  if (text == nullptr || *text == '\0') return;
  // The shape in a buffer of its own: most texts repeat a shape already measured, and a
  // long register adds many.
  char shape[128];
  size_t n = 0;
  for (; text[n] != '\0' && n < sizeof shape; ++n)
    shape[n] = text[n] >= '0' && text[n] <= '9' ? digit_ : text[n];
  const std::string_view key(shape, n);
  if (key == last_) return;
  last_.assign(key);
  if (!measured_.emplace(key).second) return;
  widest_ = std::max(widest_, platform::gpi::TextWidth(hps_, key));
}
