#include "teststore.h"

namespace finance {

const TestStoreTraits& TestStore() {
  // Categories are counted, but the store answers neither the all-categories nor the
  // budget-report query: the report has headings, separators and zero totals only.
  static const TestStoreTraits traits{"findb", true, true, true,
                                      "the file has reached the largest size allowed",
                                      "budget_findb.txt", UnopenableStore::kCutDataFile,
                                      "Database Error: The database FLATDB is damaged: ",
                                      true, false, true};
  return traits;
}

// FLATDB is made in the current directory on the first connection.
bool PrepareTestStore(const std::filesystem::path&, std::string*) { return true; }

void ReleaseTestStore() {}

}  // namespace finance
