#include "teststore.h"

const char* TestStoreName() { return "findb"; }

// FLATDB is made in the current directory on the first connection.
bool PrepareTestStore(const std::filesystem::path&, std::string*) { return true; }

void ReleaseTestStore() {}
