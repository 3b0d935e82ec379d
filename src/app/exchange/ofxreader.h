// The OFX/QFX reader: an OFX 1 (SGML) or OFX 2 (XML) statement file into the statement tree
// of ofxrecords.h.
//
// The reader looks members up by the literal text of their tags inside the text of their
// parent aggregate, so a value ended by the end of its line, by its end tag or by the next
// tag reads alike. Tags are case-sensitive. What is missing or malformed leaves that part of
// the tree empty; no value exceeds its field. The store is never called. Every statement of a
// message set is read, however many (counts are 32-bit): the credit-card statements into
// CCMsgSrSV1, the first bank statement into BankMsgSrSV1 and the bank statements after it into
// BankMore, so that the preview can post them or name those it leaves out.
#pragma once

#include <string>

#include "ofxrecords.h"
#include "os2types.h"

// The largest statement file the reader takes (it holds the whole file in memory).
#define OFX_MAX_FILE_SIZE 0x7FFFFF00u

// ImportOFX's code (negated) for a file that ends before its statement does: "<OFX>" never
// closed, or a transaction list ("<BANKTRANLIST>") opened and never closed.
#define OFX_INCOMPLETE 38

// Reads pszFileName into *OFX_File (which the caller hands over empty). Returns 0 when the
// file holds a whole statement (the tree is filled as far as the file allows), the negated
// operating-system code when it cannot be read, -ERROR_NOT_ENOUGH_MEMORY for a file larger
// than OFX_MAX_FILE_SIZE (refused before it is read) or memory that cannot be had,
// -ERROR_OPEN_FAILED when it holds no "<OFX>" (the tree stays empty), and -OFX_INCOMPLETE
// when it ends inside its statement (the tree is released and cleared). The texts of the transactions (and the account ids) are
// converted to UTF-8 from the characters the header declares (CHARSET 1252 or ISO-8859-1;
// others, or ENCODING UTF-8, are kept as they are) and cut at whole characters to their
// fields.
LONG ImportOFX(PCSZ pszFileName, OFX_FILE_STRUCT* OFX_File);

// The same over the text of a statement file (as ReadTextFile gives it) instead of the file:
// 0, -ERROR_OPEN_FAILED when it holds no "<OFX>", -OFX_INCOMPLETE, -ERROR_NOT_ENOUGH_MEMORY.
LONG ParseOFX(std::string text, OFX_FILE_STRUCT* OFX_File);

// Why a statement file could not be opened, in words, for an ImportOFX result that is not 0.
std::string OfxOpenFailureText(LONG rc);

// Releases the transaction lists, the credit-card array and the further bank statements of a
// statement and clears the whole record.
void FreeOFXStatement(OFX_FILE_STRUCT* OFX_File);

// The first position within the iDataLen bytes at pszData where pszSearch begins, or null.
// A match needs only its first character inside the region; the text after the region must
// end with a NUL (the comparison stops at the first differing byte). pszResult is unused.
PSZ SearchFor(PCSZ pszSearch, PCSZ pszData, LONG iDataLen, PSZ pszResult);

// The block readers: each fills its record from the region of lDataLen bytes at pszData.
// All return 0.
LONG GetOFXHeader(PCSZ pszData, LONG lDataLen, OFX_FILE_STRUCT* OFX_File);
LONG GetOFXSignonMsgSrsv1(PCSZ pszData, LONG lDataLen, SIGNONMSGSRSV1_STRUCT* SignOnMsg);
LONG GetOFXSONRS(PCSZ pszData, LONG lDataLen, SIGNONMSGSRSV1_STRUCT* SignOnMsg);
LONG GetOFXSONRSStruct(PCSZ pszData, LONG lDataLen, SONRS_STRUCT* SONRS);
LONG GetSONRSStatus(PCSZ pszData, LONG lDataLen, STATUS_STRUCT* Status);
LONG GetSONRSFI(PCSZ pszData, LONG lDataLen, FI_STRUCT* FI);
LONG GetCCMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT** CCMsgSrSV1, LONG* psCount);
// The first statement of the bank message set.
LONG GetBankMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT* BankMsgSrSV1);
// Every statement of the bank message set after the first, into the array *BankMore (count
// *plCount), in file order.
LONG GetBankMsgSrsV1More(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT** BankMore,
                         LONG* plCount);
LONG GetCCSTMTTrnRS(PCSZ pszData, LONG lDataLen, STMTTRNRS_STRUCT* StmtTrnRS);
LONG GetBankSTMTTrnRS(PCSZ pszData, LONG lDataLen, STMTTRNRS_STRUCT* StmtTrnRS);
LONG GetCCSTMTRS(PCSZ pszData, LONG lDataLen, STMTRS_STRUCT* StmTRS);
LONG GetBankSTMTRS(PCSZ pszData, LONG lDataLen, STMTRS_STRUCT* StmTRS);
LONG GetBankAcctFrom(PCSZ pszData, LONG lDataLen, BANKACCTFROM_STRUCT* BankAcctFrom);
LONG GetBankTranList(PCSZ pszData, LONG lDataLen, BANKTRANLIST_STRUCT* BankTranList);
LONG GetStmtTrn(PCSZ pszData, LONG lDataLen, STMTTRN_STRUCT* StmtTrn);
LONG GetLedgerBal(PCSZ pszData, LONG lDataLen, LEDGERBAL_STRUCT* LedgerBal);
