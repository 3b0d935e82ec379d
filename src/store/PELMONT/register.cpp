// Register entries of the PostgreSQL store: insert with running balances, delete, read,
// count, transfer links, and the register and transfer-accounts cursors.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "entryvalues.h"
#include "pgsession.h"
#include "register_ops.h"
#include "store.h"

namespace pelmont {

namespace {

// The columns of a register row: the thirteen of a fetch, the image count (of the first
// entry of the pair for a mirror, which shows that entry's image), then the three that only
// the store's own reads use (the ordinal is filled on every read). The image counts come
// from one pass over CHECKIMG, not one per row.
#define PELMONT_ENTRY_NUMBERS                                                                  \
  "a.RECORD_NUMBER, a.ACCOUNT_REF, a.CROSSREC, a.CROSSACC, a.CROSSNUM, a.ACC_DATE, a.AMOUNT, " \
  "a.BALANCE, "
#define PELMONT_ENTRY_HEAD \
  PELMONT_ENTRY_NUMBERS "rtrim(a.CLEARED), rtrim(a.CHK_NUM), rtrim(a.PAYEE), rtrim(a.MEMO), a.CATEGORY, "
#define PELMONT_ENTRY_TAIL ", a.TRANS_NUM, a.CROSSBALANCE, a.STMTBAL"
#define PELMONT_ENTRY_COLUMNS PELMONT_ENTRY_HEAD "COALESCE(c.n, 0)" PELMONT_ENTRY_TAIL
#define PELMONT_ENTRY_FROM                                                                     \
  " FROM ACC_INFO a LEFT JOIN (SELECT ACCOUNT_REF AS r, COUNT(*) AS n FROM CHECKIMG"           \
  " GROUP BY ACCOUNT_REF) c ON c.r = CASE WHEN a.CROSSREC <> 0 AND a.CROSSNUM <> 0"            \
  " THEN a.CROSSNUM ELSE a.RECORD_NUMBER END"

// The register cursor's statement: the columns a fetch fills, with 0 for the image count,
// which comes from RegisterImages. A join in the statement would let the server's plan
// (chosen by the statistics it holds of CHECKIMG, which a database without images never
// gathers) sort the whole register before the first row; alone, ACC_INFO is read in the
// order of IDXREGORDER and each row is sent as it is read. Its texts lose their padding in
// the cast to text (which cuts the trailing blanks of a fixed-width value, as rtrim does, in
// one step instead of two: this trimming is a good part of the server's work for a register).
const char kRegisterRows[] = "SELECT " PELMONT_ENTRY_NUMBERS
                             "a.CLEARED::text, a.CHK_NUM::text, a.PAYEE::text, a.MEMO::text, "
                             "a.CATEGORY, 0, a.TRANS_NUM"
                             " FROM ACC_INFO a WHERE a.ACCOUNT_REF = $1::integer"
                             " ORDER BY a.ACC_DATE, a.TRANS_NUM, a.RECORD_NUMBER";

// The image counts of the entries with images, read when the register cursor opens: few
// entries have images, and CHECKIMG is read in one pass, as the joined selects do.
std::unordered_map<ULONG, long long>& RegisterImages() {
  static std::unordered_map<ULONG, long long> images;
  return images;
}

bool ReadRegisterImages() {
  RegisterImages().clear();
  Result r = Exec("SELECT ACCOUNT_REF, COUNT(*) FROM CHECKIMG GROUP BY ACCOUNT_REF");
  if (!TuplesOk(r.get())) return false;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    RegisterImages()[static_cast<ULONG>(GetInt(r.get(), row, 0))] = GetInt(r.get(), row, 1);
  }
  return true;
}

// The images an entry shows: those of the entry it mirrors for a mirror, else its own.
USHORT ImagesShown(const ACC_INFO& e) {
  const auto& images = RegisterImages();
  if (images.empty()) return 0;
  const ULONG key = e.CrossRec != 0 && e.CrossNum != 0 ? e.CrossNum : e.Record_Number;
  const auto it = images.find(key);
  if (it == images.end()) return 0;
  return static_cast<USHORT>(it->second > 65535 ? 65535 : it->second);
}

void ReadRow(const PGresult* r, int row, ACC_INFO* e, bool all_columns) {
  e->Record_Number = static_cast<ULONG>(GetInt(r, row, 0));
  e->Account_Ref = static_cast<USHORT>(GetInt(r, row, 1));
  e->CrossRec = static_cast<USHORT>(GetInt(r, row, 2));
  e->CrossAcc = static_cast<USHORT>(GetInt(r, row, 3));
  e->CrossNum = static_cast<ULONG>(GetInt(r, row, 4));
  CopyText(e->Acc_Date, GetText(r, row, 5));
  e->Amount = GetAmount(r, row, 6);
  e->Balance = GetAmount(r, row, 7);
  CopyText(e->Cleared, GetText(r, row, 8));
  CopyText(e->Chk_Num, GetText(r, row, 9));
  CopyText(e->Payee, GetText(r, row, 10));
  CopyText(e->Memo, GetText(r, row, 11));
  e->Category = static_cast<ULONG>(GetInt(r, row, 12));
  long long images = GetInt(r, row, 13);
  e->ChkImg = static_cast<USHORT>(images > 65535 ? 65535 : images);
  e->Trans_Num = static_cast<USHORT>(GetInt(r, row, 14));
  if (all_columns) {
    e->CrossBalance = GetAmount(r, row, 15);
    e->StmtBal = GetAmount(r, row, 16);
  }
}

// Adds an entry behind those already on its date. Its balance is the balance of the entry
// before it plus its amount; when entries follow it, their balances are left stale and the
// account is marked (MarkStale) for the next BringBalancesUpToDate (the account's balance
// moves at once). $16 and $17 are the entry last inserted into the account with its exact
// balance (0 and 0: none). When the entry before the new one lies where the account's mark
// says balances may be stale (and is not that entry), the row is not inserted and the first
// column answers false. Neither is it when its number or its ordinal would pass what the
// column (INTEGER) or the record's field (the 16-bit Trans_Num) holds: columns 6 and 7 tell
// which. Column 5 tells that the mark's bounds left the columns' range. The ordinal comes
// from the entry before (the last on its date, when the date has entries): that lookup is one
// step down the index in register order, whatever plan the server picks, where a MAX over
// the entries of the date could read all of them.
const std::string kInsertEntry =
    "WITH num AS MATERIALIZED ("
    "  SELECT CASE WHEN $1::boolean THEN GREATEST("
    "    (SELECT COALESCE(MAX(RECORD_NUMBER), 0) FROM ACC_INFO),"
    "    (SELECT COALESCE(MAX(ACCOUNT_REF), 0) FROM CHECKIMG),"
    "    (SELECT COALESCE(MAX(ACCOUNT_REF), 0) FROM SPLITINFO WHERE MEMORIZED = 0),"
    "    (SELECT COALESCE(MAX(INFO_REC_NUM), 0) FROM ACC_ADDRESS),"
    "    (SELECT COALESCE(MAX(ACCINFO_NUM), 0) FROM ACC_TAXINFO))::bigint + 1"
    "  ELSE $2::bigint END AS n),"
    " prev AS MATERIALIZED (SELECT RECORD_NUMBER AS r, ACC_DATE AS d, BALANCE AS b,"
    "  TRANS_NUM AS t FROM ACC_INFO WHERE ACCOUNT_REF = $3::integer AND ACC_DATE <= $7::date"
    "  ORDER BY ACC_DATE DESC, TRANS_NUM DESC LIMIT 1),"
    " base AS MATERIALIZED (SELECT NOT EXISTS (SELECT 1 FROM prev WHERE prev.d >="
    "  (SELECT FROM_DATE FROM REGISTER_DIRTY WHERE ACCOUNT_REF = $3::integer)"
    "  AND prev.r <> $16::integer) AS exact,"
    "  COALESCE((SELECT CASE WHEN prev.r = $16::integer THEN $17::numeric ELSE prev.b END"
    "  FROM prev), 0) AS b),"
    " ord AS MATERIALIZED (SELECT COALESCE((SELECT prev.t FROM prev WHERE prev.d = $7::date),"
    "  0)::bigint + 1 AS t),"
    " late AS MATERIALIZED (SELECT COALESCE((SELECT MAX(ACC_DATE) FROM ACC_INFO"
    "  WHERE ACCOUNT_REF = $3::integer) > $7::date, false) AS l),"
    " ins AS (INSERT INTO ACC_INFO(RECORD_NUMBER, ACCOUNT_REF, CROSSREC, CROSSACC, CROSSNUM,"
    "  ACC_DATE, TRANS_NUM, AMOUNT, BALANCE, CROSSBALANCE, CLEARED, CHK_NUM, PAYEE, MEMO,"
    "  CATEGORY, STMTBAL)"
    "  SELECT num.n, $3::integer, $4::integer, $5::integer, $6::integer, $7::date, ord.t,"
    "  $8::numeric, base.b + $8::numeric, $9::numeric,"
    "  $10, $11, $12, $13, $14::integer, $15::numeric FROM num, ord, base"
    "  WHERE base.exact AND num.n > 0 AND num.n <= 2147483647 AND ord.t <= 65535"
    "  AND NOT EXISTS (SELECT 1 FROM ACC_INFO x WHERE x.RECORD_NUMBER = num.n)"
    "  RETURNING RECORD_NUMBER, TRANS_NUM, BALANCE),"
    " acc AS (UPDATE ACCOUNTS SET ACCOUNT_BALANCE = COALESCE(ACCOUNT_BALANCE, 0) + $8::numeric"
    "  WHERE RECORD_NUMBER = $3::integer AND EXISTS (SELECT 1 FROM ins)),"
    + MarkStale("$3::integer", "$7::date", "$8::numeric", "i.BALANCE", "ins i",
                "(SELECT l FROM late)") +
    " SELECT base.exact, i.RECORD_NUMBER, i.TRANS_NUM, i.BALANCE, " + kMarkOutOfRange + ","
    "  num.n <= 2147483647, ord.t <= 65535"
    " FROM base CROSS JOIN num CROSS JOIN ord LEFT JOIN ins i ON true";

// Deletes an entry and takes its amount off the account's balance; the balances after it are
// left stale and marked. Answers the deleted row, its date as ISO text and whether the mark's
// bounds left the columns' range.
const std::string kDeleteEntry =
    "WITH del AS (DELETE FROM ACC_INFO WHERE RECORD_NUMBER = $1::integer"
    "  RETURNING ACCOUNT_REF, ACC_DATE, TRANS_NUM, AMOUNT),"
    " acc AS (UPDATE ACCOUNTS SET ACCOUNT_BALANCE = ACCOUNT_BALANCE - d.AMOUNT FROM del d"
    "  WHERE RECORD_NUMBER = d.ACCOUNT_REF),"
    " dl AS (SELECT d.*, EXISTS (SELECT 1 FROM ACC_INFO a WHERE a.ACCOUNT_REF = d.ACCOUNT_REF"
    "  AND (a.ACC_DATE > d.ACC_DATE OR (a.ACC_DATE = d.ACC_DATE AND a.TRANS_NUM > d.TRANS_NUM)))"
    "  AS l FROM del d),"
    + MarkStale("d.ACCOUNT_REF", "d.ACC_DATE", "-d.AMOUNT", "NULL::numeric", "dl d", "d.l") +
    " SELECT d.ACCOUNT_REF, d.ACC_DATE, d.TRANS_NUM, d.AMOUNT, to_char(d.ACC_DATE, 'YYYY-MM-DD'),"
    "  " + kMarkOutOfRange + " FROM del d";

// The accounts whose balances are marked stale.
const char kMarkedAccounts[] = "SELECT ACCOUNT_REF FROM REGISTER_DIRTY ORDER BY ACCOUNT_REF";

// Recomputes the running balances of a marked account from its mark's date on, in one pass,
// and clears the mark: the balance of the last entry before that date plus the running sum
// of the amounts, in register order. Only rows whose balance changes are written.
const char kSettleAccount[] =
    "WITH mark AS (DELETE FROM REGISTER_DIRTY WHERE ACCOUNT_REF = $1::integer"
    "  RETURNING FROM_DATE AS f),"
    " base AS (SELECT BALANCE AS b FROM ACC_INFO WHERE ACCOUNT_REF = $1::integer"
    "  AND ACC_DATE < (SELECT f FROM mark) ORDER BY ACC_DATE DESC, TRANS_NUM DESC LIMIT 1),"
    " run AS (SELECT RECORD_NUMBER AS r, COALESCE((SELECT b FROM base), 0) + SUM(AMOUNT) OVER"
    "  (ORDER BY ACC_DATE, TRANS_NUM, RECORD_NUMBER ROWS UNBOUNDED PRECEDING) AS b"
    "  FROM ACC_INFO WHERE ACCOUNT_REF = $1::integer AND ACC_DATE >= (SELECT f FROM mark))"
    " UPDATE ACC_INFO a SET BALANCE = run.b FROM run WHERE a.RECORD_NUMBER = run.r"
    "  AND a.ACCOUNT_REF = $1::integer AND a.BALANCE IS DISTINCT FROM run.b";

bool IsTrue(const PGresult* r, int row, int col) { return GetText(r, row, col)[0] == 't'; }

// The most the INTEGER columns of entry, category and account numbers hold.
constexpr unsigned long long kMaxColumnNumber = 2147483647;

// MM/DD/YYYY of an ISO date text (the text itself when it is no ISO date).
std::string ShownDate(const std::string& iso) {
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return iso;
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

// Why an entry cannot be stored before it is sent: a number of it that no column holds.
std::string NumbersRefusal(const ACC_INFO& e, bool number) {
  if (!number && e.Record_Number > kMaxColumnNumber) {
    return "The entry number " + std::to_string(e.Record_Number) +
           " is beyond 2,147,483,647, the most the database can number.";
  }
  if (e.CrossNum > kMaxColumnNumber || e.Category > kMaxColumnNumber) {
    return "The entry names a number beyond 2,147,483,647, the most the database keeps; it was "
           "not stored.";
  }
  return "";
}

// Why the server refused an entry, in words. Amounts and balances are DECIMAL(9,2): a value
// past 9,999,999.99 either way is out of the column's range (SQLSTATE 22003), which the
// server calls a "numeric field overflow".
std::string InsertRefusal(const PGresult* r, const ACC_INFO& e) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state == nullptr || std::strcmp(state, "22003") != 0) return ErrorText(r);
  char text[300];
  if (!(std::fabs(e.Amount) <= MAX_ENTRY_AMOUNT))
    std::snprintf(text, sizeof text,
                  "The amount %.2f is beyond 9,999,999.99, the most this store keeps either way.",
                  e.Amount);
  else
    std::snprintf(text, sizeof text,
                  "The entry of %.2f would carry the balance of account %u past 9,999,999.99, "
                  "the most this store keeps either way; it was not stored.",
                  e.Amount, unsigned(e.Account_Ref));
  return text;
}

}  // namespace

