// Columns that give their texts room: the drawn lists (register, accounts list, OFX preview,
// categories) lay their columns out as shares of the list's width, which can leave a column
// narrower than the amounts, numbers or type names it shows. Fitting moves room to such a
// column from the columns that can spare it, so what must be read whole is drawn whole.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "gpi.h"

namespace finance {

// One column of a row of columns.
struct COLUMNFIT {
  LONG width;     // in: the column's share of the row; out: its width once fitted
  LONG need;      // the width its widest cell text takes with the column's margins (0: none)
  LONG keep;      // the least width it keeps when it gives room to other columns
  int rank;       // where room is short of what all need, lower ranks are served first
  LONG want = 0;  // the width its heading takes: served after every column's need
};

// Widens every column narrower than its need with room taken from the columns wider than
// both their need and their keep, each giving in proportion to what it can spare; then, from
// what is still spare, every column narrower than its want. The sum of the widths stays.
// Columns that fit are left as they are, so a row where everything fits keeps its shares.
void FitColumns(COLUMNFIT* pColumns, int n);

// The same for a row given by its boundaries: plPositions[0 .. n], column i lying from
// boundary i to boundary i + 1. The first and the last boundary stay.
void FitBoundaries(LONG* plPositions, COLUMNFIT* pColumns, int n);

// The widest of `texts` (NUL-terminated) in the font selected in hps, 0 for none; a text
// whose digits are all that tell it from another (amounts, numbers, dates) is measured once,
// with every digit as the font's widest digit, so a long register costs a few measurements
// and the width holds for every such text.
class WidestText {
 public:
  explicit WidestText(HPS hps);
  void Add(const char* text);
  LONG Width() const { return widest_; }

 private:
  HPS hps_;
  char digit_ = '0';  // the widest digit of the font
  LONG widest_ = 0;
  std::set<std::string, std::less<>> measured_;  // the shapes measured so far
  std::string last_;                             // the shape added last
};

}  // namespace finance
