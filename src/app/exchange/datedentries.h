// Register entries of a statement file, held until they are stored and then handed out in
// date order.
//
// A store places a new entry after every entry of its account on the same day and raises the
// balances of every later entry, so inserting a file's entries newest first costs time with
// the square of the register. Stored oldest first, each entry goes to the end of its register.
// The order is stable: entries of one day keep the file's order, so they get the same places
// (Trans_Num) within their day as when they are inserted one by one as read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"

namespace exchange {

// The day of a date text as YYYYMMDD when every store reads it as the same calendar day: one
// or two digits of month, one or two of day and four of year, separated by '/' or '-', a real
// date from 1980 to 2079. 0 for any other text (blanks, names, two-digit years, "" ...),
// whose day the stores may read differently or not at all.
ULONG SortableDay(std::string_view date);

// The order in which to store items with these days (SortableDay): ascending by day, items of
// one day in their own order. An item of day 0 is a fence: it keeps its place, every item
// before it comes before it and every item after it after it.
std::vector<size_t> DateOrder(const std::vector<ULONG>& days);

// Entries packed one after another in one buffer (runs of zero bytes in the fixed records
// shortened), with an index by day; about a tenth of the records' own size.
class DatedEntries {
 public:
  // What one entry holds, read back in the order it was put.
  class Entry {
   public:
    // A record put with PutRecord, into data (size bytes, as put).
    void GetRecord(void* data, size_t size);
    std::string_view GetText();
    ULONG GetNumber();

   private:
    friend class DatedEntries;
    explicit Entry(std::string_view bytes) : bytes_(bytes) {}
    unsigned char Byte();
    std::string_view bytes_;
    size_t pos_ = 0;
  };

  // Starts an entry dated date (an Acc_Date text); what is put next belongs to it.
  void Begin(std::string_view date);
  // A fixed-size record of the entry.
  void PutRecord(const void* data, size_t size);
  void PutText(std::string_view text);
  void PutNumber(ULONG number);

  bool empty() const { return index_.empty(); }
  size_t size() const { return index_.size(); }

  // Hands every entry to store, in DateOrder of their dates, and forgets them all. store
  // returns false to stop: the entries not handed out yet are dropped.
  template <typename F>
  void Drain(F&& store) {
    std::vector<ULONG> days;
    days.reserve(index_.size());
    for (const Index& i : index_) days.push_back(i.day);
    const std::vector<size_t> order = DateOrder(days);
    days = std::vector<ULONG>();
    for (size_t k : order) {
      const size_t begin = index_[k].offset;
      const size_t end = k + 1 < index_.size() ? index_[k + 1].offset : data_.size();
      Entry e(std::string_view(data_).substr(begin, end - begin));
      if (!store(e)) break;
    }
    Clear();
  }

  void Clear();

 private:
  struct Index {
    ULONG day;
    size_t offset;  // where the entry starts in data_
  };
  std::string data_;
  std::vector<Index> index_;
};

}  // namespace exchange
