// The PostgreSQL store's traits for the store conformance suite: a fresh database
// "FINANCE" on the scratch server per case.
#include <string>

#include "pg_testdb.h"
#include "store_traits.h"

namespace {

// Read through a connection of the test's own, which sees what the store committed.
bool SplitCategories(std::vector<ULONG>* out, std::string* why) {
  pgtest::Admin admin;
  bool ok = false;
  // Ordered by record number so that a test can compare the list position by position.
  const std::vector<std::string> values =
      admin.Column("SELECT CATEGORY FROM SPLITINFO ORDER BY RECORD_NUMBER", &ok);
  // An empty table and a failed read both give an empty list; only ok tells them apart.
  if (!ok) {
    *why = "SPLITINFO cannot be read";
    return false;
  }
  out->clear();
  for (const std::string& v : values) out->push_back(static_cast<ULONG>(std::stoul(v)));
  return true;
}

}  // namespace

// The lambda fills the traits once, on the first call, and later calls hand out the same object.
const StoreTraits& StoreTraitsOf() {
  static const StoreTraits traits = [] {
    StoreTraits t;
    t.failures = FailureStyle::kAlways100;
    t.commit_needed_for_durability = true;  // one transaction from the first change to DBCommit
    t.rollback_undoes = false;
    t.make_finance_creates_database = false;
    t.account_number_written_back = false;
    t.category_number_written_back = true;
    t.keeps_contact_phone = false;
    t.all_accounts_fetch_whole_record = false;
    t.update_account_rewrites_balance = false;
    t.types_fetch_fills_record_number = false;
    t.recnum_finds_expired = false;
    t.store_keeps_balances = true;
    t.first_trans_num = 1;
    t.mirror_shows_first_entry_images = true;
    t.max_images_counted = 0;
    t.splits_read_back = false;
    t.keeps_memorized = true;
    t.keeps_classes = true;
    t.keeps_addresses = true;
    t.keeps_import_history = true;
    t.keeps_tax_forms = false;
    t.keeps_budget_year = false;
    t.budget_rollup_to_parents = false;
    t.category_count_answered = false;
    t.deletes_category = true;
    t.split_categories = SplitCategories;
    t.pads_texts = false;  // texts come back without the blanks of the CHAR columns
    t.reuses_freed_highest_number = true;
    // These functions are entered by name, each with the one answer 100.
    for (const char* fn :
         {"DBInsertTaxForm", "DBOpenTaxFormsCursor", "DBFetchTaxFormsCursor",
          "DBCloseTaxFormsCursor", "DBTaxFormDataCount", "DBOpenTaxFormDataCursor",
          "DBFetchTaxFormDataCursor", "DBCloseTaxFormDataCursor", "DBInsertAccTaxInfo",
          "DBSelectCategoryCount", "DBOpenBudgetValuesCursor", "DBFetchBudgetValuesCursor",
          "DBCloseBudgetValuesCursor", "DBInsertGas_Rec", "DBBudgets",
          "DBFetchBudgetDataCursor", "DBCloseBudgetDataCursor", "DBCategoryName",
          "DBBudgetMonthYearAmount", "DBCategoryAllData", "DBCategoryAllDataCursor",
          "DBCloseCategoryAllDataCursor", "DBBudgetAllYearOpen", "DBBudgetAllYearCursor",
          "DBBudgetAllYearClose", "DBBudgetUpdate"}) {
      t.fixed_answers[fn] = 100;
    }
    return t;
  }();
  return traits;
}

namespace {

// DBStart comes before every connect, on a reconnect as well as on the first.
bool ConnectStore(std::string* why) {
  DBStart();
  return ConnectFinance(why);
}

}  // namespace

// The database is recreated before the store connects, so the store meets it empty. The first step
// that fails ends the sequence and leaves its reason in *why.
bool OpenFreshStore(std::string* why) {
  if (!pgtest::ServerConfigured(why)) return false;
  if (!pgtest::RecreateFinance(why)) return false;
  return ConnectStore(why);
}

// The database is left alone, so the new connection finds what was committed before.
bool ReconnectStore(std::string* why) {
  DBDisconnect();
  return ConnectStore(why);
}

// The store disconnects first; the forced drop would otherwise end its session from the server's
// side.
void CloseStore() {
  DBDisconnect();
  pgtest::DropFinance();
}
