// The warehouse club's receipts export: a CSV file of in-club purchases ("inclub-purchases-
// <...>-<member number>-..." style names), one row per item line of a receipt, every value in
// double quotes, a UTF-8 byte-order mark and a heading line of 14 fixed headings.
//
// The CSV import hands such a file to ImportSamsClubReceipts instead of its generic reading:
// every receipt becomes a head entry (club, transaction number, amount 0, the receipt's image
// when one lies beside the file), every item an entry of its own, every order's sales tax an
// entry, with a correction when subtotal and tax do not make the total.
#pragma once

#include <vector>

#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

// One data row: the 14 columns, each cut to the width its field keeps (size - 1).
typedef struct _SAMS_CLUB_STRUCT {
  CHAR szTransNumber[30];
  CHAR szPurchaseDate[25];  // YYYY-MM-DD
  CHAR szActivityDate[25];
  CHAR szClubNumber[20];
  CHAR szClubName[30];
  CHAR szItemNumber[15];
  CHAR szName[60];
  CHAR szQuantity[5];
  CHAR szPrice[10];  // "(...)" is a refund
  CHAR szTaxFlag[5];
  CHAR szTaxRate[10];
  CHAR szSalesTax[10];
  CHAR szSubTotal[10];
  CHAR szTotal[10];
} SAMS_CLUB_STRUCT;

// 1 when pszFileName starts with the byte-order mark and its first line holds exactly the 14
// receipt headings; else 0 (also when the file cannot be read).
USHORT CheckForSamsClubCSV(PCSZ pszFileName);

// The member number in the file's base name (after the last '/' or '\'): the third of five
// '-' separated parts of a name beginning with "inclub-purchases"; else an empty text.
// pszMemberNum holds 100 characters. Returns pszMemberNum.
PSZ SamsClubMemberNumCSV(PCSZ pszFileName, PSZ pszMemberNum);

// The data rows of a receipts file (none when it lacks the byte-order mark or cannot be read).
// *ulCount becomes the number of lines including the heading line.
std::vector<SAMS_CLUB_STRUCT> ImportSamsClubCSV(PCSZ pszFileName, ULONG* ulCount);

// Reads the receipts file into the account Account (found by DBSelectAccountRecNum before)
// and commits what was read at the end of the file. Returns 0 when read; CSV_COMMIT_FAILED
// (csvfile.h) when the store could not keep it (shown in a "Database Error" box); 2 when the
// file's member number is not the account's number and no account has it, 3 when another
// account has it (nothing stored; the reason is written into item sID of hWnd). Progress
// "Records = n" goes to the same item. Receipts are stored oldest first, those of one day in
// the file's order. A row whose purchase date is no date from 1980 to 2079, or one of whose
// amounts is no amount a store keeps, stores nothing; such rows and the entries the store
// refuses are named in one report at the end. *usDeposits and *usWithdrawals (either may be
// null) count the entries stored above and below 0.
LONG ImportSamsClubReceipts(PCSZ pszFileName, ACCOUNT* Account, USHORT* usDeposits,
                            USHORT* usWithdrawals, HWND hWnd, SHORT sID);
