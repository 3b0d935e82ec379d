/*
 * Posts the collected rows of an OFX statement into one account of the store and words the
 * outcome. PostOfxStatement passes each row through a date, a range and an amount check, inserts
 * what is left and commits once after the last row. Its OfxPostResult carries the counts, the
 * refusals and the commit's answer to the two text functions. CollectOfxRows must have run on the
 * statement before, because the posting reads StmtTrn, and OfxStatementsLeftOut relies on the bQFX
 * it sets.
 */
#include "ofxpost.h"

#include <cstdio>
#include <cstring>

#include "entryvalues.h"
#include "fieldtext.h"
#include "globals.h"
#include "imagefile.h"
#include "importstore.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

// Opens the check number's image, a file inside the statement's folder only, before its
// entry is stored: the store takes the image from this open file.
void OpenCheckImage(PCSZ pszImage, PCSZ pszChkNum, exchange::ImageFile* image,
                    exchange::ImportSink& sink) {
  // The path must be one OfxCheckImagePath built from this same number, or the subtraction would
  // wrap. For "C:\St\1001.jpeg" and "1001" it is 15 - 4 - 5 = 6, which gives the folder "C:\St\"
  // and the name "1001.jpeg".
  const std::string path = pszImage;
  const size_t name = path.size() - std::strlen(pszChkNum) - std::strlen(".jpeg");
  if (exchange::FindImageInside(path.substr(0, name), path.substr(name), "the statement",
                                image) == exchange::ImageLookup::kRefused)
    exchange::ReportImageRefused(sink, image->why);
}

// Stores the opened image with entry ulRecord; true when it was stored.
bool StoreCheckImage(exchange::ImageFile* image, ULONG ulRecord, exchange::ImportSink& sink) {
  std::string why;
  LONG rc = 0;
  switch (exchange::StoreImage(image, ulRecord, &why, &rc)) {
    case exchange::ImageStore::kStored: return true;
    // A file that changed after it was opened is reported like a refused one, with the reason
    // StoreImage wrote into why.
    case exchange::ImageStore::kChanged: exchange::ReportImageRefused(sink, why); return false;
    case exchange::ImageStore::kFailed:
      sink.Note("The check image " + image->text + " was not stored.", "Database Error",
                exchange::NoteKind::kInformation);
      return false;
  }
  return false;
}

}  // namespace

OfxAccountLookup FindOfxAccount(USHORT usRecord, ACCOUNT* pAccount, LONG* plRc) {
  *plRc = lDBConnected != 0 ? lDBConnected : DBOpenAllAccountCursor();
  // The cursor was not opened on this path, so it is not closed either.
  if (*plRc != 0) return OfxAccountLookup::kUnread;
  OfxAccountLookup found = OfxAccountLookup::kGone;
  for (;;) {
    // Cleared before each fetch so that nothing of the previous account stays in the caller's
    // record.
    std::memset(pAccount, 0, sizeof *pAccount);
    if (DBFetchAllAccountsCursor(pAccount) != 0) break;
    if (pAccount->Record_Number == usRecord) {
      found = OfxAccountLookup::kFound;
      break;
    }
  }
  DBCloseAllAccountCursor();
  return found;
}

