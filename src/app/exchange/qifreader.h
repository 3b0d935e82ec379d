// The QIF reader: one QIF file into the store for a target account.
//
// Reads register entries (check number, payee, memo, cleared mark, category, splits, address
// lines, check image), transfers to other accounts with a mirror entry there, categories with
// their budgets, account lists and account headers, memorized transactions and classes.
// Missing accounts and categories are created on the way, and the store is committed after
// each group of records. The register entries of a section are read first and stored when the
// section ends, oldest first (entries of one day in the file's order, so each gets the same
// place within its day as when stored as read): every store keeps its register fastest when
// entries come in date order, and bank files usually list the newest first. The categories
// and transfer accounts they name are found or created as each entry is read.
#pragma once

#include <string>

#include "importsink.h"
#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

// Reads the QIF file pszFileName into the store.
//   Account: the target account chosen by the caller (holder and name); its Record_Number
//     and Account_Type are brought up to date. An account header in the file redirects the
//     entries after it for the rest of this file only: the caller's record keeps its account.
//   usDeposits, usWithdrawals: 32-bit counters set to 0, then counted from the amounts of
//     register entries.
//   usChkImgs: only incremented, once per image stored.
//   sink: takes the progress ("Records = n") and the messages.
//   sCrossPost: not 0 turns transfers into plain entries without a mirror.
//   sIgnoreDeposits: 1 skips deposits unless a bank or credit-card register came before.
// Returns 0 when the file was read (also when the store is not connected or the target
// account does not exist: nothing is read then), the negated operating-system code when the
// file cannot be read or holds nothing a QIF file holds, 100 when the account of a transfer
// cannot be created, QIF_COMMIT_FAILED when the store could not keep what was read,
// QIF_INTERRUPTED when the program was asked to end during the file.
// ImportQIF's answer when the store refused a commit (the reading stopped there).
#define QIF_COMMIT_FAILED 29
// ImportQIF's answer when SIGTERM or SIGHUP asked the program to end during the file: the
// import stopped at an entry's boundary, what was committed stays.
#define QIF_INTERRUPTED 30

namespace exchange {
LONG ImportQIF(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* usChkImgs, ImportSink& sink, SHORT sCrossPost, SHORT sIgnoreDeposits);

// After an ImportQIF that stopped (QIF_COMMIT_FAILED, or not enough memory): how many of the
// file's register entries are stored and which, "923 of 100,000 entries are stored: those
// dated up to 03/14/1996" (the entries of a part of the file are stored oldest first; the
// date as the entries carry it). When the store stopped, the rest of the file was read to
// count its entries; when memory ran out, the count is of the entries read ("of the first
// n entries"). Empty after an import that did not stop. Valid until the next ImportQIF.
const std::string& LastQifStoppedWords();
}  // namespace exchange

// The same with the progress in item sID of hWnd (a null hWnd shows nothing) and the messages
// in boxes (exchange::WindowSink).
LONG ImportQIF(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* usChkImgs, HWND hWnd, SHORT sID, SHORT sCrossPost,
               SHORT sIgnoreDeposits);
