// The statement tree of an OFX or QFX file, as the OFX reader fills it and the OFX preview
// shows and posts it. Every text field is a NUL-terminated array whose size is given; values
// are kept exactly as the file writes them (dates with time and zone, amounts with sign).
//
// Ownership: the caller owns the root OFX_FILE_STRUCT and hands it over empty. The reader
// allocates (zero-filled, with calloc) every STMTTRN_STRUCT node, the array of credit-card
// statements and that of the further bank statements; FreeOFXStatement (ofxreader.h) releases them and clears the root.
#pragma once

#include "os2types.h"

typedef struct _STATUS_STRUCT {
  CHAR Code[10];
  CHAR Severity[20];
} STATUS_STRUCT;

typedef struct _FI_STRUCT {
  CHAR Org[25];
  CHAR FID[20];
} FI_STRUCT;

typedef struct _SONRS_STRUCT {
  STATUS_STRUCT Status;
  CHAR DTServer[20];
  CHAR Language[20];
  CHAR DTPROFUP[20];
  FI_STRUCT FI;
  CHAR SessCookie[30];
} SONRS_STRUCT;

typedef struct _SIGNONMSGSRSV1_STRUCT {
  SONRS_STRUCT SONRS;
} SIGNONMSGSRSV1_STRUCT;

typedef struct _BANKACCTFROM_STRUCT {
  CHAR BankID[15];
  CHAR AcctID[20];
  CHAR AcctType[20];
  CHAR FUNB_ORG[10];  // never filled
  CHAR FUNB_SERV[10];  // never filled
} BANKACCTFROM_STRUCT;

// One transaction; the list is kept in file order.
typedef struct _STMTTRN_STRUCT {
  CHAR TRNTYPE[20];
  CHAR DTPOSTED[20];
  CHAR TRNAMT[20];
  CHAR FITID[20];
  CHAR REFNUM[20];
  CHAR CHECKNUM[20];
  CHAR NAME[60];
  CHAR MEMO[60];
  struct _STMTTRN_STRUCT* Next;
} STMTTRN_STRUCT;

typedef struct _BANKTRANLIST_STRUCT {
  CHAR DTSTART[20];
  CHAR DTEND[20];
  STMTTRN_STRUCT* StmtTrn;  // head of the transaction list, null when empty
  ULONG ulStmtNum;  // not set by the reader
} BANKTRANLIST_STRUCT;

typedef struct _LEDGERBAL_STRUCT {
  CHAR BALAMT[20];
  CHAR DTASOF[20];
} LEDGERBAL_STRUCT;

// A bank statement (STMTRS) or a credit-card statement (CCSTMTRS, whose CCACCTFROM block
// fills BankAcctFrom).
typedef struct _STMTRS_STRUCT {
  CHAR CURDEF[20];
  BANKACCTFROM_STRUCT BankAcctFrom;
  BANKTRANLIST_STRUCT BankTranList;
  LEDGERBAL_STRUCT LedgerBal;
} STMTRS_STRUCT;

typedef struct _STMTTRNRS_STRUCT {
  CHAR TRNUID[10];
  STATUS_STRUCT Status;
  STMTRS_STRUCT StmTRS;
} STMTTRNRS_STRUCT;

typedef struct _BANKMSGSRSV1_STRUCT {
  STMTTRNRS_STRUCT StmtTrnRS;
} BANKMSGSRSV1_STRUCT;

typedef struct _OFX_STRUCT {
  SIGNONMSGSRSV1_STRUCT SignOnMsg;
  BANKMSGSRSV1_STRUCT BankMsgSrSV1;  // the first statement of the bank message set
  BANKMSGSRSV1_STRUCT* CCMsgSrSV1;  // the credit-card statements in file order, or null
  LONG sCCMsgSrSV1Count;  // their count, kept in 32 bits whatever the name says
  // The bank statements after the first one of the bank message set, in file order, or null;
  // the preview posts those of the first one's account and names the others (ofxstatement.h).
  BANKMSGSRSV1_STRUCT* BankMore;
  LONG lBankMoreCount;
} OFX_STRUCT;

typedef struct _OFX_FILE_STRUCT {
  CHAR OFXHeader[20];
  CHAR DATA[10];
  CHAR Version[10];
  CHAR Security[25];
  CHAR Encoding[25];
  CHAR CharSet[20];
  CHAR Compression[20];
  CHAR OLDFILEUID[20];
  CHAR NEWFILEUID[20];
  OFX_STRUCT OFX;
} OFX_FILE_STRUCT;