OfxPostResult PostOfxStatement(const OfxStatement& s, const ACCOUNT& account, LONG lBegin,
                               LONG lEnd, exchange::ImportSink& sink) {
  OfxPostResult r;
  // Statements of the file whose rows are not posted here are named first.
  r.refused = OfxStatementsLeftOut(&s);
  for (ULONG i = 0; i < s.usStmtCount; ++i) {
    const STMTTRN_STRUCT* t = s.StmtTrn[i];
    const std::string where = "row " + std::to_string(i + 1);
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    OfxRegisterDate(t->DTPOSTED, e.Acc_Date);
    // Tested before the range: OfxInRange is also false for a row without a valid date, which
    // would then be counted as outside instead of being named as refused.
    if (e.Acc_Date[0] == '\0') {
      r.refused.push_back(
          exchange::Refusal(where, t->DTPOSTED[0] ? DATE_REFUSAL : "no date", t->DTPOSTED));
      continue;
    }
    if (!OfxInRange(t, lBegin, lEnd)) {
      ++r.ulOutside;
      continue;
    }
    double amount = 0;
    const AmountCheck check = OfxAmount(t->TRNAMT, &amount);
    if (check != AMOUNT_OK) {
      r.refused.push_back(exchange::Refusal(
          where, check == AMOUNT_EMPTY ? "no amount" : AmountRefusal(check), t->TRNAMT));
      continue;
    }
    e.Amount = amount;
    e.Account_Ref = account.Record_Number;
    std::strcpy(e.Cleared, "X");
    std::snprintf(e.Chk_Num, sizeof e.Chk_Num, "%s", t->CHECKNUM);
    // Trailing blanks go before the image lookup, which accepts no blank in a number: "1001  "
    // becomes "1001", and a number of blanks alone becomes empty and looks for no image.
    for (size_t n = std::strlen(e.Chk_Num); n > 0 && e.Chk_Num[n - 1] == ' '; --n)
      e.Chk_Num[n - 1] = '\0';
    std::snprintf(e.Payee, sizeof e.Payee, "%s", t->NAME);
    std::snprintf(e.Memo, sizeof e.Memo, "%s", t->MEMO);

    // Declared inside the loop, so an image opened for one row can't be stored with the next.
    exchange::ImageFile image;
    CHAR szImage[256];
    if (e.Chk_Num[0] != '\0' && OfxCheckImagePath(s.szFileName, e.Chk_Num, szImage))
      OpenCheckImage(szImage, e.Chk_Num, &image, sink);
    CHAR szError[512] = "";
    const LONG rc = DBInsertAccountInfo(&e, 1, szError);
    if (rc != 0) {
      r.refused.push_back(exchange::Refusal(where, exchange::StoreRefusal(szError, rc), e.Payee));
      continue;
    }
    // An amount of 0 counts as an entry but as neither deposit nor withdrawal: rows of 25.00,
    // -10.00 and 0.00 give 3 entries, 1 deposit and 1 withdrawal.
    ++r.ulEntries;
    if (e.Amount > 0) ++r.ulDeposits;
    if (e.Amount < 0) ++r.ulWithdrawals;
    if (image.IsOpen() && StoreCheckImage(&image, e.Record_Number, sink)) ++r.ulImages;
  }
  // The counts are left as they are when the commit fails, so lCommit has to be looked at before
  // they are shown as stored.
  r.lCommit = DBCommit();
  return r;
}

std::string OfxResultsText(const OfxPostResult& r) {
  // The fixed words take 97 characters with both optional lines, so 300 bytes hold them even with
  // five counts of twenty digits, and n stays a valid offset into text.
  CHAR text[300];
  int n = std::snprintf(
      text, sizeof text, "1 File Imported\r\n%lu Deposits\r\n%lu Withdrawals\r\n%lu Check image(s)",
      static_cast<unsigned long>(r.ulDeposits), static_cast<unsigned long>(r.ulWithdrawals),
      static_cast<unsigned long>(r.ulImages));
  if (r.ulOutside > 0)
    n += std::snprintf(text + n, sizeof text - size_t(n), "\r\n%lu Rows outside the dates",
                       static_cast<unsigned long>(r.ulOutside));
  if (!r.refused.empty())
    std::snprintf(text + n, sizeof text - size_t(n), "\r\n%lu Rows refused",
                  static_cast<unsigned long>(r.refused.size()));
  return text;
}

std::string OfxCommitFailureText(PCSZ pszFileName, const OfxPostResult& r) {
  return "The entries posted from " + std::string(pszFileName) + " could not be kept: " +
         CommitFailureWords(r.lCommit) + "." + exchange::NoneStoredWords(r.ulEntries);
}

}  // namespace finance
