// The store interface: the only way the application reaches its data.
//
// Every edition links exactly one store that defines all of these functions under these
// names. Each returns a signed 32-bit status: 0 success (for a fetch, a row was copied),
// 100 no matching row / end of cursor / not supported by this store, anything else a
// failure code of the store (an operating-system code, an SQL code, or 100 for the
// PostgreSQL store). isDBConnected returns a 16-bit 0 or 1.
//
// The caller owns every record and buffer; a store reads and fills them in place and keeps
// no pointer to them. Buffers the store writes have fixed sizes and are never overrun:
//   DBConnectFinance pszErrorMsg 256, DBInsertAccountInfo pszError 512,
//   DBMakeCategoryName pszMyName 255, DBCategoryName pszName 256,
//   DBFetchBudgetDataCursor szName 256.
//
// Cursors: count first, allocate, open, fetch until 100, close. Only one cursor of a kind is
// open at a time; the three account cursors count as one kind.
#pragma once

#include "records.h"

#define DB_NOT_FOUND 100  // no row, end of cursor, or not supported

extern "C" {

// Connection.
LONG DBStart(void);
LONG DBConnectFinance(PSZ pszHost, PSZ pszErrorMsg);
LONG DBMakeFinance(PSZ pszDrive);
LONG DBDisconnect(void);
LONG DBCommit(void);
LONG DBRollback(void);
SHORT isDBConnected(void);

// Accounts and account types.
LONG DBNumAccounts(ULONG* ulCount);
LONG DBInsertAccount(ACCOUNT* Account);
LONG DBSelectAccount(ACCOUNT* Account);
LONG DBSelectAccountNumber(ACCOUNT* Account);
LONG DBSelectAccountHolder(ACCOUNT* Account);
LONG DBUpdateAccount(ACCOUNT* Account);
LONG DBSelectAccountFromNumber(ACCOUNT* Account);
LONG DBSelectAccountRecNum(ACCOUNT* Account);
LONG DBSelectAccount_Type(ACCOUNT_TYPES* Account_Types);
LONG DBNumAccount_Type(ULONG* ulCount);
LONG DBSelectAccount_TypeByDescrip(ACCOUNT_TYPES* Account_Types);

// Cursor: all accounts, by holder then name.
LONG DBOpenAllAccountCursor(void);
LONG DBFetchAllAccountsCursor(ACCOUNT* Account);
LONG DBCloseAllAccountCursor(void);
// Cursor: distinct account holders.
LONG DBOpenAccountHolderCursor(void);
LONG DBFetchAccountHolderCursor(ACCOUNT* Account);
LONG DBCloseAccountHolderCursor(void);
// Cursor: account names of one holder.
LONG DBOpenAccountNameByHolderCursor(ACCOUNT* Account);
LONG DBFetchAccountNameByHolderCursor(ACCOUNT* Account);
LONG DBCloseAccountNameByHolderCursor(void);
// Cursor: account types.
LONG DBOpenAccount_TypesCursor(void);
LONG DBFetchAccount_TypesCursor(ACCOUNT_TYPES* Account_Types);
LONG DBCloseAccount_TypesCursor(void);
// Cursor: the register of an account, by date then Trans_Num.
LONG DBOpenAccount_InfoCursor(ACC_INFO* Acc_Info);
LONG DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info);
LONG DBCloseAccount_InfoCursor(void);
// Cursor: accounts that have transfers with an account (number in CrossRec).
LONG DBOpenCrossAccCursor(ACC_INFO* Acc_Info);
LONG DBFetchCrossAccCursor(ACC_INFO* Acc_Info);
LONG DBCloseCrossAccCursor(void);
// Cursor: tax forms of an account.
LONG DBOpenTaxFormsCursor(TAXFORMS* TaxForms);
LONG DBFetchTaxFormsCursor(TAXFORMS* TaxForms);
LONG DBCloseTaxFormsCursor(void);
// Cursor: lines of a tax form.
LONG DBOpenTaxFormDataCursor(TAXFORMDATA* TaxFormData);
LONG DBFetchTaxFormDataCursor(TAXFORMDATA* TaxFormData);
LONG DBCloseTaxFormDataCursor(void);
// Cursor: children of a category, by Cat_Type then Name.
LONG DBOpenCategoryCursor(CATEGORY* Category);
LONG DBFetchCategoryCursor(CATEGORY* Category);
LONG DBCloseCategoryCursor(void);
// Cursor: all categories.
LONG DBCategoryAllData(void);
LONG DBCategoryAllDataCursor(CATEGORY* Category);
LONG DBCloseCategoryAllDataCursor(void);
// Cursor: budget values of a category within a date range.
LONG DBOpenBudgetValuesCursor(BUDGET* Budget);
LONG DBFetchBudgetValuesCursor(BUDGET* Budget);
LONG DBCloseBudgetValuesCursor(void);
// Cursor: budget report rows for a date range.
LONG DBBudgets(PSZ szBegin, PSZ szEnd);
LONG DBFetchBudgetDataCursor(PSZ szName, short* sCat, double* dAmount, short* sParent);
LONG DBCloseBudgetDataCursor(void);
// Cursor: years that hold budgets of a category.
LONG DBBudgetAllYearOpen(BUDGET* Budget);
LONG DBBudgetAllYearCursor(BUDGET* Budget);
LONG DBBudgetAllYearClose(void);

