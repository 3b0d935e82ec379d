#include "teststore.h"

#include <cstdlib>

namespace finance {

const TestStoreTraits& TestStore() {
  static const TestStoreTraits traits{"finsql", false, true, true, nullptr,
                                      "budget_finsql.txt", UnopenableStore::kMissingDirectory,
                                      "Database Error: The database FINANCE cannot be opened: ",
                                      false, true, false};
  return traits;
}

// The database file is made in CVL_FINANCE_DIR on the first connection.
bool PrepareTestStore(const std::filesystem::path& dir, std::string*) {
  return ::setenv("CVL_FINANCE_DIR", dir.c_str(), 1) == 0;
}

void ReleaseTestStore() { ::unsetenv("CVL_FINANCE_DIR"); }

}  // namespace finance
