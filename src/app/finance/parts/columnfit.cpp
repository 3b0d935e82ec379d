#include "columnfit.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "windraw.h"

namespace finance {

namespace {

// One round of fitting: room to the columns short of need[i] from those with more than
// max(need, keep).
void Fit(COLUMNFIT* c, const std::vector<LONG>& need, const std::vector<LONG>& keep, int n) {
  LONG wanted = 0, spare = 0;
  for (int i = 0; i < n; ++i) {
    wanted += std::max<LONG>(0, need[i] - c[i].width);
    spare += std::max<LONG>(0, c[i].width - std::max(need[i], keep[i]));
  }
  LONG give = std::min(wanted, spare);
  if (give <= 0) return;

  // Each donor gives its part of the room in proportion to its spare width; the pels lost to
  // rounding come from the donors in order.
  std::vector<LONG> taken(n, 0);
  LONG total = 0;
  for (int i = 0; i < n; ++i) {
    const LONG own = std::max<LONG>(0, c[i].width - std::max(need[i], keep[i]));
    taken[i] = LONG(static_cast<long long>(own) * give / spare);
    total += taken[i];
  }
  for (int i = 0; i < n && total < give; ++i) {
    const LONG own = std::max<LONG>(0, c[i].width - std::max(need[i], keep[i]));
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
    const LONG g = std::min(std::max<LONG>(0, need[i] - c[i].width), give);
    c[i].width += g;
    give -= g;
  }
}

}  // namespace

void FitColumns(COLUMNFIT* c, int n) {
  std::vector<LONG> need(n), keep(n), want(n), kept(n);
  for (int i = 0; i < n; ++i) {
    need[i] = c[i].need;
    keep[i] = c[i].keep;
    want[i] = std::max(c[i].need, c[i].want);
    kept[i] = std::max(c[i].need, c[i].keep);  // headings never take a cell's room
  }
  Fit(c, need, keep, n);
  Fit(c, want, kept, n);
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

}  // namespace finance
