#include "storewords.h"

#include "doserror.h"
#include "store.h"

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

std::string CommitFailureWords(LONG rc) {
  const char* words = rc == DB_NOT_FOUND ? "the database server did not keep the changes"
                      : rc < 0           ? SqlCodeWords(rc)
                                         : DosErrorWords(APIRET(rc));
  return std::string(words) + " (store code " + std::to_string(rc) + ")";
}
