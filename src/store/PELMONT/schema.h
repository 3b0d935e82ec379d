// The tables, indexes and account types of the database FINANCE.
#pragma once

#include <string>

namespace pelmont {

// Creates, in one transaction, whatever part of the schema is missing from the current
// schema of the connected database: the 17 tables, the 13 indexes, and those of the twelve
// account types whose number has no row yet. A complete schema is left as it is. Returns
// false with the server's message in *error when the transaction could not be completed
// (nothing is then changed).
bool EnsureSchema(std::string* error);

// The number of tables and indexes the store creates.
inline constexpr int kTableCount = 17;
inline constexpr int kIndexCount = 13;

}  // namespace pelmont
