// Records and register reads shared by the store tests: zero-filled records built from a few
// texts, inserts that fail the test on an unexpected answer, and the register of an account as
// the store's count and cursor give it.
//
// The functions call the store interface only; the test binary links the store they run on.
#pragma once

#include <vector>

#include "store.h"

// A zero-filled account record with the given texts; Account_Type 1, active from 01-01-2020
// to 01/01/2100, Expired " ".
ACCOUNT MakeAccount(const char* holder, const char* name, const char* number = "");

// A zero-filled account record holding the holder and name alone: the key the account selects
// look up by, and the account as a caller names it.
ACCOUNT AccountKey(const char* holder, const char* name);

// A zero-filled register entry.
ACC_INFO MakeEntry(USHORT account, const char* date, double amount, const char* payee = "");

// A zero-filled category record; the description repeats the name.
CATEGORY MakeCategory(ULONG parent, const char* name, ULONG type = 1);

// A zero-filled budget row (query bounds left empty).
BUDGET MakeBudget(ULONG category, short month, short year, double amount);

// Inserts the account and answers its number as DBSelectAccountRecNum reads it (0 on failure,
// with a test failure recorded).
USHORT AddAccount(ACCOUNT account);
USHORT AddAccount(const char* holder, const char* name, const char* number = "",
                  double balance = 0.0);

// Inserts the entry with bUpdate 1 and answers its new number; records a failure when the
// store refuses it or writes an error text.
ULONG AddEntry(ACC_INFO entry);
ULONG AddEntry(USHORT account, const char* date, double amount, const char* payee = "");

// Inserts a budget row (query bounds left empty); records a failure when the store refuses.
void AddBudget(ULONG category, short month, short year, double amount);

// The account's register through count + cursor, in register order; records a failure when
// a call fails or the count and the rows fetched disagree.
std::vector<ACC_INFO> LoadRegister(USHORT account);

// The account's register as the cursor gives it, for a test that reads what is there whatever
// the store's state: empty when the cursor does not open, the rows fetched before a failing
// fetch otherwise; records no failure.
std::vector<ACC_INFO> ReadRegister(USHORT account);

// The stored entry of that number (DBSelectAccount_Info); records a failure when it is missing.
ACC_INFO Stored(ULONG number);

// The account's stored balance (DBSelectAccountFromNumber).
double AccountBalance(USHORT account);