std::string MarkStale(const char* account, const char* date, const char* shift, const char* own,
                      const char* source, const char* late) {
  const std::string acc(account), lt(late), sh(shift), ow(own);
  return " mark_new AS (INSERT INTO REGISTER_DIRTY(ACCOUNT_REF, FROM_DATE, LOW, HIGH)"
         "  SELECT " + acc + ", " + date + ", LEAST(s.lo + LEAST(" + sh + ", 0), " + ow + "),"
         "  GREATEST(s.hi + GREATEST(" + sh + ", 0), " + ow + ")"
         "  FROM " + source + " CROSS JOIN LATERAL (SELECT COALESCE(MIN(BALANCE), 0) AS lo,"
         "  COALESCE(MAX(BALANCE), 0) AS hi FROM ACC_INFO WHERE ACCOUNT_REF = " + acc +
         "  AND " + lt + ") s"
         "  WHERE " + lt + " AND NOT EXISTS (SELECT 1 FROM REGISTER_DIRTY WHERE ACCOUNT_REF = " +
         acc + ") RETURNING LOW, HIGH),"
         " mark_old AS (UPDATE REGISTER_DIRTY SET"
         "  FROM_DATE = CASE WHEN " + lt + " THEN LEAST(FROM_DATE, " + date + ") ELSE FROM_DATE END,"
         "  LOW = LEAST(LOW + LEAST(" + sh + ", 0), " + ow + "),"
         "  HIGH = GREATEST(HIGH + GREATEST(" + sh + ", 0), " + ow + ")"
         "  FROM " + source + " WHERE REGISTER_DIRTY.ACCOUNT_REF = " + acc +
         " RETURNING LOW, HIGH)";
}

