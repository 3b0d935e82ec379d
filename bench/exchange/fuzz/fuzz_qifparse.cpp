// Any bytes as the text of a QIF file, through the parser alone: every record handed out is
// read whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "qifparse.h"

namespace {

// Stands in for the store: each callback reads its record and adds to n, and lookups return
// numbers derived from their arguments, so no database is needed.
struct Reader : exchange::QifHandler {
  size_t n = 0;
  // The parser is never told to stop, so it can work through the whole input.
  bool Stopped() const override { return false; }
  void SectionEnds() override {}
  void RegisterType(const char* pszType) override { n += std::strlen(pszType); }
  void Image(std::string_view value, exchange::QifEntry&) override { n += value.size(); }
  void Entry(exchange::QifEntry& e) override {
    n += std::strlen(e.Acc_Info.Acc_Date) + std::strlen(e.Acc_Info.Payee) + e.Category.size();
    for (const auto& a : e.Addresses) n += a.size();
    // Each split needs a category at the same index. If SplitCategories is shorter, at() throws,
    // and the uncaught exception ends the run as a finding.
    for (size_t i = 0; i < e.Splits.size(); ++i)
      n += std::strlen(e.Splits[i].Memo) + e.SplitCategories.at(i).size();
  }
  ULONG CategoryParent(const std::vector<std::string_view>& levels) override {
    return ULONG(levels.size());
  }
  ULONG MemorizedCategory(std::string_view text) override { return ULONG(text.size()); }
  void Category(exchange::QifCategory& c) override {
    n += std::strlen(c.Category.Name) + c.Budgets.size();
  }
  void Account(ACCOUNT& a, bool) override { n += std::strlen(a.Account_Holder); }
  void Memorized(MEMORIZED& m, exchange::QifEntry& e) override {
    n += std::strlen(m.Payee) + m.Category + e.Splits.size();
  }
  void Class(CLASS& c) override { n += std::strlen(c.Name); }
  void Refused(const std::string& why) override { n += why.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r;
  exchange::ParseQif(std::string_view(reinterpret_cast<const char*>(data), size), r);
  // Makes n count as used, so the compiler must keep the reads in the callbacks.
  if (r.n == size_t(-1)) std::abort();
  return 0;
}
