// Posting an OFX statement into an account, without a window: the account looked up in the
// store, the rows inside the date range stored as entries with their check images, the
// commit, and what was posted and left out, for the results the preview shows.
#pragma once

#include <string>
#include <vector>

#include "importsink.h"
#include "ofxstatement.h"
#include "records.h"

namespace finance {

enum class OfxAccountLookup { kFound, kGone, kUnread };

// The account of record number usRecord as the store holds it now: found (into *pAccount),
// gone, or not known because the accounts could not be read (*plRc: the store's result).
OfxAccountLookup FindOfxAccount(USHORT usRecord, ACCOUNT* pAccount, LONG* plRc);

// What a posting did.
struct OfxPostResult {
  ULONG ulDeposits = 0;              // entries stored with an amount above 0
  ULONG ulWithdrawals = 0;           // entries stored with an amount below 0
  ULONG ulImages = 0;                // check images stored with their entries
  ULONG ulOutside = 0;               // rows dated outside the range, not posted
  std::vector<std::string> refused;  // rows refused, each named with its reason, in order
  ULONG ulEntries = 0;               // entries the store took into the posting's unit
  LONG lCommit = 0;                  // DBCommit's answer: 0 when the entries were kept
};

// Stores each row of s.StmtTrn dated inside [lBegin, lEnd] (day numbers, both included) as
// a cleared entry of account: the register date, the amount, the check number without
// trailing blanks, the name as payee and the memo. A row without a date from 1980 to 2079,
// without an amount a store keeps, or that the store refuses is named in refused and stores
// nothing. A stored entry with a check number takes the image beside the statement
// (OfxCheckImagePath) when it lies inside the statement's folder; an image refused or not
// stored is told through sink. Then commits, whatever was stored. The statements of the file
// whose rows s does not hold (OfxStatementsLeftOut) come first in refused.
OfxPostResult PostOfxStatement(const OfxStatement& s, const ACCOUNT& account, LONG lBegin,
                               LONG lEnd, exchange::ImportSink& sink);

// The "OFX Import Results" text: the deposits, withdrawals and check images stored, then the
// rows outside the dates and the rows refused when there are any.
std::string OfxResultsText(const OfxPostResult& r);

// The "Database Error" text when the store did not keep what was posted from pszFileName:
// the cause and that none of the posting's entries is stored.
std::string OfxCommitFailureText(PCSZ pszFileName, const OfxPostResult& r);

}  // namespace finance