Result SettleAccount(USHORT account) {
  Params p;
  p.Int(account);
  return ExecPrepared("pelmont_settle_account", kSettleAccount, p);
}

void ForgetLastEntry(USHORT account) {
  auto it = Pending().find(account);
  if (it != Pending().end()) it->second.last_entry = 0;
}

namespace {

// The entry's values for kInsertEntry; false with *error set for an amount that is no number.
bool InsertValues(const ACC_INFO& e, bool number, Params* p, std::string* error) {
  p->Str(number ? "true" : "false").Int(e.Record_Number).Int(e.Account_Ref).Int(e.CrossRec);
  p->Int(e.CrossAcc).Int(e.CrossNum).Date(e.Acc_Date);
  if (!p->Amount(e.Amount) || !p->Amount(e.CrossBalance)) {
    *error = "The amount is not a number.";
    return false;
  }
  p->Text(e.Cleared).Text(e.Chk_Num).Text(e.Payee).Text(e.Memo).Int(e.Category);
  if (!p->Amount(e.StmtBal)) {
    *error = "The statement balance is not a number.";
    return false;
  }
  auto last = Pending().find(e.Account_Ref);
  if (last != Pending().end() && last->second.last_entry != 0) {
    p->Int(last->second.last_entry);
    p->Amount(last->second.last_balance);
  } else {
    p->Int(0).Str("0");
  }
  return true;
}

// Why an insert that the server answered was not stored ("" when it was).
std::string InsertOutcome(const PGresult* r, const ACC_INFO& e, const std::string& iso_date) {
  if (!IsTrue(r, 0, 5)) return "The database holds the most entries it can number (2,147,483,647).";
  if (!IsTrue(r, 0, 6)) {
    return "The account holds the most entries it can number on " + ShownDate(iso_date) +
           " (65,535).";
  }
  if (PQgetisnull(r, 0, 1)) {
    return "The entry number " + std::to_string(e.Record_Number) + " is already in use.";
  }
  return "";
}

}  // namespace

