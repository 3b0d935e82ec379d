// DBUpdateAccountInfo: an edit of a stored register entry carried into the entry and, for a
// transfer, into its linked entry in the other account.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "doserror.h"
#include "findb_internal.h"
#include "store.h"

using namespace findb;

namespace {

// Rewrites one field of stored entry `number` (len bytes at offset). A missing entry is
// skipped.
APIRET RewriteField(ULONG number, size_t offset, const void* bytes, size_t len) {
  if (number == 0) return NO_ERROR;
  ULONG slot;
  APIRET rc = FindEntrySlot(number, &slot);
  if (rc == 100) return NO_ERROR;
  if (rc) return rc;
  return DataWrite(slot + offset, bytes, len);
}

// Copies a changed text field into Acc_Info1 and into both stored entries.
APIRET TextStep(ACC_INFO* a1, char* f1, const char* f2, size_t size) {
  if (FieldCompare(f1, size, f2, size) == 0) return NO_ERROR;
  CopyField(f1, size, f2);
  const size_t offset = size_t(f1 - reinterpret_cast<char*>(a1));
  APIRET rc = RewriteField(a1->Record_Number, offset, f1, size);
  if (!rc) rc = RewriteField(a1->CrossNum, offset, f1, size);
  return rc;
}

// Sets the stored Amount of entry `number` to amount and moves its running balance, the
// later ones of its account and the account's balance by the difference.
APIRET SetAmount(ULONG number, double amount) {
  ULONG slot;
  APIRET rc = FindEntrySlot(number, &slot);
  if (rc == 100) return NO_ERROR;
  if (rc) return rc;
  ACC_INFO rec;
  rc = DataRead(slot, &rec, sizeof rec);
  if (rc) return rc;
  const double d = amount - rec.Amount;
  rc = DataWrite(slot + offsetof(ACC_INFO, Amount), &amount, sizeof amount);
  if (rc) return rc;
  // Its running balance and the later ones of its account move by d, brought up to date
  // before they are next read.
  rc = BalancesChangeFrom(rec.Account_Ref, DayNumber(rec.Acc_Date), slot);
  if (rc == 100) rc = NO_ERROR;
  if (rc) return rc;
  return AddToAccountBalance(rec.Account_Ref, d);
}

// Each step below answers 0 to go on, or the failure that ends the edit.

// Texts: payee, memo, check number and cleared mark.
APIRET EditTexts(ACC_INFO* a1, const ACC_INFO* a2) {
  APIRET rc = TextStep(a1, a1->Payee, a2->Payee, sizeof a1->Payee);
  if (!rc) rc = TextStep(a1, a1->Memo, a2->Memo, sizeof a1->Memo);
  if (!rc) rc = TextStep(a1, a1->Chk_Num, a2->Chk_Num, sizeof a1->Chk_Num);
  if (!rc) rc = TextStep(a1, a1->Cleared, a2->Cleared, sizeof a1->Cleared);
  return rc;
}

// A new date moves the entry, and its linked entry, to their new places.
APIRET EditDate(ACC_INFO* a1, const ACC_INFO* a2) {
  if (FieldCompare(a1->Acc_Date, 11, a2->Acc_Date, 11) == 0) return NO_ERROR;
  char err[512];
  LONG r = DBDeleteAccountInfo(a1);
  if (r == 0) {
    CopyField(a1->Acc_Date, 11, a2->Acc_Date);
    r = DBInsertAccountInfo(a1, 0, err);
    if (r) return APIRET(r);
  } else if (r != 100) {
    return APIRET(r);
  }
  if (a1->CrossNum != 0) {
    ACC_INFO link;
    std::memset(&link, 0, sizeof link);
    link.Record_Number = a1->CrossNum;
    if (DBSelectAccount_Info(&link) == 0 && DBDeleteAccountInfo(&link) == 0) {
      CopyField(link.Acc_Date, 11, a2->Acc_Date);
      r = DBInsertAccountInfo(&link, 0, err);
      if (r) return APIRET(r);
    }
  }
  return NO_ERROR;
}

// A new amount; the linked entry takes it negated.
APIRET EditAmount(ACC_INFO* a1, const ACC_INFO* a2) {
  if (a2->Amount == a1->Amount) return NO_ERROR;
  a1->Amount = a2->Amount;
  APIRET rc = SetAmount(a1->Record_Number, a2->Amount);
  if (!rc && a1->CrossNum != 0) rc = SetAmount(a1->CrossNum, -a2->Amount);
  return rc;
}

// Category.
APIRET EditCategory(ACC_INFO* a1, const ACC_INFO* a2) {
  if (a2->Category == a1->Category) return NO_ERROR;
  a1->Category = a2->Category;
  APIRET rc = RewriteField(a1->Record_Number, offsetof(ACC_INFO, Category), &a1->Category, 4);
  if (!rc) rc = RewriteField(a1->CrossNum, offsetof(ACC_INFO, Category), &a1->Category, 4);
  return rc;
}

// Links the entry to a new mirror in the account named by a2's transfer target, or to none
// when there is no such account.
APIRET LinkTransfer(ACC_INFO* a1, const ACC_INFO* a2) {
  ACCOUNT target;
  std::memset(&target, 0, sizeof target);
  CopyField(target.Account_Holder, 41, a2->CrossHolder);
  CopyField(target.Account_Name, 41, a2->CrossName);
  LONG found = 100;
  if (target.Account_Holder[0] != '\0' || target.Account_Name[0] != '\0')
    found = DBSelectAccount(&target);
  if (found != 0 && found != 100) return APIRET(found);
  if (found == 100) {
    a1->CrossAcc = 0;
    a1->CrossNum = 0;
  } else {
    ACC_INFO mirror = *a1;
    mirror.CrossAcc = a1->Account_Ref;
    mirror.CrossNum = a1->Record_Number;
    mirror.Account_Ref = target.Record_Number;
    mirror.Amount = a1->Amount * -1;
    mirror.CrossRec = 1;
    char err[512];
    LONG r = DBInsertAccountInfo(&mirror, 1, err);
    if (r) return APIRET(r);
    a1->CrossAcc = target.Record_Number;
    a1->CrossNum = mirror.Record_Number;
  }
  return APIRET(DBUpdateAccountInfoCross(a1));
}

// Another transfer target: the old mirror goes, a new one comes in the chosen account.
APIRET EditTransfer(ACC_INFO* a1, const ACC_INFO* a2) {
  if (FieldCompare(a1->CrossHolder, 41, a2->CrossHolder, 41) == 0 &&
      FieldCompare(a1->CrossName, 41, a2->CrossName, 41) == 0)
    return NO_ERROR;
  if (a1->CrossNum != 0) {
    ACC_INFO link;
    std::memset(&link, 0, sizeof link);
    link.Record_Number = a1->CrossNum;
    LONG r = DBDeleteAccountInfo(&link);
    if (r != 0 && r != 100) return APIRET(r);
  }
  APIRET rc = LinkTransfer(a1, a2);
  if (rc) return rc;
  DBCommit();
  return NO_ERROR;
}

// A new image. The file is only read; one that cannot be opened is skipped.
APIRET EditImage(ACC_INFO* a1, PSZ pszChkImg) {
  if (!pszChkImg || pszChkImg[0] == '\0') return NO_ERROR;
  if (a1->ChkImg != 0) DBDeleteChkImage(a1->Record_Number);  // removes nothing here
  int fd = open(pszChkImg, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return NO_ERROR;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!regular) return NO_ERROR;
  LONG r = DBInsertChkImg(pszChkImg, ULONG(st.st_size), a1->Record_Number);
  if (r != 0 && r != ERROR_FILE_NOT_FOUND && r != ERROR_ACCESS_DENIED &&
      r != ERROR_INVALID_PARAMETER)
    return APIRET(r);
  return NO_ERROR;
}

}  // namespace

static LONG DBUpdateAccountInfoBody(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ACC_INFO* a1 = Acc_Info1;
  const ACC_INFO* a2 = Acc_Info2;
  ULONG slot;
  APIRET rc = FindEntrySlot(a1->Record_Number, &slot);
  if (rc) return LONG(rc);  // 100: no such entry, nothing changes
  if ((rc = EditTexts(a1, a2)) != 0 || (rc = EditDate(a1, a2)) != 0 ||
      (rc = EditAmount(a1, a2)) != 0 || (rc = EditCategory(a1, a2)) != 0 ||
      (rc = EditTransfer(a1, a2)) != 0 || (rc = EditImage(a1, pszChkImg)) != 0) {
    return LONG(call.Fail(rc));
  }
  return 0;
}

extern "C" LONG DBUpdateAccountInfo(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg) {
  return Guarded([&] { return DBUpdateAccountInfoBody(Acc_Info1, Acc_Info2, pszChkImg); });
}
