#include "storewords.h"

#include "doserror.h"
#include "globals.h"
#include "sqlcodewords.h"
#include "store.h"
#include "texthelpers.h"

namespace {

constexpr char kLostWords[] = "the connection to the database server was lost";

// An SQL code of the embedded-SQL store in words (the table all its texts share).
const char* SqlWords(LONG code) {
  const char* words = SqlCodeWords(code);
  return words != nullptr ? words : "the database refused the changes";
}

}  // namespace

// The editions' default, the flat-file store; storekind_sql.cpp and storekind_server.cpp,
// linked into FINANCE and TOVARIN, define it again and take the place of this weak one.
[[gnu::weak]] int iEditionStoreKind = int(StoreKind::kFlatFiles);

StoreKind EditionStoreKind() {
  switch (iEditionStoreKind) {
    case int(StoreKind::kEmbeddedSql): return StoreKind::kEmbeddedSql;
    case int(StoreKind::kServer): return StoreKind::kServer;
    default: return StoreKind::kFlatFiles;
  }
}

// A store without a server (the flat-file store after a write it could not finish) may report
// itself disconnected too: that is no lost server, and its code says what went wrong.
bool StoreConnectionLost() {
  return EditionStoreKind() == StoreKind::kServer && lDBConnected == 0 && isDBConnected() == 0;
}

bool StoreClosedItself() {
  return EditionStoreKind() != StoreKind::kServer && isDBConnected() == 0;
}

std::string StoreFailureText(std::string_view text) {
  std::string out(text);
  if (StoreConnectionLost()) {
    out += "\r\nThe connection to the database server was lost; the next action connects "
           "again.";
  }
  return out;
}

std::string StoreCodeText(LONG rc) {
  const std::string code = "store code " + std::to_string(rc);
  if (StoreConnectionLost()) return std::string(kLostWords) + " (" + code + ")";
  if (rc < 0) return std::string(SqlWords(rc)) + " (" + code + ")";
  const char* words = rc > 0 && rc != DB_NOT_FOUND ? DosErrorKnownWords(APIRET(rc)) : nullptr;
  if (words == nullptr) return code;
  return std::string(words) + " (" + code + ")";
}

std::string InsertRefusalText(LONG rc) {
  const char* reason = DBInsertRefusal();
  if (reason != nullptr && reason[0] != '\0' && !StoreConnectionLost()) return reason;
  return StoreCodeText(rc);
}

std::string CommitFailureWords(LONG rc) {
  if (StoreConnectionLost()) return StoreCodeText(rc);
  if (rc == DB_NOT_FOUND)
    return EditionStoreKind() == StoreKind::kServer
               ? "the database server did not keep the changes (store code 100)"
               : "the database did not keep the changes (store code 100)";
  if (rc > 0) return std::string(DosErrorWords(APIRET(rc))) + " (store code " + std::to_string(rc) + ")";
  return StoreCodeText(rc);
}
