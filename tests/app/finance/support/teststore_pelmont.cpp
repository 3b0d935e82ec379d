#include "teststore.h"

#include "pg_testdb.h"

namespace finance {

const TestStoreTraits& TestStore() {
  static const TestStoreTraits traits{"pelmont", false, false, false, nullptr, nullptr,
                                      UnopenableStore::kClosedPort, "Database Error: ",
                                      false, true, false};
  return traits;
}

// A fresh database "FINANCE" on the scratch server PGHOST and PGPORT name; the store creates
// its tables on the first connection.
bool PrepareTestStore(const std::filesystem::path&, std::string* why) {
  return pgtest::RecreateFinance(why);
}

void ReleaseTestStore() { pgtest::DropFinance(); }

}  // namespace finance
