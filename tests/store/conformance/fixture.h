// The fixture and helpers every conformance case uses.
//
// StoreTest opens a fresh, empty, connected store before each case (skipping the case when
// the store's hook cannot) and closes it afterwards. The helpers wrap the store calls a case
// needs again and again and fail the case on an unexpected result; the record builders and
// register reads every store test uses are in storerecords.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store.h"
#include "store_traits.h"
#include "storerecords.h"  // records, inserts and register reads

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const StoreTraits& traits() const { return StoreTraitsOf(); }

  // Disconnects and connects again on the same data (a restart of the program); skips the
  // case when the store cannot.
  void Reconnect();

 private:
  bool opened_ = false;
};

// Checks the register invariants of one account: order by date then rising Trans_Num within
// a date, each Balance
// the previous one plus its Amount, the last Balance the account's balance less
// opening_balance, count = rows fetched. Uses a tolerance for floating-point drift.
void ExpectRegisterConsistent(USHORT account, double opening_balance = 0.0);

// The day number of a date text in the fixed positions, for order checks.
long DayOf(const char* date);

// A text the store read back, with the blanks a padding store (traits().pads_texts) adds
// after it cut; other stores' texts are answered exactly as read.
std::string Text(const char* field);

// Inserts the category and answers its number as DBSelectCategoryName reads it back.
ULONG AddCategory(ULONG parent, const char* name, ULONG type = 1);

// Inserts a register entry (bUpdate 1) with a category and answers its new number.
ULONG AddCategorizedEntry(USHORT account, const char* date, double amount, ULONG category);

// Whether the linked store supports the function (it has no fixed answer in the traits),
// and the fixed answer of one it does not support.
bool Supported(const char* function);
LONG FixedAnswer(const char* function);

// Checks that rc is a failure in the store's style: an operating-system code (neither 0
// nor 100), 100, or a negative SQL code.
void ExpectFailure(LONG rc, const char* what);
