// The store a test program of the main window runs over. A view test's cases that reach the
// store are built once per store (cvl_add_view_test), its other cases once over the flat files
// (cvl_add_flat_view_test); the binary links one of the teststore_*.cpp files, which makes
// that store empty and reachable for a program started in a fresh directory.
#pragma once

#include <filesystem>
#include <string>

namespace finance {

// How a test makes the store impossible to open for a program it starts.
enum class UnopenableStore {
  kCutDataFile,       // the store's data file cut short once it holds an account
  kMissingDirectory,  // CVL_FINANCE_DIR names a directory that does not exist
  kClosedPort,        // PGHOST and PGPORT name a port nothing listens on
};

// What the tests of the program expect of the store they run over. Each store's differences
// are stated here, once, so that a case reads the field it depends on instead of the store's
// name.
struct TestStoreTraits {
  // "findb" (flat files), "finsql" (embedded SQL) or "pelmont" (PostgreSQL).
  const char* name;
  // The flat-file store: the edge cases run on it, and it deletes no category.
  bool flat_files;
  // Budgets are kept per month and year and the budget dialog lists the years; else per month
  // alone, no year is listed and the dialog's Update never runs.
  bool budgets_by_year;
  // The store's files are written by the program itself, so a file size limit on the program
  // reaches them (not so for a server that keeps its own disk).
  bool files_written_by_program;
  // What the store says when one of its files reaches the largest size allowed; nullptr when
  // it names no more than the failed import.
  const char* file_size_limit_text;
  // The monthly budget report of the standard categories: its golden file, or nullptr when the
  // store does not count its categories and the report is an empty file.
  const char* budget_report_golden;
  // How the store is made impossible to open, and the start of what the program then says.
  UnopenableStore unopenable;
  const char* unopenable_text;
  // A check number comes back without the blanks that followed it in the statement file.
  bool trims_check_numbers;
  // Imported files are remembered, so the import dialogs ask before a file goes in again.
  bool keeps_import_history;
  // The account's details beyond its names and dates (interest rate, phone, the balance its
  // opening entry gives) come back as the new-account wizard stored them.
  bool keeps_account_details;
};

// The traits of the store this test binary links (one of the teststore_*.cpp files).
const TestStoreTraits& TestStore();

inline const char* TestStoreName() { return TestStore().name; }

// True for the flat-file store, the one the edge cases run on.
inline bool TestStoreIsFlatFiles() { return TestStore().flat_files; }

// Makes an empty store for a program whose current directory is dir. False with *why when the
// store cannot run here (no scratch PostgreSQL server): the test is skipped.
bool PrepareTestStore(const std::filesystem::path& dir, std::string* why);

// Gives back what PrepareTestStore made (the PostgreSQL database); the directory goes anyway.
void ReleaseTestStore();

}  // namespace finance
