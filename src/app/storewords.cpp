#include "storewords.h"

#include "doserror.h"
#include "store.h"
#include "texthelpers.h"

namespace {

// The SQL codes a commit of the embedded-SQL store can end with.
const char* SqlCodeWords(LONG code) {
  switch (code) {
    case -902: return "the database file could not be read or written";
    case -911: return "the database undid the changes after an error";
    case -952: return "the program was interrupted";
    case -968: return "the disk is full";
    case -1024: return "the database is not connected";
    default: return "the database refused the changes";
  }
}

}  // namespace

std::string StoreCodeText(LONG rc) {
  const std::string code = "store code " + std::to_string(rc);
  if (rc < 0) return std::string(SqlCodeWords(rc)) + " (" + code + ")";
  char name[64] = "";
  if (rc > 0 && rc != DB_NOT_FOUND) GetDosError(rc, name);
  if (name[0] == '\0') return code;
  return std::string(DosErrorWords(APIRET(rc))) + " (" + code + ")";
}

std::string CommitFailureWords(LONG rc) {
  if (rc == DB_NOT_FOUND) return "the database server did not keep the changes (store code 100)";
  if (rc > 0) return std::string(DosErrorWords(APIRET(rc))) + " (store code " + std::to_string(rc) + ")";
  return StoreCodeText(rc);
}
