// A fresh database "FINANCE" on the scratch PostgreSQL server that PGHOST and PGPORT name,
// for the PostgreSQL store's tests. Tests using it carry RESOURCE_LOCK pg_FINANCE, so only
// one test process at a time drops and creates the database.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace pgtest {

// False with *why set when no server is configured (PGHOST or PGPORT unset).
bool ServerConfigured(std::string* why);

// Drops "FINANCE" (ending its other sessions) and creates it empty. False with *why set.
bool RecreateFinance(std::string* why);

// Drops "FINANCE" when it exists.
void DropFinance();

// A connection of the test's own to "FINANCE", to look at or change what the store keeps.
class Admin {
 public:
  Admin();
  ~Admin();
  Admin(const Admin&) = delete;
  Admin& operator=(const Admin&) = delete;

  bool ok() const;
  // Runs a statement; false on failure.
  bool Run(const std::string& sql);
  // The first value of the first row, "" when there is none or on failure.
  std::string Value(const std::string& sql);
  long long Number(const std::string& sql);
  // The first value of every row (none on failure; *ok, when given, tells which).
  std::vector<std::string> Column(const std::string& sql, bool* ok = nullptr);

 private:
  PGconn* conn_;
};

}  // namespace pgtest
