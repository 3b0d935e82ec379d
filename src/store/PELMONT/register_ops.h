// Register entry and image operations shared by the store functions that combine them
// (DBUpdateAccountInfo). None of them opens a transaction: the calling store function makes
// the whole call one step of the unit of work (Call), so a failure part-way leaves the
// database as it was before the call.
#pragma once

#include <string>

#include "pgsession.h"
#include "records.h"

namespace pelmont {

// Adds entry *e after the entries of its account already on its date: gives it its ordinal
// and exact running balance and raises the account's balance by its amount; the balances of
// later entries are marked stale for the next BringBalancesUpToDate.
// With number true it takes the next entry number (above every number an entry, image,
// split, address or tax link uses) and writes it into e->Record_Number; otherwise it keeps
// the caller's number. Writes Trans_Num and Balance back. False with the server's message in
// *error when nothing was stored.
bool InsertEntry(ACC_INFO* e, bool number, std::string* error);

// Deletes the entry numbered `number` and lowers the account's balance by its stored amount
// (the later balances are marked stale). Copies the deleted entry's Account_Ref, Acc_Date,
// Trans_Num and Amount into *deleted when it is given. 0, 100 when there is no such entry
// or the delete failed (*failed tells the two apart when given).
LONG DeleteEntry(ULONG number, ACC_INFO* deleted, bool* failed = nullptr);

// The common table expressions "mark_new" and "mark_old" of a statement that leaves the
// balances of an account's later entries stale (see PendingBalances): for each row of
// `source`, account `account`, when `late` (entries follow the changed one), marks the account
// stale from `date` on, or moves an existing mark to `date` when that is earlier. A mark's
// bounds hold every true balance of the account: a new one starts from the stored balances
// (all exact then), and each change widens them by `shift` (what it adds to the balances after
// it) and takes in the changed entry's own exact balance `own` (NULL: none), so that a pass
// whose bounds fit the column never meets a balance that does not. Each argument is an SQL
// expression of the statement.
std::string MarkStale(const char* account, const char* date, const char* shift, const char* own,
                      const char* source, const char* late);
// True (a result column) when the mark written by MarkStale's expressions has bounds outside
// what the balance column holds: the account is then settled at once (SettleAccount).
inline constexpr char kMarkOutOfRange[] =
    "COALESCE((SELECT bool_or(m.LOW < -9999999.99 OR m.HIGH > 9999999.99) FROM"
    " (SELECT LOW, HIGH FROM mark_new UNION ALL SELECT LOW, HIGH FROM mark_old) m), false)";
// Recomputes the stale balances of `account` and clears its mark, in the present call. The
// statement's result: a failure when a balance does not fit the column (SQLSTATE 22003).
Result SettleAccount(USHORT account);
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
