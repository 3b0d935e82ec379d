// Register entry and image operations shared by the store functions that combine them
// (DBUpdateAccountInfo). None of them opens a transaction: the calling store function makes
// the whole call one step of the unit of work (Call), so a failure part-way leaves the
// database as it was before the call.
#pragma once

#include <string>

#include "records.h"

namespace pelmont {

// Adds entry *e after the entries of its account already on its date: gives it its ordinal
// and exact running balance and raises the account's balance by its amount; the balances of
// later entries are raised by the next BringBalancesUpToDate.
// With number true it takes the next entry number (above every number an entry, image,
// split, address or tax link uses) and writes it into e->Record_Number; otherwise it keeps
// the caller's number. Writes Trans_Num and Balance back. False with the server's message in
// *error when nothing was stored.
bool InsertEntry(ACC_INFO* e, bool number, std::string* error);

// Deletes the entry numbered `number` and lowers the account's balance by its stored amount
// (the later balances follow with the next BringBalancesUpToDate). Copies the deleted entry's Account_Ref, Acc_Date,
// Trans_Num and Amount into *deleted when it is given. 0, 100 when there is no such entry
// or the delete failed (*failed tells the two apart when given).
LONG DeleteEntry(ULONG number, ACC_INFO* deleted, bool* failed = nullptr);

// The stored balances of the entries of `account` after the entry at ISO date `iso_date`
// with ordinal `trans` are short of `amount` (see PendingBalances).
void BalancesStaleAfter(USHORT account, const std::string& iso_date, int trans, double amount);
// Forgets the exact balance remembered for the entry last inserted into `account` (its
// amount or an earlier entry changed).
void ForgetLastEntry(USHORT account);

// Reads the stored entry numbered `number`. With all_columns false it fills the fields of a
// register fetch (with ChkImg and Trans_Num); with true also CrossBalance and StmtBal. 0, 100.
LONG ReadEntry(ULONG number, ACC_INFO* e, bool all_columns);

// Stores CrossAcc and CrossNum of the entry numbered e->Record_Number. False on failure or
// when no entry has the number.
bool SetCross(const ACC_INFO& e);

// True when path names a regular file that can be opened for reading.
bool ImageFileUsable(const char* path);
// Stores the bytes of the file (a regular file of at most 64 MiB) as an image of entry
// `entry`, in one statement of the present call.
bool ImportImage(const char* path, ULONG entry);
// Removes every image of entry `entry` with its large object. The number removed, or -1.
long DeleteImages(ULONG entry);

}  // namespace pelmont