// Register entries.
LONG DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError);
LONG DBUpdateAccountInfo(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg);
LONG DBUpdateAccountInfoCross(ACC_INFO* Acc_Info);
LONG DBSelectAccount_InfoCount(ACC_INFO* Acc_Info);
LONG DBSelectAccount_Info(ACC_INFO* Acc_Info);
LONG DBDeleteAccountInfo(ACC_INFO* Acc_Info);

// Check and receipt images, kept against a register entry's number.
LONG DBInsertChkImg(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref);
// The same from a file the caller has open (read-only): the store reads up to ulLen bytes
// from its start (with pread: the file's position is left alone) and never opens anything
// by name; pszFileName only labels the image. The caller keeps and closes the file. A file
// that is not a regular one, or holds more than 64 MiB, is refused. Not exported by
// libPELMONT, whose callers name their images.
LONG DBInsertChkImgFile(PSZ pszFileName, LONG lFile, ULONG ulLen, ULONG Account_Ref);
LONG DBGetChkImg(ULONG Account_Ref, PSZ pszFileName);
LONG DBGetChkCount(ULONG Account_Ref, USHORT* usCount);
LONG DBDeleteChkImage(ULONG Account_Ref);

// Splits, addresses, import history, memorized transactions and classes.
LONG DBInsertSplitInfo(SPLIT_INFO* Split_Info);
LONG DBInsertAcc_Address(ACC_ADDRESS* Acc_Address);
LONG DBInsertImportFile(IMPORTFILE* ImportFile);
LONG DBSelectImportFile(IMPORTFILE* ImportFile);
LONG DBInsertMemorized(MEMORIZED* Memorized);
LONG DBSelectMemorized(MEMORIZED* Memorized);
LONG DBSelectClassName(CLASS* Class);
LONG DBInsertClass(CLASS* Class);

// Tax forms.
LONG DBInsertTaxForm(TAXFORMS* TaxForms);
LONG DBTaxFormDataCount(TAXFORMDATA* TaxFormData);
LONG DBInsertAccTaxInfo(ACC_TAXINFO* Acc_TaxInfo);

// Why the last DBInsertAccount or DBInsertCategory was refused, in words ("The database holds
// the most accounts it can number (65,535)."), where the store has more to say than its code;
// "" otherwise. Valid until the next store call. Programs only: libPELMONT does not export it.
const char* DBInsertRefusal(void);

// Categories.
LONG DBSelectCategoryName(CATEGORY* Category);
LONG DBSelectCategory(CATEGORY* Category);
LONG DBSelectCategoryCount(short* sRecordNum);
LONG DBMakeCategoryName(CATEGORY* Category, PSZ pszMyName);
LONG DBInsertCategory(CATEGORY* Category);
LONG DBSelectNumCategory(CATEGORY* Category, ULONG* ulTemp);
LONG DBChangeCategory(CATEGORY* Category);
LONG DBDeleteCategory(CATEGORY* Category);
LONG DBCategoryName(short sCategory, PSZ pszName, short* psParent);

// Budgets.
LONG DBSelectBudget(BUDGET* Budget);
LONG DBInsertBudget(BUDGET* Budget);
LONG DBBudgetMonthYearAmount(short sCat, short sMonth, short sYear, double* dAmount);
LONG DBBudgetUpdate(BUDGET* Budget);

// Other.
LONG DBInsertGas_Rec(GAS_REC* Gas_Rec);

}  // extern "C"
