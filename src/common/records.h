// The fixed-layout records that the application and every store exchange.
//
// The flat-file store writes ACCOUNT, ACC_INFO, CATEGORY, BUDGET and SPLIT_INFO to disk byte
// for byte as they lie in memory, so their field order, widths and packing are part of its
// file format: little-endian, doubles on 4-byte boundaries, BOOL 32 bits. The static
// assertions at the end of this file pin every size and offset.
//
// Every text field is a fixed array holding a NUL-terminated string of at most its width
// less one characters. Records own no memory and hold no pointers.
#pragma once

#include <cstddef>

#include "os2types.h"

#pragma pack(push, 4)

// One account of an account holder.
typedef struct _ACCOUNT {
  USHORT Record_Number;  // given by the store; 1..65535
  CHAR Account_Holder[41];
  CHAR Account_Name[41];  // holder + name identify an account
  CHAR Account_Number[41];  // the institution's number; statement imports match on it
  double Account_Balance;  // kept by the store as entries come and go
  double Account_Limit;
  double Interest_Rate;
  USHORT Account_Type;  // 1..12, an ACCOUNT_TYPES number
  CHAR Type_Name[41];
  CHAR Contact[41];
  CHAR Phone[21];
  CHAR Comments[101];
  CHAR Active_From[11];
  CHAR Active_To[11];
  CHAR Expired[2];  // "Y" or " "
  ULONG Entries;  // filled by the application from the entry count
  BOOL bSelected;  // the application's selection mark
} ACCOUNT, *PACCOUNT;

// One account type: 1 "CHECKING" .. 12 "CAR".
typedef struct _ACCOUNT_TYPES {
  ULONG Record_Number;
  CHAR Description[41];
  USHORT Selected;  // the application's own mark
} ACCOUNT_TYPES, *PACCOUNT_TYPES;

// One register entry. Register order is Account_Ref, date, Trans_Num.
typedef struct _ACC_INFO {
  ULONG Record_Number;  // unique over all accounts
  USHORT Account_Ref;
  USHORT CrossRec;  // 1 on the mirror of a transfer entered in another account
  USHORT CrossAcc;  // the other account of a transfer, else 0
  ULONG CrossNum;  // the other entry of a transfer, else 0
  CHAR CrossHolder[41];  // filled by the application when it loads a register
  CHAR CrossName[41];
  CHAR Acc_Date[11];  // MM-DD-YYYY or MM/DD/YYYY
  USHORT Trans_Num;  // order among the account's entries of the same date
  double Amount;  // negative for money out
  double Balance;  // running balance after this entry
  double CrossBalance;
  CHAR Cleared[2];
  CHAR Chk_Num[21];
  CHAR Payee[61];
  CHAR Memo[61];
  ULONG Category;
  double StmtBal;
  USHORT ChkImg;  // image count, set on every register fetch, never stored
} ACC_INFO, *PACC_INFO;

// One split line of a register entry (Memorized 0) or of a memorized transaction (1).
typedef struct _SPLIT_INFO {
  ULONG Record_Number;
  ULONG Account_Ref;
  ULONG Category;
  CHAR Memo[61];
  double Amount;
  USHORT Memorized;
} SPLIT_INFO, *PSPLIT_INFO;

// One income (Cat_Type 0) or expense (1) category; Parent + Name identify it.
typedef struct _CATEGORY {
  ULONG Record_Number;
  ULONG Parent;  // 0 at the top level
  CHAR Name[41];
  CHAR Descrip[41];
  ULONG Cat_Type;
  ULONG Budget;  // 1 once budget amounts exist
  ULONG Tax_Schedule;
} CATEGORY, *PCATEGORY;

// The budget amount of one category for one month of one year.
typedef struct _BUDGET {
  ULONG Record_Number;
  ULONG Category;
  CHAR Begin_Date[11];
  CHAR End_Date[11];
  SHORT Month;  // 1..12
  SHORT Year;
  double Amount;
} BUDGET, *PBUDGET;