bool InsertEntry(ACC_INFO* e, bool number, std::string* error) {
  if (e->Acc_Date[0] == '\0') {
    *error = "The entry has no date.";
    return false;
  }
  *error = NumbersRefusal(*e, number);
  if (!error->empty()) return false;
  const std::string iso_date = ToIsoDate(std::string_view(e->Acc_Date, strnlen(e->Acc_Date, sizeof e->Acc_Date)));
  for (int attempt = 0; attempt < 2; ++attempt) {
    Params p;
    if (!InsertValues(*e, number, &p, error)) return false;
    Result r = ExecPrepared("pelmont_insert_entry", kInsertEntry.c_str(), p);
    if (!OneRow(r.get())) {
      *error = InsertRefusal(r.get(), *e);
      return false;
    }
    if (!IsTrue(r.get(), 0, 0)) {
      // The entry before the new one lies where balances are stale: bring them up to date
      // and place the entry again.
      if (attempt == 0 && BringBalancesUpToDate()) continue;
      *error = ErrorText(nullptr);
      return false;
    }
    *error = InsertOutcome(r.get(), *e, iso_date);
    if (!error->empty()) return false;
    if (number) e->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 1));
    e->Trans_Num = static_cast<USHORT>(GetInt(r.get(), 0, 2));
    e->Balance = GetAmount(r.get(), 0, 3);
    if (IsTrue(r.get(), 0, 4)) {
      // A later balance may no longer fit its column: settled now, so that one that does not
      // refuses this entry rather than a later read.
      Result settled = SettleAccount(e->Account_Ref);
      if (!CommandOk(settled.get())) {
        *error = InsertRefusal(settled.get(), *e);
        return false;
      }
    }
    PendingBalances& last = Pending()[e->Account_Ref];
    last.last_entry = e->Record_Number;
    last.last_balance = e->Balance;
    return true;
  }
  return false;
}

