/*
 * Packs entries back to back in one byte buffer and notes for each its day and starting offset.
 * Begin must come before the Put calls of an entry; Drain later sorts the index with DateOrder and
 * hands each slice to an Entry. The bytes carry no type marks, so the Get calls must follow the
 * order and record sizes of the Put calls. Reading past a slice yields zeros instead of the next
 * entry's bytes.
 */
#include "datedentries.h"

#include <algorithm>
#include <cstring>

namespace exchange {
namespace {

// Reads 1 to max_digits digits at text[*pos]; false when there are none or more.
bool Digits(std::string_view text, size_t* pos, size_t min_digits, size_t max_digits, int* value) {
  size_t n = 0;
  int v = 0;
  while (*pos + n < text.size() && text[*pos + n] >= '0' && text[*pos + n] <= '9') {
    // Refusing here also keeps v small, whatever the length of the digit run.
    if (++n > max_digits) return false;
    v = v * 10 + (text[*pos + n - 1] - '0');
  }
  if (n < min_digits) return false;
  *pos += n;
  *value = v;
  return true;
}

bool Separator(std::string_view text, size_t* pos) {
  if (*pos >= text.size() || (text[*pos] != '/' && text[*pos] != '-')) return false;
  ++*pos;
  return true;
}

bool CalendarDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2079 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

ULONG SortableDay(std::string_view date) {
  // Cuts at the first NUL, so a fixed field may be passed with its padding; without a NUL, min
  // picks the full size.
  date = date.substr(0, std::min(date.size(), date.find('\0')));
  size_t pos = 0;
  int month = 0, day = 0, year = 0;
  if (!Digits(date, &pos, 1, 2, &month) || !Separator(date, &pos) ||
      !Digits(date, &pos, 1, 2, &day) || !Separator(date, &pos) ||
      !Digits(date, &pos, 4, 4, &year) || pos != date.size() || !CalendarDate(year, month, day))
    return 0;
  // 3/7/2024 becomes 20240307, so comparing the numbers compares the days.
  return ULONG(year) * 10000 + ULONG(month) * 100 + ULONG(day);
}

// Days {20240305, 0, 20240302, 20240301} give the order {0, 1, 3, 2}: the fence at 1 keeps the
// first item in front, though it is the latest.
std::vector<size_t> DateOrder(const std::vector<ULONG>& days) {
  std::vector<size_t> order(days.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Each run between fences is sorted on its own; a fence stays where it is.
  auto byDay = [&](size_t a, size_t b) { return days[a] < days[b]; };
  size_t start = 0;
  // i runs one past the last item so that the run after the last fence is sorted too.
  for (size_t i = 0; i <= days.size(); ++i) {
    if (i < days.size() && days[i] != 0) continue;
    std::stable_sort(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(i), byDay);
    start = i + 1;
  }
  return order;
}

void DatedEntries::Begin(std::string_view date) {
  index_.push_back(Index{SortableDay(date), data_.size()});
}

// A run of zero bytes is written as 0 and its length (1 to 255); other bytes as they are.
void DatedEntries::PutRecord(const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    if (p[i] != 0) {
      data_.push_back(char(p[i++]));
      continue;
    }
    // The length must fit one byte, so 300 zeros become two pairs, 0 255 and 0 45.
    size_t run = 1;
    while (i + run < size && p[i + run] == 0 && run < 255) ++run;
    data_.push_back('\0');
    data_.push_back(char(run));
    i += run;
  }
}

// Seven bits at a time, lowest first; the high bit says more follow.
void DatedEntries::PutNumber(ULONG number) {
  // 300 is written as the bytes 0xAC 0x02; the loop runs at least once, so 0 still takes one byte.
  do {
    unsigned char b = number & 0x7f;
    number >>= 7;
    if (number) b |= 0x80;
    data_.push_back(char(b));
  } while (number);
}

void DatedEntries::PutText(std::string_view text) {
  PutNumber(ULONG(text.size()));
  data_.append(text);
}

void DatedEntries::Clear() {
  // Both go together, since the offsets in index_ only mean something for this data_.
  data_ = std::string();
  index_ = std::vector<Index>();
}

unsigned char DatedEntries::Entry::Byte() {
  return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : 0;
}

void DatedEntries::Entry::GetRecord(void* data, size_t size) {
  unsigned char* p = static_cast<unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    const unsigned char b = Byte();
    if (b != 0) {
      p[i++] = b;
      continue;
    }
    // At least 1, so the loop moves on even when the bytes have run out; at most size - i, so
    // nothing is written past data.
    const size_t run = std::max<size_t>(1, std::min<size_t>(Byte(), size - i));
    std::memset(p + i, 0, run);
    i += run;
  }
}

ULONG DatedEntries::Entry::GetNumber() {
  ULONG n = 0;
  // Five groups of seven bits cover 32 bits; the bound also ends the loop on bytes that all have
  // the high bit set.
  for (int shift = 0; shift < 35; shift += 7) {
    const unsigned char b = Byte();
    n |= ULONG(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  return n;
}

std::string_view DatedEntries::Entry::GetText() {
  // The length is cut to what is left of the entry. The view points into the packed buffer, so a
  // caller that needs the text after Drain must copy it.
  const size_t n = std::min<size_t>(GetNumber(), bytes_.size() - pos_);
  std::string_view text = bytes_.substr(pos_, n);
  pos_ += n;
  return text;
}

}  // namespace exchange