// A memorized transaction.
typedef struct _MEMORIZED {
  ULONG Record_Number;
  USHORT Trans_Type;  // 1 C, 2 D, 3 E, 4 I, 5 P
  double Amount;
  USHORT Cleared;
  CHAR Payee[41];
  CHAR Memo[41];
  USHORT Address;
  ULONG Category;
  CHAR Amort1PayDate[11];
  USHORT AmortYears;
  USHORT AmortNumPaid;
  USHORT AmortNumPer;
  double AmortInterest;
  double AmortBal;
  double AmortOrgAmt;
} MEMORIZED, *PMEMORIZED;

// A class of transactions; Name is the lookup key.
typedef struct _CLASS {
  ULONG Record_Number;
  CHAR Name[41];
  CHAR Descrip[41];
} CLASS, *PCLASS;

// One address line of a register entry.
typedef struct _ACC_ADDRESS {
  ULONG Info_Rec_Num;
  ULONG Record_Number;
  CHAR Info_Address[61];
} ACC_ADDRESS, *PACC_ADDRESS;

// The record that a file was imported into an account.
typedef struct _IMPORTFILE {
  ULONG Account_Ref;
  CHAR File_Name[1024];
  CHAR Import_Timestamp[30];
  CHAR Import_Date[11];
  CHAR Import_Time[15];
} IMPORTFILE, *PIMPORTFILE;

// A tax form attached to an account.
typedef struct _TAXFORMS {
  ULONG Account_Ref;
  CHAR Form_Num[21];
} TAXFORMS, *PTAXFORMS;

// One line of a tax form.
typedef struct _TAXFORMDATA {
  LONG Record_Num;
  CHAR Form_Num[21];
  SHORT LineNum;  // DBTaxFormDataCount returns the line count here
  CHAR Descrip[31];
} TAXFORMDATA, *PTAXFORMDATA;

// The link of a register entry to a tax-form line.
typedef struct _ACC_TAXINFO {
  LONG FormData_Num;
  LONG AccInfo_Num;
} ACC_TAXINFO, *PACC_TAXINFO;

// A fuel purchase.
typedef struct _GAS_REC {
  ULONG Record_Number;
  ULONG Account_Ref;
  ULONG Car_Ref;
  CHAR Acc_Date[11];
  ULONG Fuel_Type;
  double Fuel_Amt;
  double Fuel_Price;
  double Cost;
  CHAR Cleared;
  ULONG Category;
  double Trip_ODO;
  double Odometer;
  CHAR Fill_UP;
} GAS_REC, *PGAS_REC;

#pragma pack(pop)

