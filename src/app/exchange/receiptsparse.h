// The receipts parser: the warehouse club's receipts export (a UTF-8 byte-order mark, a
// heading line of 14 fixed headings, then one row per item line of a receipt, every value in
// double quotes) into rows, and each row into the entries it makes, without a store or a
// window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"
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
  // Money values hold thousands separators ("$1,299.99"): wide enough for "($1,234,567.89)".
  CHAR szPrice[20];  // "(...)" is a refund
  CHAR szTaxFlag[5];
  CHAR szTaxRate[10];
  CHAR szSalesTax[20];
  CHAR szSubTotal[20];
  CHAR szTotal[20];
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

namespace exchange {

// CheckForSamsClubCSV and ImportSamsClubCSV over the bytes of a file.
bool ReceiptsHeading(std::string_view bytes);
std::vector<SAMS_CLUB_STRUCT> ReceiptRows(std::string_view bytes, ULONG* ulCount);

// The entries one row makes, all dated with the receipt's purchase date.
struct ReceiptEntries {
  // Why the row stores nothing ("line 5: not an amount: 1x.00"); empty when it stores.
  std::string Refusal;
  // The receipt's head entry (club, transaction number, amount 0) when the row has a
  // transaction number, and the name of its image beside the file ("receipt-<number>-
  // <YYYYMMDD>.png"; empty when the number would not make a plain file name).
  bool bHead = false;
  ACC_INFO Head;
  std::string Image;
  ACC_INFO Item;  // the item line: a refund is money in
  // The order's sales tax, and the correction when subtotal and tax do not make the total.
  bool bTax = false;
  ACC_INFO Tax;
  bool bCorrection = false;
  ACC_INFO Correction;
};

// Whether the row is a blank line of the file (every field empty).
bool BlankReceiptRow(const SAMS_CLUB_STRUCT& row);

// The day of the row's purchase date as SortableDay gives it (0 for no date).
ULONG ReceiptDay(const SAMS_CLUB_STRUCT& row);

// The entries of row, read from the file's line `line`, for the account numbered account.
// A row whose purchase date is no date from 1980 to 2079, or one of whose amounts is no
// amount a store keeps, is refused whole.
ReceiptEntries ReadReceiptRow(const SAMS_CLUB_STRUCT& row, ULONG line, USHORT account);

}  // namespace exchange
