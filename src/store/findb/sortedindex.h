// Sorted insert and removal on a cached index file of fixed-size entries. Where the file is
// written back at the commit (flatfiles.h), an insert moves the tail in memory only.
//
// compare(key, entry) answers the sign of key - entry in the index's order; recno(entry) the
// record number that picks one of several equal entries on removal.
#pragma once

#include "findb_internal.h"

namespace findb {

// Inserts entry at its sorted place: probe search from start n / 2; with an equal key the
// new entry goes in front of the equal entry the search met. An empty index gets it alone.
template <typename T, typename Compare>
APIRET SortedInsert(FileId id, const T& entry, Compare compare) {
  IndexView<T> v;
  APIRET rc = LoadIndex(id, &v);
  if (rc) return rc;
  size_t n = v.size(), p = 0;
  if (n > 0) {
    Probe pr = ProbeSearch(n, n / 2, [&](size_t i) { return compare(entry, v.at(i)); });
    p = InsertPosition(pr);
  }
  return InsertAt(id, p * sizeof(T), &entry, sizeof(T));
}

// Removes the entry with entry's key and record number (probe search from n / 2, then the
// adjacent entries with the same key). Nothing found: nothing changes, answers 100.
template <typename T, typename Compare, typename RecNo>
APIRET SortedRemove(FileId id, const T& entry, Compare compare, RecNo recno) {
  IndexView<T> v;
  APIRET rc = LoadIndex(id, &v);
  if (rc) return rc;
  size_t n = v.size();
  if (n == 0) return 100;
  Probe pr = ProbeSearch(n, n / 2, [&](size_t i) { return compare(entry, v.at(i)); });
  if (pr.r != 0) return 100;
  size_t first = pr.probe, last = pr.probe;
  while (first > 0 && compare(entry, v.at(first - 1)) == 0) --first;
  while (last + 1 < n && compare(entry, v.at(last + 1)) == 0) ++last;
  for (size_t i = first; i <= last; ++i) {
    if (recno(v.at(i)) == recno(entry)) return EraseAt(id, i * sizeof(T), sizeof(T));
  }
  return 100;
}

}  // namespace findb