// Layouts the flat-file store writes to disk.
#define CVL_CHECK_FIELD(type, field, offset, size)                          \
  static_assert(offsetof(type, field) == (offset), #type "." #field " offset"); \
  static_assert(sizeof(((type*)nullptr)->field) == (size), #type "." #field " size")

static_assert(sizeof(ACCOUNT) == 392);
CVL_CHECK_FIELD(ACCOUNT, Record_Number, 0, 2);
CVL_CHECK_FIELD(ACCOUNT, Account_Holder, 2, 41);
CVL_CHECK_FIELD(ACCOUNT, Account_Name, 43, 41);
CVL_CHECK_FIELD(ACCOUNT, Account_Number, 84, 41);
CVL_CHECK_FIELD(ACCOUNT, Account_Balance, 128, 8);
CVL_CHECK_FIELD(ACCOUNT, Account_Limit, 136, 8);
CVL_CHECK_FIELD(ACCOUNT, Interest_Rate, 144, 8);
CVL_CHECK_FIELD(ACCOUNT, Account_Type, 152, 2);
CVL_CHECK_FIELD(ACCOUNT, Type_Name, 154, 41);
CVL_CHECK_FIELD(ACCOUNT, Contact, 195, 41);
CVL_CHECK_FIELD(ACCOUNT, Phone, 236, 21);
CVL_CHECK_FIELD(ACCOUNT, Comments, 257, 101);
CVL_CHECK_FIELD(ACCOUNT, Active_From, 358, 11);
CVL_CHECK_FIELD(ACCOUNT, Active_To, 369, 11);
CVL_CHECK_FIELD(ACCOUNT, Expired, 380, 2);
CVL_CHECK_FIELD(ACCOUNT, Entries, 384, 4);
CVL_CHECK_FIELD(ACCOUNT, bSelected, 388, 4);

static_assert(sizeof(ACC_INFO) == 300);
CVL_CHECK_FIELD(ACC_INFO, Record_Number, 0, 4);
CVL_CHECK_FIELD(ACC_INFO, Account_Ref, 4, 2);
CVL_CHECK_FIELD(ACC_INFO, CrossRec, 6, 2);
CVL_CHECK_FIELD(ACC_INFO, CrossAcc, 8, 2);
CVL_CHECK_FIELD(ACC_INFO, CrossNum, 12, 4);
CVL_CHECK_FIELD(ACC_INFO, CrossHolder, 16, 41);
CVL_CHECK_FIELD(ACC_INFO, CrossName, 57, 41);
CVL_CHECK_FIELD(ACC_INFO, Acc_Date, 98, 11);
CVL_CHECK_FIELD(ACC_INFO, Trans_Num, 110, 2);
CVL_CHECK_FIELD(ACC_INFO, Amount, 112, 8);
CVL_CHECK_FIELD(ACC_INFO, Balance, 120, 8);
CVL_CHECK_FIELD(ACC_INFO, CrossBalance, 128, 8);
CVL_CHECK_FIELD(ACC_INFO, Cleared, 136, 2);
CVL_CHECK_FIELD(ACC_INFO, Chk_Num, 138, 21);
CVL_CHECK_FIELD(ACC_INFO, Payee, 159, 61);
CVL_CHECK_FIELD(ACC_INFO, Memo, 220, 61);
CVL_CHECK_FIELD(ACC_INFO, Category, 284, 4);
CVL_CHECK_FIELD(ACC_INFO, StmtBal, 288, 8);
CVL_CHECK_FIELD(ACC_INFO, ChkImg, 296, 2);

static_assert(sizeof(CATEGORY) == 104);
CVL_CHECK_FIELD(CATEGORY, Record_Number, 0, 4);
CVL_CHECK_FIELD(CATEGORY, Parent, 4, 4);
CVL_CHECK_FIELD(CATEGORY, Name, 8, 41);
CVL_CHECK_FIELD(CATEGORY, Descrip, 49, 41);
CVL_CHECK_FIELD(CATEGORY, Cat_Type, 92, 4);
CVL_CHECK_FIELD(CATEGORY, Budget, 96, 4);
CVL_CHECK_FIELD(CATEGORY, Tax_Schedule, 100, 4);

static_assert(sizeof(BUDGET) == 44);
CVL_CHECK_FIELD(BUDGET, Record_Number, 0, 4);
CVL_CHECK_FIELD(BUDGET, Category, 4, 4);
CVL_CHECK_FIELD(BUDGET, Begin_Date, 8, 11);
CVL_CHECK_FIELD(BUDGET, End_Date, 19, 11);
CVL_CHECK_FIELD(BUDGET, Month, 30, 2);
CVL_CHECK_FIELD(BUDGET, Year, 32, 2);
CVL_CHECK_FIELD(BUDGET, Amount, 36, 8);

static_assert(sizeof(SPLIT_INFO) == 88);
CVL_CHECK_FIELD(SPLIT_INFO, Record_Number, 0, 4);
CVL_CHECK_FIELD(SPLIT_INFO, Account_Ref, 4, 4);
CVL_CHECK_FIELD(SPLIT_INFO, Category, 8, 4);
CVL_CHECK_FIELD(SPLIT_INFO, Memo, 12, 61);
CVL_CHECK_FIELD(SPLIT_INFO, Amount, 76, 8);
CVL_CHECK_FIELD(SPLIT_INFO, Memorized, 84, 2);

static_assert(sizeof(double) == 8 && sizeof(BOOL) == 4, "record scalars");
