// The warehouse club's receipts export: a CSV file of in-club purchases ("inclub-purchases-
// <...>-<member number>-..." style names), one row per item line of a receipt, every value in
// double quotes, a UTF-8 byte-order mark and a heading line of 14 fixed headings.
//
// The CSV import hands such a file to ImportSamsClubReceipts instead of its generic reading:
// every receipt becomes a head entry (club, transaction number, amount 0, the receipt's image
// when one lies beside the file), every item an entry of its own, every order's sales tax an
// entry, with a correction when subtotal and tax do not make the total.
#pragma once

#include "importsink.h"
#include "os2types.h"
#include "pmtypes.h"
#include "receiptsparse.h"
#include "records.h"

// Reads the receipts file into the account Account (found by DBSelectAccountRecNum before)
// and commits what was read at the end of the file. Returns 0 when read; CSV_COMMIT_FAILED
// (csvfile.h) when the store could not keep it (shown in a "Database Error" box); 2 when the
// file's member number is not the account's number and no account has it, 3 when another
// account has it (nothing stored; the reason goes to the sink's status line). Progress
// "Records = n" and the messages go to sink. Receipts are stored oldest first, those of one day in
// the file's order. A row whose purchase date is no date from 1980 to 2079, or one of whose
// amounts is no amount a store keeps, stores nothing; such rows and the entries the store
// refuses are named in one report at the end. *usDeposits and *usWithdrawals (either may be
// null) count the entries stored above and below 0.
namespace exchange {
LONG ImportSamsClubReceipts(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits,
                            ULONG* usWithdrawals, ImportSink& sink);
}  // namespace exchange

// The same with the progress and the status line in item sID of hWnd (a null hWnd shows
// nothing) and the messages in boxes (exchange::WindowSink).
LONG ImportSamsClubReceipts(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits,
                            ULONG* usWithdrawals, HWND hWnd, SHORT sID);