LONG DeleteEntry(ULONG number, ACC_INFO* deleted, bool* failed) {
  Params p;
  p.Int(number);
  Result r = ExecPrepared("pelmont_delete_entry", kDeleteEntry.c_str(), p);
  if (failed) *failed = !TuplesOk(r.get());
  if (!HasRow(r.get())) return DB_NOT_FOUND;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const USHORT account = static_cast<USHORT>(GetInt(r.get(), row, 0));
    ForgetLastEntry(account);
    // A later balance that may no longer fit its column fails the delete now.
    if (IsTrue(r.get(), row, 5) && !CommandOk(SettleAccount(account).get())) {
      if (failed) *failed = true;
      return DB_NOT_FOUND;
    }
  }
  if (deleted) {
    deleted->Account_Ref = static_cast<USHORT>(GetInt(r.get(), 0, 0));
    CopyText(deleted->Acc_Date, GetText(r.get(), 0, 1));
    deleted->Trans_Num = static_cast<USHORT>(GetInt(r.get(), 0, 2));
    deleted->Amount = GetAmount(r.get(), 0, 3);
  }
  return 0;
}

bool BringBalancesUpToDate() {
  // Read first, outside any block: a read that finds nothing marked opens no transaction.
  Result marked = Exec(kMarkedAccounts);
  if (!TuplesOk(marked.get())) return false;
  const int count = PQntuples(marked.get());
  if (count == 0) return true;
  return InUnitOrOwnBlock([&] {
    for (int row = 0; row < count; ++row) {
      const USHORT account = static_cast<USHORT>(GetInt(marked.get(), row, 0));
      if (!CommandOk(SettleAccount(account).get())) return false;
    }
    return true;
  });
}

