// Any bytes as the text of a CSV file, through the CSV and receipts parsers alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "csvparse.h"
#include "receiptsparse.h"

namespace {

// Reads the strings the parser hands over and adds their lengths to n, so that a missing
// terminator or a dangling view shows up under a sanitizer.
struct Reader : exchange::CsvHandler {
  size_t n = 0;
  // An empty description is refused and others accepted, so the input itself can reach both
  // outcomes.
  bool AccountType(std::string_view description, USHORT* type) override {
    *type = USHORT(description.size());
    return !description.empty();
  }
  void Account(const ACCOUNT& a) override { n += std::strlen(a.Account_Name); }
  void Entry(ACC_INFO& e, ULONG line) override { n += std::strlen(e.Payee) + line; }
  void Refused(const std::string& why) override { n += why.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Reader r;
  exchange::ParseCsv(text, ACCOUNT{}, r);
  ULONG lines = 0;
  size_t n = exchange::ReceiptsHeading(text) ? 1 : 0;
  ULONG line = 1;
  for (const SAMS_CLUB_STRUCT& row : exchange::ReceiptRows(text, &lines)) {
    ++line;
    if (exchange::BlankReceiptRow(row)) continue;
    const exchange::ReceiptEntries e = exchange::ReadReceiptRow(row, line, 1);
    n += exchange::ReceiptDay(row) + e.Refusal.size() + e.Image.size() +
         std::strlen(e.Item.Payee);
  }
  // Uses the sums so that the reads cannot be optimized away.
  if (r.n + n == size_t(-1)) std::abort();
  return 0;
}
