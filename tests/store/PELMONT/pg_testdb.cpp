/*
 * Drops and creates the test database and reads it through libpq, apart from the store. Creating
 * and dropping go through a short connection to the "postgres" database, because a session cannot
 * drop the database it is in. Admin holds one connection to "FINANCE" for its lifetime, so that
 * database must exist before an Admin is made.
 */
#include "pg_testdb.h"

#include <cstdlib>

namespace pgtest {

namespace {

PGconn* ConnectTo(const char* dbname) {
  const char* keywords[] = {"dbname", "client_encoding", nullptr};
  const char* values[] = {dbname, "LATIN1", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  // A failed attempt still returns an object that has to be freed with PQfinish.
  if (conn && PQstatus(conn) != CONNECTION_OK) {
    PQfinish(conn);
    return nullptr;
  }
  // Silences notices, such as the one for dropping a database that does not exist.
  if (conn) PQclear(PQexec(conn, "SET client_min_messages TO warning"));
  return conn;
}

bool RunOn(PGconn* conn, const char* sql, std::string* why) {
  PGresult* r = PQexec(conn, sql);
  bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok && why) *why = std::string(sql) + ": " + PQerrorMessage(conn);
  PQclear(r);
  return ok;
}

}  // namespace

bool ServerConfigured(std::string* why) {
  const char* host = std::getenv("PGHOST");
  const char* port = std::getenv("PGPORT");
  if (!host || !*host || !port || !*port) {
    *why = "no PostgreSQL server for the tests: PGHOST and PGPORT are not set "
           "(start one with scripts/pg_scratch.sh)";
    return false;
  }
  return true;
}

bool RecreateFinance(std::string* why) {
  if (!ServerConfigured(why)) return false;
  PGconn* conn = ConnectTo("postgres");
  if (!conn) {
    *why = "cannot reach the PostgreSQL server named by PGHOST/PGPORT";
    return false;
  }
  // Two separate calls, because statements sent in one string share a transaction and neither of
  // these may run inside one.
  bool ok = RunOn(conn, "DROP DATABASE IF EXISTS \"FINANCE\" WITH (FORCE)", why) &&
            RunOn(conn, "CREATE DATABASE \"FINANCE\"", why);
  PQfinish(conn);
  return ok;
}

void DropFinance() {
  std::string why;
  if (!ServerConfigured(&why)) return;
  PGconn* conn = ConnectTo("postgres");
  if (!conn) return;
  RunOn(conn, "DROP DATABASE IF EXISTS \"FINANCE\" WITH (FORCE)", nullptr);
  PQfinish(conn);
}

Admin::Admin() : conn_(ConnectTo("FINANCE")) {}
Admin::~Admin() {
  if (conn_) PQfinish(conn_);
}
bool Admin::ok() const { return conn_ != nullptr; }

bool Admin::Run(const std::string& sql) {
  if (!conn_) return false;
  PGresult* r = PQexec(conn_, sql.c_str());
  // Both kinds of success count, so a SELECT passes as well as a statement without rows.
  bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
  PQclear(r);
  return ok;
}

std::string Admin::Value(const std::string& sql) {
  if (!conn_) return "";
  PGresult* r = PQexec(conn_, sql.c_str());
  std::string v;
  if (r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) {
    // Copied before PQclear frees the result; an SQL NULL also arrives as "".
    v = PQgetvalue(r, 0, 0);
  }
  PQclear(r);
  return v;
}

std::vector<std::string> Admin::Column(const std::string& sql, bool* ok) {
  std::vector<std::string> values;
  PGresult* r = conn_ ? PQexec(conn_, sql.c_str()) : nullptr;
  const bool rows = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQnfields(r) > 0;
  for (int i = 0; rows && i < PQntuples(r); ++i) values.push_back(PQgetvalue(r, i, 0));
  PQclear(r);
  if (ok) *ok = rows;
  return values;
}

// An empty value converts to 0, so a failed query looks the same as a count of zero.
long long Admin::Number(const std::string& sql) { return std::atoll(Value(sql).c_str()); }

}  // namespace pgtest
