// What the store conformance suite needs to know about one store.
//
// The suite's cases are compiled once per store and linked with exactly one store library
// and one traits file. The traits file defines the three hooks and StoreTraitsOf() below.
// Cases never test a store's name: every difference a caller may see between the stores is
// a field here, and a case reads the field to know what to expect.
//
// Contract for a traits file:
//  - OpenFreshStore: leaves the process connected (DBStart + DBConnectFinance answered 0) to
//    an EMPTY store no other test process can see. Tests run in parallel processes, so each
//    call uses its own place (a unique temporary directory, a database only this process
//    uses, or a RESOURCE_LOCK property on the tests). Returns false with *why set to skip
//    the test (e.g. "no PostgreSQL server"); never fails an assertion itself.
//  - ReconnectStore: DBDisconnect, then DBConnectFinance again on the same data, as a
//    restart of the program would. Returns false with *why set when that is impossible.
//  - CloseStore: DBDisconnect (when connected) and removes everything OpenFreshStore
//    created. Called once after every test whose OpenFreshStore returned true.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store.h"

enum class FailureStyle {
  kOsCode,  // an operating-system return code (never 0 or 100)
  kAlways100,  // every failure answers 100
  kSqlCode,  // the database's SQL code
};

struct StoreTraits {
  FailureStyle failures = FailureStyle::kOsCode;

  // DBCommit makes earlier changes durable; DBRollback undoes changes since the last commit.
  // A store whose writes are durable at once has both false (they do nothing and answer 0).
  bool commit_needed_for_durability = false;
  bool rollback_undoes = false;
  // DBMakeFinance creates the database FINANCE in the directory given and leaves the store
  // connected to it, empty; it fails for a directory that does not exist or that already
  // holds the database. A store without it does nothing there and answers 0.
  bool make_finance_creates_database = false;

  // Record numbers written back into the caller's record by the inserts.
  bool account_number_written_back = true;  // DBInsertAccount
  bool category_number_written_back = true;  // DBInsertCategory

  // Accounts.
  bool keeps_contact_phone = true;  // Contact and Phone survive insert + select
  bool all_accounts_fetch_whole_record = true;  // fetch also fills Contact, Phone, Comments
  bool update_account_rewrites_balance = true;  // DBUpdateAccount stores Account_Balance too
  bool types_fetch_fills_record_number = true;  // DBFetchAccount_TypesCursor sets Record_Number
  bool recnum_finds_expired = true;  // DBSelectAccountRecNum finds an account with Expired "Y"

  // Register.
  bool store_keeps_balances = true;  // Balance, Trans_Num, Account_Balance kept by the store
  int first_trans_num = 0;  // Trans_Num of the first entry of an account on a date
  bool mirror_shows_first_entry_images = true;  // ChkImg of a mirror = its first entry's
  int max_images_counted = 1;  // 1: DBGetChkCount answers 0 or 1; 0: any number
  bool splits_read_back = false;  // there is no read function; informational

  // Records some stores do not keep.
  bool keeps_memorized = false;
  bool keeps_classes = false;
  bool keeps_addresses = false;
  bool keeps_import_history = false;
  bool keeps_tax_forms = false;

  // Categories and budgets.
  bool keeps_budget_year = true;
  // DBInsertBudget also adds the amount to the budget row of every ancestor category for the
  // same month and year; an ancestor without such a row gets none, and the walk goes on up.
  bool budget_rollup_to_parents = false;
  bool category_count_answered = true;  // DBSelectCategoryCount
  bool deletes_category = false;  // DBDeleteCategory removes the category
  // Reads the category of every split line the store holds, in the order they were inserted,
  // as the last commit left them (the interface has no read of split lines). Null where
  // there is no such way. It may connect the store again; the store is connected on return.
  // False with *why set when the lines cannot be read.
  bool (*split_categories)(std::vector<ULONG>* out, std::string* why) = nullptr;

  // Texts read back come filled with blanks to their column's width (CHAR(n) columns);
  // cases compare what the store reads back through Text(), which cuts those blanks.
  bool pads_texts = false;
  // Numbering by highest number in use + 1: a new entry or category may take the number of
  // a deleted one that was the highest, once nothing refers to that number any more.
  bool reuses_freed_highest_number = false;

  // Functions this store answers with a fixed result and no effect, connected or not:
  // function name (as in store.h) -> the fixed answer. A function absent here is supported.
  std::map<std::string, LONG> fixed_answers;
};

// The traits of the store linked into this binary.
const StoreTraits& StoreTraitsOf();

// Hooks; see the contract above.
bool OpenFreshStore(std::string* why);
bool ReconnectStore(std::string* why);
void CloseStore();

// For the hooks: DBConnectFinance with the default name; false with *why holding the
// store's error text when it fails.
bool ConnectFinance(std::string* why);
// For the hooks: makes a new directory of this process's own under the test temporary
// directory, its name starting with prefix, into *dir; false with *why set when it cannot.
bool MakeTempDir(const char* prefix, std::string* dir, std::string* why);
