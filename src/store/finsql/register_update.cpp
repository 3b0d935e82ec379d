// DBUpdateAccountInfo: an edit of a stored register entry carried into the entry and, for a
// transfer, into its linked entry in the other account (sections 20-39, 87-89).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "finsql_frame.h"
#include "store.h"

using namespace finsql;

namespace {

// Moves an entry to a new date: delete, then insert again under its own number. When the
// insert is refused (a date the database does not take) the entry goes back as it was.
LONG MoveEntry(ACC_INFO* e, const CHAR* pszNewDate) {
  ACC_INFO old = *e;
  LONG rc = DBDeleteAccountInfo(e);
  if (rc != 0) return rc;
  CopyText(e->Acc_Date, pszNewDate);
  CHAR szError[512];
  rc = DBInsertAccountInfo(e, FALSE, szError);
  if (rc != 0) {
    DBInsertAccountInfo(&old, FALSE, szError);
    CopyText(e->Acc_Date, old.Acc_Date);
  }
  return rc;
}

// The size of a regular file that opens for reading, or -1.
long long ImageFileSize(const CHAR* pszName) {
  int fd = open(pszName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  long long size = (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? st.st_size : -1;
  close(fd);
  return size;
}

// The entry's keys for the statements: its number, its linked entry's, and both accounts.
ACC_INFO Keys(const ACC_INFO* a1) {
  ACC_INFO local{};
  local.Record_Number = a1->Record_Number;
  local.CrossNum = a1->CrossNum;
  local.Account_Ref = a1->Account_Ref;
  local.CrossAcc = a1->CrossAcc;
  return local;
}

// Each step of ApplyEdit leaves rc as it was when it has nothing to change, sets it to the
// code of its last statement otherwise, and answers false at the first statement that fails
// (rc is then that statement's negative code).

// Texts, for the entry and its linked entry.
bool EditTexts(ACC_INFO* a1, const ACC_INFO* a2, LONG& rc) {
  struct TextField {
    CHAR* pszOld;
    const CHAR* pszNew;
    size_t size;
    USHORT usSection;
  };
  const TextField fields[] = {
      {a1->Payee, a2->Payee, sizeof a1->Payee, 20},
      {a1->Memo, a2->Memo, sizeof a1->Memo, 22},
      {a1->Chk_Num, a2->Chk_Num, sizeof a1->Chk_Num, 24},
      {a1->Cleared, a2->Cleared, sizeof a1->Cleared, 26},
  };
  for (const TextField& f : fields) {
    if (std::strncmp(f.pszOld, f.pszNew, f.size) == 0) continue;
    CopyText(f.pszOld, f.size, f.pszNew);
    ACC_INFO local = Keys(a1);
    sqla_setd_list text = {SQL_TYP_CSTR, static_cast<uint32_t>(f.size), f.pszOld, nullptr};
    if ((rc = Exec(SQLA_EXECUTE, f.usSection, 37, {text, Int(&local.Record_Number)}, {})) < 0)
      return false;
    if (local.CrossNum != 0) {
      rc = Exec(SQLA_EXECUTE, f.usSection + 1, 38, {text, Int(&local.CrossNum)}, {});
      if (rc < 0) return false;
    }
  }
  return true;
}

// Date: the entry and its linked entry move in register order.
bool EditDate(ACC_INFO* a1, const ACC_INFO* a2, LONG& rc) {
  if (std::strncmp(a1->Acc_Date, a2->Acc_Date, sizeof a1->Acc_Date) == 0) return true;
  if ((rc = MoveEntry(a1, a2->Acc_Date)) < 0) return false;
  if (rc == 0 && a1->CrossNum != 0) {
    ACC_INFO linked{};
    linked.Record_Number = a1->CrossNum;
    if ((rc = DBSelectAccount_Info(&linked)) < 0) return false;
    if (rc == 0 && (rc = MoveEntry(&linked, a1->Acc_Date)) < 0) return false;
  }
  return true;
}

// The amount of one side of the edit (sections usFirst.., statements usStmt..): the entry's
// own amount, its date and number in its register read into *place, then the balances of its
// account from that place on. Answers the first failing code, or the last statement's.
LONG MoveAmount(USHORT usFirst, USHORT usStmt, double* pdAmount, double* pdDiff,
                ULONG* pulEntry, USHORT* pusAccount, ACC_INFO* place) {
  LONG rc;
  if ((rc = Exec(SQLA_EXECUTE, usFirst, usStmt, {Dbl(pdAmount), Dbl(pdDiff), Int(pulEntry)},
                 {})) < 0 ||
      (rc = Exec(SQLA_EXECUTE, usFirst + 1, usStmt + 1, {Int(pulEntry)},
                 {Text(place->Acc_Date), Small(&place->Trans_Num)})) < 0 ||
      (rc = Exec(SQLA_EXECUTE, usFirst + 2, usStmt + 2,
                 {Dbl(pdDiff), Small(pusAccount), Text(place->Acc_Date),
                  Small(&place->Trans_Num)},
                 {})) < 0 ||
      (rc = Exec(SQLA_EXECUTE, usFirst + 3, usStmt + 3,
                 {Dbl(pdDiff), Small(pusAccount), Text(place->Acc_Date)}, {})) < 0) {
    return rc;
  }
  return Exec(SQLA_EXECUTE, usFirst + 4, usStmt + 4, {Dbl(pdDiff), Small(pusAccount)}, {});
}

// Amount: the statements move the balances themselves.
bool EditAmount(ACC_INFO* a1, const ACC_INFO* a2, bool* commit, LONG& rc) {
  if (a1->Amount == a2->Amount) return true;
  double dDiff = a2->Amount - a1->Amount;
  a1->Amount = a2->Amount;
  ACC_INFO local = Keys(a1);
  if ((rc = MoveAmount(28, 39, &a1->Amount, &dDiff, &local.Record_Number, &local.Account_Ref,
                       &local)) < 0)
    return false;
  if (local.CrossNum != 0) {
    double dLinked = -a1->Amount;
    if ((rc = MoveAmount(33, 44, &dLinked, &dDiff, &local.CrossNum, &local.CrossAcc,
                         &local)) < 0)
      return false;
  }
  *commit = true;
  rc = 0;  // the commit is the last statement of this change
  return true;
}

// Category.
bool EditCategory(ACC_INFO* a1, const ACC_INFO* a2, LONG& rc) {
  if (a1->Category == a2->Category) return true;
  a1->Category = a2->Category;
  ACC_INFO local = Keys(a1);
  LONG lCategory = static_cast<LONG>(a1->Category);
  if ((rc = Exec(SQLA_EXECUTE, 38, 49, {Int(&lCategory), Int(&local.Record_Number)}, {})) < 0)
    return false;
  if (local.CrossNum != 0) {
    rc = Exec(SQLA_EXECUTE, 39, 50, {Int(&lCategory), Int(&local.CrossNum)}, {});
    if (rc < 0) return false;
  }
  return true;
}

// A new mirror of the entry in the account named by its transfer target, or none when no
// such account exists; the entry is linked to what there is.
bool LinkTransfer(ACC_INFO* a1, bool* commit, LONG& rc) {
  ACCOUNT account{};
  CopyText(account.Account_Holder, a1->CrossHolder);
  CopyText(account.Account_Name, a1->CrossName);
  if ((rc = DBSelectAccount(&account)) < 0) return false;
  if (rc == 0) {
    ACC_INFO mirror = *a1;
    mirror.Account_Ref = account.Record_Number;
    mirror.CrossAcc = a1->Account_Ref;
    mirror.CrossNum = a1->Record_Number;
    mirror.CrossRec = 1;
    mirror.Amount = a1->Amount * -1.0;
    CHAR szError[512];
    if ((rc = DBInsertAccountInfo(&mirror, TRUE, szError)) < 0) return false;
    if (rc != 0) return true;
    a1->CrossAcc = account.Record_Number;
    a1->CrossNum = mirror.Record_Number;
  } else if (rc == 100) {
    a1->CrossAcc = 0;
    a1->CrossNum = 0;
  } else {
    return true;
  }
  if ((rc = DBUpdateAccountInfoCross(a1)) < 0) return false;
  if (rc == 0) *commit = true;
  return true;
}

// Transfer target: drop the old mirror, make a new one in the chosen account.
bool EditTransfer(ACC_INFO* a1, const ACC_INFO* a2, bool* commit, LONG& rc) {
  if (std::strncmp(a1->CrossHolder, a2->CrossHolder, sizeof a1->CrossHolder) == 0 &&
      std::strncmp(a1->CrossName, a2->CrossName, sizeof a1->CrossName) == 0)
    return true;
  CopyText(a1->CrossHolder, a2->CrossHolder);
  CopyText(a1->CrossName, a2->CrossName);
  rc = 0;
  if (a1->CrossNum != 0) {
    ACC_INFO linked{};
    linked.Record_Number = a1->CrossNum;
    if ((rc = DBDeleteAccountInfo(&linked)) < 0) return false;
    if (rc == 100) rc = 0;  // the mirror is gone already
  }
  return rc != 0 || LinkTransfer(a1, commit, rc);
}

// Image: replaces the entry's images when the named file can be read.
bool EditImage(ACC_INFO* a1, PSZ pszChkImg, LONG& rc) {
  if (pszChkImg == nullptr || pszChkImg[0] == '\0') return true;
  long long llSize = ImageFileSize(pszChkImg);
  if (llSize < 0) return true;
  if (a1->ChkImg > 0 && (rc = DBDeleteChkImage(a1->Record_Number)) < 0) return false;
  rc = DBInsertChkImg(pszChkImg, static_cast<ULONG>(llSize), a1->Record_Number);
  return true;
}

// Applies the edit step by step: texts, date, amount, category, transfer target, image. Stops
// at the first statement that fails (a negative code) and answers it; otherwise answers the
// code of the last statement as a sequence of statements does. *commit is set when the
// amount or the transfer target changed: those edits are committed with the call.
LONG ApplyEdit(ACC_INFO* a1, ACC_INFO* a2, PSZ pszChkImg, bool* commit) {
  LONG rc = 0;
  (void)(EditTexts(a1, a2, rc) && EditDate(a1, a2, rc) && EditAmount(a1, a2, commit, rc) &&
         EditCategory(a1, a2, rc) && EditTransfer(a1, a2, commit, rc) &&
         EditImage(a1, pszChkImg, rc));
  return rc;
}

}  // namespace

extern "C" {

// An edit is one unit inside the caller's unit of work: the savepoint taken first is rolled
// back when a statement fails, so the entry, its linked entry and Acc_Info1 stay as they were
// and the failure is answered.
LONG DBUpdateAccountInfo(ACC_INFO* a1, ACC_INFO* a2, PSZ pszChkImg) {
  const ACC_INFO before = *a1;
  LONG rc = Exec(SQLA_EXECUTE, 87, 118, {}, {});
  if (rc < 0) return rc;
  bool commit = false;
  rc = ApplyEdit(a1, a2, pszChkImg, &commit);
  if (rc < 0) {
    Exec(SQLA_EXECUTE, 89, 120, {}, {});
    Exec(SQLA_EXECUTE, 88, 119, {}, {});
    *a1 = before;
    return rc;
  }
  LONG end = Exec(SQLA_EXECUTE, 88, 119, {}, {});
  if (end == 0 && commit) {
    end = DBCommit();
    if (end == 0) rc = 0;
  }
  if (end != 0) {
    *a1 = before;
    return end;
  }
  return rc;
}

}  // extern "C"