LONG ReadEntry(ULONG number, ACC_INFO* e, bool all_columns) {
  Params p;
  p.Int(number);
  Result r = Exec("SELECT " PELMONT_ENTRY_COLUMNS PELMONT_ENTRY_FROM
                  " WHERE a.RECORD_NUMBER = $1::integer LIMIT 1",
                  p);
  if (!HasRow(r.get())) return DB_NOT_FOUND;
  ReadRow(r.get(), 0, e, all_columns);
  return 0;
}

bool SetCross(const ACC_INFO& e) {
  Params p;
  p.Int(e.CrossAcc).Int(e.CrossNum).Int(e.Record_Number);
  Result r = Exec(
      "UPDATE ACC_INFO SET CROSSACC = $1::integer, CROSSNUM = $2::integer "
      "WHERE RECORD_NUMBER = $3::integer",
      p);
  return RowsTouched(r.get());
}

}  // namespace pelmont

using namespace pelmont;

extern "C" {

// pszError is at least 512 bytes; it is set empty first and holds the reason on failure.
LONG DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError) {
  const std::size_t kErrorSize = 512;
  if (pszError) pszError[0] = '\0';
  return Guarded(
      [&]() -> LONG {
        std::string error;
        {
          Call call;
          if (call.Started() && InsertEntry(Acc_Info, bUpdate == 1, &error) && call.Keep()) {
            return 0;
          }
          if (error.empty()) error = ErrorText(nullptr);
        }
        // A lost server takes the whole unit with it: say so rather than the bare client
        // message.
        const std::string lost = LostConnectionText();
        CopyText(pszError, kErrorSize, lost.empty() ? error : lost);
        return DB_NOT_FOUND;
      },
      pszError, pszError ? kErrorSize : 0);
}

