// DBUpdateAccountInfo of the PostgreSQL store: applies an edit of a stored entry to the entry
// and to the other entry of its transfer pair, as one unit.
#include "pgsession.h"
#include "register_ops.h"
#include "store.h"

namespace pelmont {

namespace {

template <std::size_t N>
bool Differs(const CHAR (&a)[N], const CHAR (&b)[N]) {
  return std::strncmp(a, b, N) != 0;
}

// Sets one text column of the entry and of its linked entry (link 0: none). `column` is one
// of the store's own fixed column names.
template <std::size_t N>
bool SetText(const char* column, const CHAR (&value)[N], ULONG entry, ULONG link) {
  std::string sql = std::string("UPDATE ACC_INFO SET ") + column +
                    " = $1 WHERE RECORD_NUMBER = $2::integer OR "
                    "($3::integer <> 0 AND RECORD_NUMBER = $3::integer)";
  Params p;
  p.Text(value).Int(entry).Int(link);
  return CommandOk(Exec(sql.c_str(), p).get());
}

// Moves the stored entry `number` to the date `date`: deleted and inserted again under its
// own number behind the entries already on that date, its amount carried into the balances.
// The moved row is left in *moved.
bool MoveEntry(ULONG number, const CHAR (&date)[11], ACC_INFO* moved) {
  ACC_INFO e{};
  if (ReadEntry(number, &e, true) != 0) return false;
  if (DeleteEntry(number, nullptr) != 0) return false;
  CopyText(e.Acc_Date, date);
  std::string error;
  if (!InsertEntry(&e, false, &error)) return false;
  *moved = e;
  return true;
}

// Sets the amount of entry `number` and moves its balance and the account's balance by the
// difference to the stored amount; the balances after it are marked stale.
const std::string kSetAmount =
    "WITH e AS (SELECT ACCOUNT_REF, ACC_DATE, TRANS_NUM, $2::numeric - AMOUNT AS d,"
    "  BALANCE + $2::numeric - AMOUNT AS b,"
    "  EXISTS (SELECT 1 FROM ACC_INFO a WHERE a.ACCOUNT_REF = x.ACCOUNT_REF"
    "  AND (a.ACC_DATE > x.ACC_DATE OR (a.ACC_DATE = x.ACC_DATE AND a.TRANS_NUM > x.TRANS_NUM)))"
    "  AS l FROM ACC_INFO x WHERE RECORD_NUMBER = $1::integer LIMIT 1),"
    " upd AS (UPDATE ACC_INFO a SET AMOUNT = $2::numeric, BALANCE = a.BALANCE + e.d FROM e"
    "  WHERE a.RECORD_NUMBER = $1::integer),"
    " acc AS (UPDATE ACCOUNTS SET ACCOUNT_BALANCE = ACCOUNT_BALANCE + e.d FROM e"
    "  WHERE RECORD_NUMBER = e.ACCOUNT_REF),"
    + MarkStale("e.ACCOUNT_REF", "e.ACC_DATE", "e.d", "e.b", "e", "e.l") +
    " SELECT e.ACCOUNT_REF, " + kMarkOutOfRange + " FROM e";

bool SetAmount(ULONG number, double amount) {
  Params p;
  p.Int(number);
  if (!p.Amount(amount)) return false;
  Result r = ExecPrepared("pelmont_set_amount", kSetAmount.c_str(), p);
  if (!TuplesOk(r.get())) return false;
  if (PQntuples(r.get()) > 0) {
    const USHORT account = static_cast<USHORT>(GetInt(r.get(), 0, 0));
    ForgetLastEntry(account);
    // A later balance that may no longer fit its column fails the edit now.
    if (GetText(r.get(), 0, 1)[0] == 't' && !CommandOk(SettleAccount(account).get())) return false;
  }
  return true;
}

bool SetCategory(ULONG category, ULONG entry, ULONG link) {
  Params p;
  p.Int(category).Int(entry).Int(link);
  return CommandOk(Exec("UPDATE ACC_INFO SET CATEGORY = $1::integer WHERE RECORD_NUMBER = "
                        "$2::integer OR ($3::integer <> 0 AND RECORD_NUMBER = $3::integer)",
                        p)
                       .get());
}

// The steps of an edit, in order; false as soon as one statement fails.
bool ApplyEdit(ACC_INFO* a1, const ACC_INFO* a2, const char* image) {
  const ULONG entry = a1->Record_Number;
  const ULONG link = a1->CrossNum;

  if (Differs(a1->Payee, a2->Payee)) {
    CopyText(a1->Payee, a2->Payee);
    if (!SetText("PAYEE", a1->Payee, entry, link)) return false;
  }
  if (Differs(a1->Memo, a2->Memo)) {
    CopyText(a1->Memo, a2->Memo);
    if (!SetText("MEMO", a1->Memo, entry, link)) return false;
  }
  if (Differs(a1->Chk_Num, a2->Chk_Num)) {
    CopyText(a1->Chk_Num, a2->Chk_Num);
    if (!SetText("CHK_NUM", a1->Chk_Num, entry, link)) return false;
  }
  if (Differs(a1->Cleared, a2->Cleared)) {
    CopyText(a1->Cleared, a2->Cleared);
    if (!SetText("CLEARED", a1->Cleared, entry, link)) return false;
  }

  // The same day written another way (the store's MM/DD/YYYY against the form's MM-DD-YYYY)
  // is no change: the entry keeps its place among the entries of its date.
  std::string old_date(a1->Acc_Date, strnlen(a1->Acc_Date, sizeof a1->Acc_Date));
  std::string new_date(a2->Acc_Date, strnlen(a2->Acc_Date, sizeof a2->Acc_Date));
  if (ToIsoDate(old_date) != ToIsoDate(new_date)) {
    ACC_INFO moved{};
    if (!MoveEntry(entry, a2->Acc_Date, &moved)) return false;
    CopyText(a1->Acc_Date, a2->Acc_Date);
    a1->Trans_Num = moved.Trans_Num;
    a1->Balance = moved.Balance;
    if (link != 0 && !MoveEntry(link, a2->Acc_Date, &moved)) return false;
  }

  if (a1->Amount != a2->Amount) {
    if (!SetAmount(entry, a2->Amount)) return false;
    if (link != 0 && !SetAmount(link, -a2->Amount)) return false;
    a1->Balance += a2->Amount - a1->Amount;
    a1->Amount = a2->Amount;
  }

  if (a1->Category != a2->Category) {
    a1->Category = a2->Category;
    if (!SetCategory(a1->Category, entry, link)) return false;
  }

  if (Differs(a1->CrossHolder, a2->CrossHolder) || Differs(a1->CrossName, a2->CrossName)) {
    if (link != 0 && DeleteEntry(link, nullptr) != 0) return false;
    ACCOUNT target{};
    CopyText(target.Account_Holder, a2->CrossHolder);
    CopyText(target.Account_Name, a2->CrossName);
    if (DBSelectAccount(&target) != 0) {
      a1->CrossAcc = 0;
      a1->CrossNum = 0;
      if (!SetCross(*a1)) return false;
    } else {
      ACC_INFO mirror = *a1;
      mirror.CrossAcc = a1->Account_Ref;
      mirror.CrossNum = a1->Record_Number;
      mirror.Account_Ref = target.Record_Number;
      mirror.Amount = -a1->Amount;
      mirror.CrossRec = 1;
      std::string error;
      if (!InsertEntry(&mirror, true, &error)) return false;
      a1->CrossAcc = target.Record_Number;
      a1->CrossNum = mirror.Record_Number;
      if (!SetCross(*a1)) return false;
    }
  }

  // A new image replaces the entry's images; a file that cannot be read is skipped and the
  // images already stored stay.
  if (image && *image && ImageFileUsable(image)) {
    if (DeleteImages(entry) < 0) return false;
    if (!ImportImage(image, entry)) return false;
    a1->ChkImg = 1;
  }
  return true;
}

}  // namespace

}  // namespace pelmont

using namespace pelmont;

extern "C" {

// Applies every difference between the entry as loaded (Acc_Info1) and the edited values
// (Acc_Info2) to the entry and its linked entry, and copies the changes into Acc_Info1.
// All or nothing: on any failure the database and Acc_Info1 stay as they were and the
// result is 100.
LONG DBUpdateAccountInfo(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg) {
  return Guarded([&]() -> LONG {
    const ACC_INFO before = *Acc_Info1;
    Call unit;
    if (!unit.Started()) return DB_NOT_FOUND;
    if (!ApplyEdit(Acc_Info1, Acc_Info2, pszChkImg) || !unit.Keep()) {
      *Acc_Info1 = before;
      return DB_NOT_FOUND;
    }
    return 0;
  });
}

}  // extern "C"
