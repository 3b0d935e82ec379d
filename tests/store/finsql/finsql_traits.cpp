// The embedded-SQL store's traits for the store conformance suite: a fresh database FINANCE
// in a temporary directory of its own per case, named through CVL_FINANCE_DIR.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store_traits.h"

namespace {

std::string g_dir;

// The store holds its database for itself while connected: read it between a disconnect
// (which commits) and a new connection.
bool SplitCategories(std::vector<ULONG>* out, std::string* why) {
  DBDisconnect();
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_open_v2((g_dir + "/FINANCE.db").c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT Category FROM SPLIT_INFO ORDER BY Record_Number", -1,
                               &stmt, nullptr) == SQLITE_OK;
  out->clear();
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    out->push_back(static_cast<ULONG>(sqlite3_column_int64(stmt, 0)));
  }
  ok = ok && rc == SQLITE_DONE;
  if (!ok) *why = std::string("SPLIT_INFO cannot be read: ") + sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return ConnectFinance(why) && ok;
}

}  // namespace

const StoreTraits& StoreTraitsOf() {
  static const StoreTraits traits = [] {
    StoreTraits t;
    t.failures = FailureStyle::kSqlCode;
    t.commit_needed_for_durability = true;
    t.rollback_undoes = true;
    t.make_finance_creates_database = true;
    t.account_number_written_back = false;
    t.category_number_written_back = false;
    // Contact and Phone are kept, but only the all-accounts cursor reads them back.
    t.keeps_contact_phone = false;
    t.all_accounts_fetch_whole_record = true;
    t.update_account_rewrites_balance = false;
    t.types_fetch_fills_record_number = true;
    t.recnum_finds_expired = true;
    t.store_keeps_balances = true;
    t.first_trans_num = 1;
    t.mirror_shows_first_entry_images = true;
    t.max_images_counted = 0;
    t.splits_read_back = false;
    t.keeps_memorized = true;
    t.keeps_classes = true;
    t.keeps_addresses = true;
    t.keeps_import_history = true;
    t.keeps_tax_forms = true;
    t.keeps_budget_year = true;
    t.budget_rollup_to_parents = true;
    t.category_count_answered = true;
    t.deletes_category = true;
    t.split_categories = SplitCategories;
    t.pads_texts = false;
    t.reuses_freed_highest_number = false;
    return t;
  }();
  return traits;
}

bool OpenFreshStore(std::string* why) {
  if (!MakeTempDir("cvl_finsql_", &g_dir, why)) return false;
  setenv("CVL_FINANCE_DIR", g_dir.c_str(), 1);
  DBStart();
  return ConnectFinance(why);
}

bool ReconnectStore(std::string* why) {
  DBDisconnect();
  return ConnectFinance(why);
}

void CloseStore() {
  DBDisconnect();
  std::error_code ec;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
  g_dir.clear();
}