LONG DBUpdateAccountInfoCross(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    return SetCross(*Acc_Info) ? 0 : DB_NOT_FOUND;
  });
}

LONG DBSelectAccount_InfoCount(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Acc_Info->Account_Ref);
    Result r = Exec("SELECT COUNT(*) FROM ACC_INFO WHERE ACCOUNT_REF = $1::integer", p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    Acc_Info->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// Reads one entry, its running balance brought up to date first.
LONG DBSelectAccount_Info(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Call call;
    if (!call.Started() || !BringBalancesUpToDate()) return DB_NOT_FOUND;
    const LONG rc = ReadEntry(Acc_Info->Record_Number, Acc_Info, false);
    call.Keep();
    return rc;
  });
}

LONG DBDeleteAccountInfo(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Call call;
    if (!call.Started()) return DB_NOT_FOUND;
    ACC_INFO deleted = *Acc_Info;
    if (DeleteEntry(Acc_Info->Record_Number, &deleted) != 0 || !call.Keep()) return DB_NOT_FOUND;
    *Acc_Info = deleted;
    return 0;
  });
}

// Cursor: the register of an account by date, then ordinal. CrossHolder, CrossName,
// CrossBalance and StmtBal of the caller's record are not touched by a fetch. The rows are
// taken as the server sends them (in the order of an index, without a sort), so the first
// ones are used while the server still reads the rest; a store call made between fetches
// first takes the rest into memory.
LONG DBOpenAccount_InfoCursor(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    CloseCursor(RegisterCursor());
    {
      Call call;
      if (!call.Started() || !BringBalancesUpToDate()) return DB_NOT_FOUND;
      call.Keep();
    }
    if (!ReadRegisterImages()) return DB_NOT_FOUND;
    Params p;
    p.Int(Acc_Info->Account_Ref);
    return OpenStreamingCursor(RegisterCursor(), kRegisterRows, p);
  });
}

LONG DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Cursor& c = RegisterCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    if (PQnfields(c.rows.get()) < 14) return DB_NOT_FOUND;  // rows of the transfer cursor
    ReadRow(c.rows.get(), row, Acc_Info, false);
    Acc_Info->ChkImg = ImagesShown(*Acc_Info);
    return 0;
  });
}

LONG DBCloseAccount_InfoCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(RegisterCursor());
    RegisterImages().clear();
    return 0;
  });
}

// Cursor: the accounts that the given account (CrossAcc) has transfer entries with; each
// fetch puts one account number into CrossRec.
LONG DBOpenCrossAccCursor(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Acc_Info->CrossAcc);
    return OpenCursor(RegisterCursor(),
                      "SELECT DISTINCT CROSSACC FROM ACC_INFO WHERE ACCOUNT_REF = $1::integer"
                      " AND CROSSACC <> 0 ORDER BY CROSSACC",
                      p);
  });
}

LONG DBFetchCrossAccCursor(ACC_INFO* Acc_Info) {
  return Guarded([&]() -> LONG {
    Cursor& c = RegisterCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    if (PQnfields(c.rows.get()) != 1) return DB_NOT_FOUND;  // rows of the register cursor
    Acc_Info->CrossRec = static_cast<USHORT>(GetInt(c.rows.get(), row, 0));
    return 0;
  });
}

LONG DBCloseCrossAccCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(RegisterCursor());
    return 0;
  });
}

}  // extern "C"
