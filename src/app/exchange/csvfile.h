// The program's own CSV layout of one account's register: four key lines naming the account
// ("Account Holder: ", "Account Name: ", "Account Number: ", "Account Type: "), then one line
// per entry: date, payee, memo, amount.
#pragma once

#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

// Reads the CSV file pszFileName into the store. Data lines go to the account chosen in the
// dialog (Account, by holder and name) until key lines name another one, which is found by
// number, else by holder and name, else created ("Auto Imported"). The caller's record keeps
// the chosen account. Amounts are stored negated (the file's withdrawals come in as
// deposits). usDeposits and usWithdrawals are set to 0 and counted; usChkImgs and sCrossPost
// are not used. hWnd / sID receive "Records = n"; a null hWnd shows nothing. No commit is
// made. Returns 0 when read (also when the store is not connected or the chosen account does
// not exist: nothing is read then) or the negated operating-system code when the file cannot
// be read or is no text. A receipts file of the warehouse club (receipts.h) is read by
// ImportSamsClubReceipts instead, with its results 2 and 3.
LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, USHORT* usDeposits, USHORT* usWithdrawals,
               USHORT* usChkImgs, HWND hWnd, SHORT sID, SHORT sCrossPost);

// Writes the register of the account numbered Account->Record_Number into pszFileName
// (replaced when it exists), only the entries dated from pszStart to pszEnd (both included)
// unless pszStart is empty. Payee and memo holding a comma are enclosed in double quotes;
// amounts are written with two decimals; lines end in CR LF. Returns 0.
LONG ExportCSV(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd);
