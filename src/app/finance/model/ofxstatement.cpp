/*
 * Turns a statement read by ImportOFX into a flat array of rows with a default date range, and
 * converts its dates, amounts and check numbers. CollectOfxRows comes first: it fills StmtTrn and
 * records bQFX, which SetDefaultOfxDates and OfxStatementsLeftOut build on. The rows are pointers
 * into the lists of OFX_File, so they last only until ReleaseOfxStatement. Dates are checked in
 * OfxRegisterDate, and OfxDayNumber, the range test and the default dates all go through it.
 */
#include "ofxstatement.h"

#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datehelpers.h"
#include "ofxreader.h"

namespace finance {

namespace {

const STMTTRN_STRUCT* BankList(const OfxStatement* o) {
  return o->OFX_File.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn;
}

const BANKTRANLIST_STRUCT& CCList(const OfxStatement* o, LONG i) {
  return o->OFX_File.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS.BankTranList;
}

// A null array counts as no statements, whatever the stored count says; callers use this as the
// bound for CCList, which checks no index.
LONG CCCount(const OfxStatement* o) {
  return o->OFX_File.OFX.CCMsgSrSV1 != nullptr ? o->OFX_File.OFX.sCCMsgSrSV1Count : 0;
}

// The bank statements of the file: the first (i = 0) and those after it.
LONG BankCount(const OfxStatement* o) {
  // The first bank statement is a member of the record and not a pointer, so the count is at least
  // 1 even when that statement is empty.
  return 1 + (o->OFX_File.OFX.BankMore != nullptr ? o->OFX_File.OFX.lBankMoreCount : 0);
}

const STMTRS_STRUCT& BankStatement(const OfxStatement* o, LONG i) {
  // BankMore starts with the second statement: i = 1 reads BankMore[0].
  return i == 0 ? o->OFX_File.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS
                : o->OFX_File.OFX.BankMore[i - 1].StmtTrnRS.StmTRS;
}

// Whether bank statement i is posted with the first one: the same account id.
bool SameAccountAsFirst(const OfxStatement* o, LONG i) {
  // The ids are compared exactly as read, so a difference in blanks or leading zeros makes another
  // account.
  return std::strcmp(BankStatement(o, i).BankAcctFrom.AcctID,
                     BankStatement(o, 0).BankAcctFrom.AcctID) == 0;
}

size_t Transactions(const STMTRS_STRUCT& s) {
  size_t n = 0;
  for (const STMTTRN_STRUCT* t = s.BankTranList.StmtTrn; t != nullptr; t = t->Next) ++n;
  return n;
}

// "the bank statement 2 (account 9200, 3 transactions)".
std::string StatementWords(PCSZ pszKind, LONG i, const STMTRS_STRUCT& s, size_t n) {
  return std::string("the ") + pszKind + " statement " + std::to_string(i + 1) + " (account " +
         (s.BankAcctFrom.AcctID[0] ? s.BankAcctFrom.AcctID : "without an id") + ", " +
         std::to_string(n) + (n == 1 ? " transaction)" : " transactions)");
}

// The default date of an OFX date: MM-DD-YYYY as DateFix writes it, or empty.
void SetDate(PSZ szDate, PCSZ pszOfxDate) {
  CHAR date[64] = "";
  OfxRegisterDate(pszOfxDate, date);
  CHAR btrv[16] = "", name[16] = "";
  // DateFix rewrites date in place; btrv and name only receive its other results and are dropped
  // here.
  if (date[0] == '\0' || DateFix(date, btrv, 0, name) >= DATE_INVALID) date[0] = '\0';
  std::snprintf(szDate, 20, "%.19s", date);
}

}  // namespace

void ReleaseOfxStatement(OfxStatement* o) {
  // The transactions go with OFX_File; StmtTrn holds just pointers to them, so its array is freed
  // separately and set to null so that no row can be reached afterwards.
  FreeOFXStatement(&o->OFX_File);
  std::free(o->StmtTrn);
  o->StmtTrn = nullptr;
  o->usStmtCount = 0;
}

BOOL OfxRowsAreCreditCard(const OfxStatement* o, BOOL bQFX) { return bQFX && CCCount(o) != 0; }

// Walks the chosen lists twice, once to count and once to fill, through the same head function so
// that both passes agree. With bank statements for accounts A, B, A of 3, 4 and 2 transactions,
// head gives null for the second, count is 5, and rows 3 and 4 come from the third statement. The
// old array is freed first, so it can be called again with the other bQFX.
BOOL CollectOfxRows(OfxStatement* o, BOOL bQFX) {
  std::free(o->StmtTrn);
  o->StmtTrn = nullptr;
  o->usStmtCount = 0;
  o->bQFX = bQFX;
  const bool cc = OfxRowsAreCreditCard(o, bQFX);
  const LONG lists = cc ? CCCount(o) : BankCount(o);
  auto head = [&](LONG i) -> const STMTTRN_STRUCT* {
    if (cc) return CCList(o, i).StmtTrn;
    return SameAccountAsFirst(o, i) ? BankStatement(o, i).BankTranList.StmtTrn : nullptr;
  };
  size_t count = 0;
  for (LONG i = 0; i < lists; ++i)
    for (const STMTTRN_STRUCT* t = head(i); t != nullptr; t = t->Next) ++count;
  // Returns before the allocation, since calloc of 0 elements may give null and would look like a
  // failure.
  if (count == 0) return TRUE;
  // usStmtCount holds 32 bits; a larger count would be cut in the cast below.
  if (count > 0xFFFFFFFFu) return FALSE;
  auto* rows = static_cast<STMTTRN_STRUCT**>(std::calloc(count, sizeof(STMTTRN_STRUCT*)));
  if (rows == nullptr) return FALSE;
  size_t n = 0;
  for (LONG i = 0; i < lists; ++i)
    for (STMTTRN_STRUCT* t = const_cast<STMTTRN_STRUCT*>(head(i)); t != nullptr; t = t->Next)
      rows[n++] = t;
  o->StmtTrn = rows;
  o->usStmtCount = ULONG(n);
  return TRUE;
}

std::vector<std::string> OfxStatementsLeftOut(const OfxStatement* o) {
  std::vector<std::string> out;
  const bool cc = OfxRowsAreCreditCard(o, o->bQFX);
  PCSZ pszFirst = BankStatement(o, 0).BankAcctFrom.AcctID;
  for (LONG i = 0; i < BankCount(o); ++i) {
    const STMTRS_STRUCT& s = BankStatement(o, i);
    const size_t n = Transactions(s);
    // An empty statement loses nothing by being left out, so it is not named.
    if (n == 0) continue;
    if (cc)
      out.push_back(StatementWords("bank", i, s, n) +
                    " was not posted: a QFX import of a file with credit-card statements posts "
                    "those; import the file with OFX Format for its bank statements");
    else if (!SameAccountAsFirst(o, i))
      out.push_back(StatementWords("bank", i, s, n) +
                    " was not posted: it is for another account than the first statement (" +
                    (pszFirst[0] ? pszFirst : "without an id") +
                    "), whose account the entries went to");
  }
  // With bQFX set, the credit-card statements are the rows themselves, so they are listed only for
  // an OFX import.
  if (!o->bQFX)
    for (LONG i = 0; i < CCCount(o); ++i) {
      const STMTRS_STRUCT& s = o->OFX_File.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS;
      const size_t n = Transactions(s);
      if (n != 0)
        out.push_back(StatementWords("credit-card", i, s, n) +
                      " was not posted: an OFX import posts the bank statements; import the "
                      "file with QFX Format for its credit-card statements");
    }
  return out;
}

// The result points into OFX_File and is valid only until ReleaseOfxStatement.
PCSZ OfxStatementAcctID(const OfxStatement* o, BOOL bQFX) {
  if (bQFX && CCCount(o) != 0)
    return o->OFX_File.OFX.CCMsgSrSV1[0].StmtTrnRS.StmTRS.BankAcctFrom.AcctID;
  return o->OFX_File.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankAcctFrom.AcctID;
}

void SetDefaultOfxDates(OfxStatement* o, BOOL bQFX) {
  PSZ szEnd = o->szDates[OFX_DATE_END];
  PSZ szBegin = o->szDates[OFX_DATE_BEGIN];
  // Both dates are emptied first, so the early returns below leave no earlier range behind.
  szEnd[0] = szBegin[0] = '\0';
  const ULONG n = o->usStmtCount;

  if (OfxRowsAreCreditCard(o, bQFX)) {
    LONG begin = 0, end = 0;
    PCSZ pszBegin = nullptr, pszEnd = nullptr;
    for (LONG i = 0; i < CCCount(o); ++i) {
      const BANKTRANLIST_STRUCT& list = CCList(o, i);
      const LONG start = OfxDayNumber(list.DTSTART);
      const LONG stop = OfxDayNumber(list.DTEND);
      // 0 marks that no start was found yet. The text pointer moves together with the day number,
      // so SetDate later formats the date that won: of 20240105 and 20240101 the second is kept.
      if (start != 0 && (begin == 0 || start < begin)) begin = start, pszBegin = list.DTSTART;
      if (stop != 0 && stop > end) end = stop, pszEnd = list.DTEND;
    }
    if (pszBegin == nullptr && n != 0) pszBegin = o->StmtTrn[0]->DTPOSTED;
    if (pszEnd == nullptr && n != 0) pszEnd = o->StmtTrn[n - 1]->DTPOSTED;
    if (pszBegin != nullptr) SetDate(szBegin, pszBegin);
    if (pszEnd != nullptr) SetDate(szEnd, pszEnd);
    return;
  }

  if (n == 0) return;
  // Counts the service charges found from the end. With rows 0 to 5 and SRVCHG at 2 and 5, row 5
  // gives the end date and row 3, the one after the earlier charge, the begin date. The i + 1
  // below stays inside the array because a charge at a higher index was met before.
  int met = 0;
  PCSZ pszBegin = nullptr, pszEnd = nullptr;
  // From the last row down to the second: the first row never counts.
  for (ULONG i = n - 1; i >= 1 && met < 2; --i) {
    if (std::strcmp(o->StmtTrn[i]->TRNTYPE, "SRVCHG") != 0) continue;
    if (met == 0)
      pszEnd = o->StmtTrn[i]->DTPOSTED;
    else
      pszBegin = o->StmtTrn[i + 1]->DTPOSTED;
    ++met;
  }
  // With one charge only the begin date falls back to the first row; with none, the end falls back
  // to the last row too. A single row skips the loop and gives both dates.
  if (met < 2) pszBegin = o->StmtTrn[0]->DTPOSTED;
  if (met == 0) pszEnd = o->StmtTrn[n - 1]->DTPOSTED;
  SetDate(szBegin, pszBegin);
  SetDate(szEnd, pszEnd);
}

// Only the first eight characters count, so "20240315120000" gives "03/15/2024". A shorter text
// ends the digit loop at its NUL, before anything behind it is read.
void OfxRegisterDate(PCSZ pszOfxDate, PSZ szDate) {
  szDate[0] = '\0';
  if (pszOfxDate == nullptr) return;
  for (int i = 0; i < 8; ++i)
    if (pszOfxDate[i] < '0' || pszOfxDate[i] > '9') return;  // also stops at the NUL
  const char* d = pszOfxDate;
  auto number = [d](int from, int count) {
    LONG n = 0;
    for (int i = from; i < from + count; ++i) n = n * 10 + (d[i] - '0');
    return n;
  };
  if (!CalendarDate(number(0, 4), number(4, 2), number(6, 2))) return;
  const char out[11] = {d[4], d[5], '/', d[6], d[7], '/', d[0], d[1], d[2], d[3], '\0'};
  std::memcpy(szDate, out, sizeof out);
}

LONG OfxDayNumber(PCSZ pszOfxDate) {
  CHAR date[11];
  OfxRegisterDate(pszOfxDate, date);
  return date[0] != '\0' ? NumberDate(date) : 0;
}

void OfxRange(const OfxStatement* o, LONG* plBegin, LONG* plEnd) {
  *plBegin = o->szDates[OFX_DATE_BEGIN][0] != '\0' ? NumberDate(o->szDates[OFX_DATE_BEGIN]) : 0;
  *plEnd = o->szDates[OFX_DATE_END][0] != '\0' ? NumberDate(o->szDates[OFX_DATE_END]) : 0;
}

BOOL OfxInRange(const STMTTRN_STRUCT* t, LONG lBegin, LONG lEnd) {
  const LONG day = OfxDayNumber(t->DTPOSTED);
  // The test for 0 is needed on its own: an empty begin date makes lBegin 0, and rows without a
  // date would pass otherwise.
  return day != 0 && day >= lBegin && day <= lEnd;
}

AmountCheck OfxAmount(PCSZ pszAmount, double* pdAmount) {
  return ReadAmount(pszAmount != nullptr ? pszAmount : "", pdAmount, true);
}

BOOL OfxCheckImagePath(PCSZ pszFileName, PCSZ pszChkNum, PSZ szPath) {
  szPath[0] = '\0';
  if (pszFileName == nullptr || pszChkNum == nullptr || pszChkNum[0] == '\0') return FALSE;
  // No separator or dot can come from the number, so the name built below stays directly in the
  // statement's folder.
  for (PCSZ c = pszChkNum; *c; ++c) {
    const bool safe = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                      (*c >= '0' && *c <= '9') || *c == '-' || *c == '_';
    if (!safe) return FALSE;
  }
  const char* sep = nullptr;
  for (PCSZ c = pszFileName; *c; ++c)
    if (*c == '\\' || *c == ':' || *c == '/') sep = c;
  if (sep == nullptr || sep == pszFileName) return FALSE;
  const size_t dir = size_t(sep - pszFileName) + 1;
  // The 5 is the length of ".jpeg". For "C:\St\jan.ofx" and "1001", dir is 6 and len 6 + 4 + 5 =
  // 15; up to 255 leaves room for the NUL in szPath.
  const size_t len = dir + std::strlen(pszChkNum) + 5;
  if (len > 255) return FALSE;
  std::memcpy(szPath, pszFileName, dir);
  std::snprintf(szPath + dir, 256 - dir, "%s.jpeg", pszChkNum);
  return TRUE;
}

}  // namespace finance
