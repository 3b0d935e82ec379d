// The QIF test-data generator: a QIF file of random but well-formed categories, accounts and
// one account's register (with categories and transfers) for testing the QIF importer with
// large files. Random values come from the program's own 15-bit generator, seeded from the
// clock's minutes times seconds, so two runs with the same seed write the same file.
#pragma once

#include <string>

#include "os2types.h"

#define GEN_FILENAME_LEN 260  // a full path fits

// The settings of one kind of generated record (categories or accounts).
typedef struct _HEADER_TYPE {
  CHAR szNumMax[10];      // how many to generate
  CHAR szNumMin[10];      // not used
  CHAR szNameMaxLen[10];  // longest generated name
  CHAR szNameMinLen[10];  // shortest generated name
  SHORT sHeader;          // 1: write the list of these records in the file's heading
  SHORT sAutoGen;         // not used
} HEADER_TYPE;

typedef struct _SPLIT_TYPE_STRUCT {  // the dialog's split settings; no splits are written
  CHAR szPerSplit[10];
  CHAR szMaxSplits[10];
  CHAR szMinSplits[10];
  SHORT sSplits;
} SPLIT_TYPE_STRUCT;

// What the generator dialog collects. Texts are NUL-terminated.
typedef struct _GENERATE_STRUCT {
  CHAR szNum[10];  // number of register entries
  CHAR szFileName[GEN_FILENAME_LEN];
  CHAR szPerCatTrans[10];  // not used
  CHAR szPerTrans[10];     // not used
  HEADER_TYPE Cat;
  HEADER_TYPE Acc;
  CHAR szStartDate[15];  // first possible entry date
  CHAR szEndDate[15];    // end of the date span (never drawn itself)
  CHAR szMinAmt[10];     // not used
  CHAR szMaxAmt[10];     // not used
  SPLIT_TYPE_STRUCT Split;
} GENERATE_STRUCT, *PGENERATE_STRUCT;

// Working tables of one run.
typedef struct _CATEGORY1_STRUCT {
  CHAR sName[256];
  CHAR sDescrip[40];
  CHAR sType[2];  // "E" or "I"
  BOOL bParent;   // a subcategory of the category just before it
  BOOL bUsed;     // written to the file
} CATEGORY1_STRUCT;

typedef struct _ACCOUNT_STRUCT {
  CHAR szHolder[40];
  CHAR sName[40];
  CHAR sDescrip[40];
  LONG iType;  // 1..11
  double dAmount;
  BOOL bParent;  // shares the holder of an earlier account
  BOOL bUsed;
} ACCOUNT_STRUCT;

typedef struct _ENTRY_STRUCT {
  LONG CurDate;  // day number
  double dAmount;
  CHAR cCleared;  // 'X' or 0
  CHAR Payee[40];
  CHAR Memo[40];
  LONG iCat;  // index into the categories, 0 = none
  LONG iAcc;  // index into the accounts, 0 = none
} ENTRY_STRUCT;

// Writes the file Gen->szFileName (relative to the current directory; an existing file is
// replaced only once the new one is complete). Counts are clamped: no negative counts, at
// least one account (the register's), name lengths within the fields they fill.
// Returns 0, or the operating-system code when the file cannot be written or a working table
// cannot be had (ERROR_NOT_ENOUGH_MEMORY).
LONG Generate(const GENERATE_STRUCT* Gen);

// Appends to *pszParentName the full path of category x of Cat: the path of category x - 1
// and ":" first when x is a subcategory, then its own name (however long it grows).
void GetCatParentName(const CATEGORY1_STRUCT* Cat, LONG x, std::string* pszParentName);
