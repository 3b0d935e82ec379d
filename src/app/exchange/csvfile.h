// The program's own CSV layout of one account's register: four key lines naming the account
// ("Account Holder: ", "Account Name: ", "Account Number: ", "Account Type: "), then one line
// per entry: date, payee, memo, amount.
#pragma once

#include "importsink.h"
#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

// Reads the CSV file pszFileName into the store. Data lines go to the account chosen in the
// dialog (Account, by holder and name) until key lines name another one, which is found by
// number, else by holder and name, else created ("Auto Imported"). The caller's record keeps
// the chosen account. The entries of one account are stored when key lines name another
// account or the file ends, oldest first (those of one day in the file's order). A file that
// begins with the program's own four key lines (its export) is read with its amounts as
// written; in any other file they are stored negated (a bank's withdrawals come in as
// deposits). A line whose date is no date from 1980 to 2079, whose amount is no amount a
// store keeps, or whose quote is not closed stores nothing; such lines and the entries the
// store refuses are named in one report at the end. usDeposits and usWithdrawals are set to
// 0 and count the entries stored above and below 0.
// The progress ("Records = n") and the messages go to sink. What was read is committed
// at the end of the file. Returns 0 when read (also when the store is not connected or the
// chosen account does not exist: nothing is read then), the negated operating-system code when
// the file cannot be read or is no text, or CSV_COMMIT_FAILED when the store could not keep
// what was read (shown in a "Database Error" box). A receipts file of the warehouse club (receipts.h) is read by
// ImportSamsClubReceipts instead, with its results 2 and 3.
// ImportCSV's answer when the store refused the commit at the end of the file.
#define CSV_COMMIT_FAILED 29

namespace exchange {
LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ImportSink& sink);
}  // namespace exchange

// The same with the progress in item sID of hWnd (a null hWnd shows nothing) and the messages
// in boxes (exchange::WindowSink); usChkImgs and sCrossPost are not used.
LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* usChkImgs, HWND hWnd, SHORT sID, SHORT sCrossPost);

// Writes the register of the account numbered Account->Record_Number into pszFileName
// (replaced when it exists), only the entries dated from pszStart to pszEnd (both included)
// unless pszStart is empty. Payee and memo holding a comma or a double quote are enclosed in
// double quotes, a double quote inside doubled; amounts are written with two decimals; lines
// end in CR LF. The file takes its name only once
// it is complete. Returns 0, DB_NOT_FOUND (100) when the account cannot be read (no file is
// made), or the operating-system code (never 0 or 100) when the file cannot be written.
LONG ExportCSV(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd);
