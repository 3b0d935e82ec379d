// The statement behind SCREEN_OFX: which transactions the preview shows, its default date
// range, the dates and amounts of the transactions as the register takes them, and the check
// image that may lie beside the statement file. No window is touched here.
#pragma once

#include <string>
#include <vector>

#include "entryvalues.h"
#include "ofxrecords.h"

namespace finance {

#define OFX_DATE_END 0         // szDates[OFX_DATE_END]: the end date
#define OFX_DATE_BEGIN 1       // szDates[OFX_DATE_BEGIN]: the begin date

// A statement read by ImportOFX with the transactions to show and post and their date range.
// The statement (OFX_File, its lists and the StmtTrn array) is held until ReleaseOfxStatement
// frees it.
struct OfxStatement {
  OFX_FILE_STRUCT OFX_File;        // the statement read by ImportOFX
  STMTTRN_STRUCT** StmtTrn;        // the rows, in order; they point into OFX_File
  ULONG usStmtCount;               // entries of StmtTrn (kept in 32 bits)
  CHAR szDates[2][20];             // end date, begin date: MM-DD-YYYY or empty
  CHAR szFileName[256];            // full path of the statement file
  BOOL bQFX;                       // the rows were collected for the QFX command
};

// Frees the transaction lists, the credit-card array and the StmtTrn array, clears OFX_File,
// sets StmtTrn to null and usStmtCount to 0. Safe on a record that holds nothing.
void ReleaseOfxStatement(OfxStatement* o);

// Fills StmtTrn with the transactions to show, in list order: for an OFX file (bQFX FALSE)
// the bank statement's list; for a QFX file the lists of every credit-card statement one
// after the other, or the bank statement's list when there is no credit-card statement.
// FALSE when the array cannot be allocated (then nothing is shown). The bank statements after
// the first one of the file follow its list when they are for the same account (the same
// ACCTID); statements of other accounts are left out and named by OfxStatementsLeftOut.
BOOL CollectOfxRows(OfxStatement* o, BOOL bQFX);

// Every statement of the file that holds transactions and whose rows CollectOfxRows did not
// take (a bank statement of another account than the first one's, the bank statements of a
// QFX file with credit-card statements, the credit-card statements of a file read as OFX),
// each named with its account and why, for the file's report.
std::vector<std::string> OfxStatementsLeftOut(const OfxStatement* o);

// TRUE when the rows came from credit-card statements (a QFX file that holds some).
BOOL OfxRowsAreCreditCard(const OfxStatement* o, BOOL bQFX);

// The account id the account list is matched against, exactly as read.
PCSZ OfxStatementAcctID(const OfxStatement* o, BOOL bQFX);

// Sets szDates from the rows: for credit-card rows the earliest DTSTART and the latest DTEND
// of the credit-card statements (a statement without a valid one takes no part; when none
// has one, the first or last row's date stands in); otherwise the service-charge rule: the
// latest "SRVCHG" after the first row ends the range and the row after the one before it
// begins it, the first and last rows standing in where fewer are found. Each date is
// MM-DD-YYYY as DateFix writes it, or empty (no rows, or no valid date).
void SetDefaultOfxDates(OfxStatement* o, BOOL bQFX);

// The register date of an OFX date (YYYYMMDD...): MM/DD/YYYY into szDate (11 bytes), or an
// empty text when the first eight characters are not a real date from 1980 to 2079.
void OfxRegisterDate(PCSZ pszOfxDate, PSZ szDate);

// The day number (NumberDate) of an OFX date; 0 when it is no such date.
LONG OfxDayNumber(PCSZ pszOfxDate);

// The day numbers of the begin and end dates of szDates (0 for an empty or invalid date).
void OfxRange(const OfxStatement* o, LONG* plBegin, LONG* plEnd);

// Whether a transaction lies inside [lBegin, lEnd], both included. A transaction without a
// calendar date never does.
BOOL OfxInRange(const STMTTRN_STRUCT* t, LONG lBegin, LONG lEnd);

// TRNAMT by the amount rule (entryvalues.h), a ',' being the decimal point when the text
// holds no '.' as the OFX standard allows: the value into *pdAmount and what the rule says.
AmountCheck OfxAmount(PCSZ pszAmount, double* pdAmount);

// The path of the check image of check number pszChkNum beside the statement pszFileName:
// the statement's directory (up to its last '\', ':' or '/') + the number + ".jpeg", into
// szPath (256 bytes). FALSE (no image) when the statement path names no directory, when the
// number is empty or holds anything but letters, digits, '-' and '_', or when the path would
// not fit.
BOOL OfxCheckImagePath(PCSZ pszFileName, PCSZ pszChkNum, PSZ szPath);

}  // namespace finance
