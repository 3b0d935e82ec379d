// The flat-file store's traits for the conformance suite: each test gets its own temporary
// directory, made the current directory, in which the store creates FLATDB.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store_traits.h"

namespace {

// Set by OpenFreshStore and emptied by CloseStore once removal has been tried, so an empty value
// means there is no directory to delete.
std::string g_dir;
std::string g_home;

}  // namespace

// The table is built by the lambda on the first call and kept in a function-local static, so later
// calls get the same object and the reference stays valid between tests.
const StoreTraits& StoreTraitsOf() {
  static const StoreTraits t = [] {
    StoreTraits s;
    s.failures = FailureStyle::kOsCode;
    s.commit_needed_for_durability = true;  // a killed program loses what it did not commit
    s.rollback_undoes = false;
    s.make_finance_creates_database = false;
    s.account_number_written_back = true;
    s.category_number_written_back = true;
    s.keeps_contact_phone = true;
    s.all_accounts_fetch_whole_record = true;
    s.update_account_rewrites_balance = true;
    s.types_fetch_fills_record_number = true;
    s.recnum_finds_expired = true;
    s.store_keeps_balances = true;
    s.first_trans_num = 0;
    s.mirror_shows_first_entry_images = true;
    s.max_images_counted = 1;
    s.splits_read_back = false;
    s.keeps_budget_year = true;
    s.budget_rollup_to_parents = false;
    s.category_count_answered = true;
    s.deletes_category = false;
    // Answers are listed per call, since calls on one cursor can differ: DBOpenTaxFormsCursor has
    // 0 while DBFetchTaxFormsCursor has 100.
    s.fixed_answers = {
        {"DBOpenCrossAccCursor", 100},     {"DBFetchCrossAccCursor", 100},
        {"DBCloseCrossAccCursor", 100},    {"DBInsertAcc_Address", 100},
        {"DBInsertImportFile", 100},       {"DBSelectImportFile", 100},
        {"DBDeleteChkImage", 100},         {"DBInsertTaxForm", 0},
        {"DBOpenTaxFormsCursor", 0},       {"DBCloseTaxFormsCursor", 0},
        {"DBFetchTaxFormsCursor", 100},    {"DBTaxFormDataCount", 100},
        {"DBOpenTaxFormDataCursor", 0},    {"DBCloseTaxFormDataCursor", 0},
        {"DBFetchTaxFormDataCursor", 100}, {"DBInsertAccTaxInfo", 0},
        {"DBDeleteCategory", 100},         {"DBSelectClassName", 0},
        {"DBInsertClass", 0},              {"DBInsertMemorized", 100},
        {"DBSelectMemorized", 100},        {"DBOpenBudgetValuesCursor", 100},
        {"DBFetchBudgetValuesCursor", 100}, {"DBCloseBudgetValuesCursor", 100},
        {"DBInsertGas_Rec", 100},          {"DBBudgets", 100},
        {"DBFetchBudgetDataCursor", 100},  {"DBCloseBudgetDataCursor", 100},
        {"DBCategoryName", 100},           {"DBCategoryAllData", 100},
        {"DBCategoryAllDataCursor", 100},  {"DBCloseCategoryAllDataCursor", 100},
    };
    return s;
  }();
  return t;
}

bool OpenFreshStore(std::string* why) {
  if (!MakeTempDir("cvl_findb_", &g_dir, why)) return false;
  // Must be read before the chdir below, or CloseStore would return to the directory it is about
  // to delete. For the same reason a second open needs a CloseStore before it.
  g_home = std::filesystem::current_path().string();
  if (chdir(g_dir.c_str()) != 0) {
    *why = "cannot enter " + g_dir;
    return false;
  }
  if (DBStart() != 0) {
    *why = "DBStart failed";
    return false;
  }
  return ConnectFinance(why);
}

// The current directory is left alone, so the relative FLATDB path leads back to the same store.
// Only the connect decides the result.
bool ReconnectStore(std::string* why) {
  DBDisconnect();
  return ConnectFinance(why);
}

void CloseStore() {
  DBDisconnect();
  // Leave the temporary directory before deleting it; if that fails, it stays on disk and g_dir
  // keeps its name.
  if (!g_home.empty() && chdir(g_home.c_str()) != 0) return;
  std::error_code ec;
  // With the error code passed, a failed removal is ignored rather than thrown out of the cleanup.
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
  g_dir.clear();
}
