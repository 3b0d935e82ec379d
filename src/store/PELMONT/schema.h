// The tables, indexes and account types of the database FINANCE.
#pragma once

#include <string>

namespace pelmont {

// Creates, in one transaction, the schema in the current schema of the connected database
// when it holds none of the 17 tables: the tables, the 18 indexes and the twelve account
// types. Where all the tables are there, only missing indexes and those of the twelve
// account types whose number has no row yet are added. The work table REGISTER_DIRTY is made
// whenever it is missing. A database holding some of the
// tables and not others is damaged: false, nothing changed, and *error names the missing
// tables. Returns false with the reason in words in *error when the transaction could not
// be completed (nothing is then changed).
bool EnsureSchema(std::string* error);

// The number of tables and indexes that hold the user's data; the work table REGISTER_DIRTY
// (with its key's index) comes beside them.
inline constexpr int kTableCount = 17;
inline constexpr int kIndexCount = 18;

}  // namespace pelmont
