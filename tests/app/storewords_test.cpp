// A store's failure in words, per edition: a full disk, a file at the largest size allowed and
// a lost connection. Only the PostgreSQL edition (TOVARIN) has a server whose connection can
// be lost; the flat-file store (CVL) disconnects itself after a write it could not finish,
// which is no lost server.
#include <gtest/gtest.h>

#include <string>

#include "doserror.h"
#include "globals.h"
#include "sqlcodewords.h"
#include "store.h"
#include "storewords.h"

namespace {

SHORT sConnected = 1;
const char* pszRefusal = "";

}  // namespace

// The edition's kind, set by each test (it takes the place of the weak default).
int iEditionStoreKind = int(StoreKind::kFlatFiles);

void SetEditionStoreKindForTesting(StoreKind kind) { iEditionStoreKind = int(kind); }

// The store calls storewords makes, answered by the test.
extern "C" SHORT isDBConnected(void) { return sConnected; }
extern "C" const char* DBInsertRefusal(void) { return pszRefusal; }

namespace {

constexpr char kTooLarge[] = "the file has reached the largest size allowed";
constexpr char kDiskFull[] = "the disk is full";
constexpr char kServer[] = "server";

class StoreWords : public ::testing::Test {
 protected:
  void SetUp() override {
    lDBConnected = 0;
    sConnected = 1;
    pszRefusal = "";
  }
  void TearDown() override {
    SetEditionStoreKindForTesting(StoreKind::kFlatFiles);
    lDBConnected = -1;
  }
  static bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(StoreWords, FlatFilesNameTheFileSizeLimitAndTheFullDiskWithoutAServer) {
  SetEditionStoreKindForTesting(StoreKind::kFlatFiles);
  for (SHORT connected : {SHORT(1), SHORT(0)}) {  // the store disconnects itself after EFBIG
    sConnected = connected;
    EXPECT_FALSE(StoreConnectionLost());
    const std::string big = CommitFailureWords(ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(big, std::string(kTooLarge) + " (store code 223)");
    EXPECT_EQ(StoreCodeText(ERROR_FILE_TOO_LARGE), big);
    const std::string full = CommitFailureWords(ERROR_DISK_FULL);
    EXPECT_EQ(full, std::string(kDiskFull) + " (store code 112)");
    EXPECT_FALSE(Has(CommitFailureWords(DB_NOT_FOUND), kServer));
    EXPECT_EQ(StoreFailureText("The entry was not stored."), "The entry was not stored.");
  }
  EXPECT_EQ(DosErrorFromErrno(EFBIG), APIRET(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(DosErrorFromErrno(ENOSPC), APIRET(ERROR_DISK_FULL));
}

TEST_F(StoreWords, EmbeddedSqlNamesTheFileSizeLimitAndTheFullDiskWithoutAServer) {
  SetEditionStoreKindForTesting(StoreKind::kEmbeddedSql);
  for (SHORT connected : {SHORT(1), SHORT(0)}) {
    sConnected = connected;
    EXPECT_FALSE(StoreConnectionLost());
    EXPECT_EQ(CommitFailureWords(-969), std::string(kTooLarge) + " (store code -969)");
    EXPECT_EQ(CommitFailureWords(-968), std::string(kDiskFull) + " (store code -968)");
    EXPECT_FALSE(Has(CommitFailureWords(DB_NOT_FOUND), kServer));
    EXPECT_FALSE(Has(StoreCodeText(-902), kServer));
  }
}

TEST_F(StoreWords, OnlyTheServerEditionNamesALostConnection) {
  SetEditionStoreKindForTesting(StoreKind::kServer);
  sConnected = 1;
  EXPECT_FALSE(StoreConnectionLost());
  EXPECT_EQ(CommitFailureWords(DB_NOT_FOUND),
            "the database server did not keep the changes (store code 100)");
  sConnected = 0;
  EXPECT_TRUE(StoreConnectionLost());
  EXPECT_EQ(CommitFailureWords(DB_NOT_FOUND),
            "the connection to the database server was lost (store code 100)");
  EXPECT_TRUE(Has(StoreFailureText("The entry was not stored."),
                  "The connection to the database server was lost"));
  // A store that never connected has lost nothing.
  lDBConnected = 1;
  EXPECT_FALSE(StoreConnectionLost());
}

TEST_F(StoreWords, TheInsertRefusalIsTheStoresOwnUnlessTheServerWentAway) {
  pszRefusal = "The database holds the most accounts it can number (65,535).";
  SetEditionStoreKindForTesting(StoreKind::kFlatFiles);
  sConnected = 0;
  EXPECT_EQ(InsertRefusalText(ERROR_OUT_OF_STRUCTURES), pszRefusal);
  SetEditionStoreKindForTesting(StoreKind::kServer);
  EXPECT_TRUE(Has(InsertRefusalText(DB_NOT_FOUND), "server was lost"));
}

}  // namespace
