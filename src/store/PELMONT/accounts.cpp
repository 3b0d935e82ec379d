// Accounts, account types and their cursors in the PostgreSQL store.
#include "pgsession.h"
#include "store.h"

using namespace pelmont;

namespace {

// Fills the columns RECORD_NUMBER (when with_number), ACCOUNT_HOLDER and ACCOUNT_NAME (when
// with_names), ACCOUNT_NUMBER, ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, ACTIVE_FROM,
// ACTIVE_TO, EXPIRED of one row, in that order from column 0.
void ReadAccount(const PGresult* r, int row, ACCOUNT* a, bool with_number, bool with_names) {
  int c = 0;
  if (with_number) a->Record_Number = static_cast<USHORT>(GetInt(r, row, c++));
  if (with_names) {
    CopyText(a->Account_Holder, GetText(r, row, c++));
    CopyText(a->Account_Name, GetText(r, row, c++));
  }
  CopyText(a->Account_Number, GetText(r, row, c++));
  a->Account_Balance = GetAmount(r, row, c++);
  a->Account_Limit = GetAmount(r, row, c++);
  a->Account_Type = static_cast<USHORT>(GetInt(r, row, c++));
  CopyText(a->Active_From, GetText(r, row, c++));
  CopyText(a->Active_To, GetText(r, row, c++));
  CopyText(a->Expired, GetText(r, row, c++));
}

// A lookup of one account: 0 with the first row read, 100 when none or on failure.
LONG SelectOne(const char* sql, const Params& p, ACCOUNT* a, bool with_number, bool with_names) {
  Result r = Exec(sql, p);
  if (!HasRow(r.get())) return DB_NOT_FOUND;
  ReadAccount(r.get(), 0, a, with_number, with_names);
  return 0;
}

}  // namespace

extern "C" {

LONG DBNumAccounts(ULONG* ulCount) {
  return Guarded([&]() -> LONG {
    Result r = Exec("SELECT COUNT(*) FROM ACCOUNTS");
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    *ulCount = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// The new account takes the highest number in use plus 1. Account numbers are 16-bit in the
// records (Record_Number, and Account_Ref of every entry), so past 65,535 an account would
// share its entries with another: it is refused in words (LastRefusal). The number is not
// written back: callers read it with DBSelectAccountRecNum.
LONG DBInsertAccount(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    SetLastRefusal("");
    Params p;
    p.Text(Account->Account_Holder).Text(Account->Account_Name).Text(Account->Account_Number);
    if (!p.Amount(Account->Account_Balance) || !p.Amount(Account->Account_Limit)) {
      SetLastRefusal("The balance or the limit of the account is not a number.");
      return DB_NOT_FOUND;
    }
    p.Int(Account->Account_Type).Text(Account->Comments).Date(Account->Active_From);
    p.Date(Account->Active_To).Text(Account->Expired);
    Result r = Exec(
        "INSERT INTO ACCOUNTS(BOOK_NUMBER, RECORD_NUMBER, ACCOUNT_HOLDER, ACCOUNT_NAME, "
        "ACCOUNT_NUMBER, ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, COMMENTS, ACTIVE_FROM, "
        "ACTIVE_TO, EXPIRED) "
        "SELECT 0, COALESCE(MAX(RECORD_NUMBER), 0) + 1, $1, $2, $3, $4::numeric, $5::numeric, "
        "$6::integer, $7, $8::date, $9::date, $10 FROM ACCOUNTS "
        "HAVING COALESCE(MAX(RECORD_NUMBER), 0) < 65535",
        p);
    if (RowsTouched(r.get())) return 0;
    SetLastRefusal(CommandOk(r.get())
                       ? "The database holds the most accounts it can number (65,535)."
                       : ErrorText(r.get()));
    return DB_NOT_FOUND;
  });
}

LONG DBSelectAccount(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Key(Account->Account_Holder).Key(Account->Account_Name);
    return SelectOne(
        "SELECT RECORD_NUMBER, rtrim(ACCOUNT_NUMBER), ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, "
        "ACTIVE_FROM, ACTIVE_TO, rtrim(EXPIRED) FROM ACCOUNTS "
        "WHERE ACCOUNT_HOLDER = $1 AND ACCOUNT_NAME = $2 ORDER BY RECORD_NUMBER LIMIT 1",
        p, Account, true, false);
  });
}

LONG DBSelectAccountNumber(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Text(Account->Account_Number);
    Result r = Exec(
        "SELECT RECORD_NUMBER, rtrim(ACCOUNT_HOLDER), rtrim(ACCOUNT_NAME), rtrim(ACCOUNT_NUMBER), "
        "ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, ACTIVE_FROM, ACTIVE_TO, rtrim(EXPIRED) "
        "FROM ACCOUNTS "
        "WHERE ACCOUNT_NUMBER = $1 ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    // The account number itself is the key and stays as the caller gave it.
    CHAR number[sizeof Account->Account_Number];
    std::memcpy(number, Account->Account_Number, sizeof number);
    ReadAccount(r.get(), 0, Account, true, true);
    std::memcpy(Account->Account_Number, number, sizeof number);
    return 0;
  });
}

LONG DBSelectAccountHolder(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Key(Account->Account_Holder);
    return SelectOne(
        "SELECT RECORD_NUMBER, rtrim(ACCOUNT_NUMBER), ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, "
        "ACTIVE_FROM, ACTIVE_TO, rtrim(EXPIRED) FROM ACCOUNTS "
        "WHERE ACCOUNT_HOLDER = $1 ORDER BY RECORD_NUMBER LIMIT 1",
        p, Account, true, false);
  });
}

// Rewrites holder, name, number, type and comments; balance, limit, dates and the expired
// mark stay. 100 when no account has the number.
LONG DBUpdateAccount(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Text(Account->Account_Holder).Text(Account->Account_Name).Text(Account->Account_Number);
    p.Int(Account->Account_Type).Text(Account->Comments).Int(Account->Record_Number);
    Result r = Exec(
        "UPDATE ACCOUNTS SET ACCOUNT_HOLDER = $1, ACCOUNT_NAME = $2, ACCOUNT_NUMBER = $3, "
        "ACCOUNT_TYPE = $4::integer, COMMENTS = $5 WHERE RECORD_NUMBER = $6::integer",
        p);
    return CommandOk(r.get()) && RowsTouched(r.get()) ? 0 : DB_NOT_FOUND;
  });
}

LONG DBSelectAccountFromNumber(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Account->Record_Number);
    return SelectOne(
        "SELECT rtrim(ACCOUNT_HOLDER), rtrim(ACCOUNT_NAME), rtrim(ACCOUNT_NUMBER), ACCOUNT_BALANCE, "
        "ACCOUNT_LIMIT, ACCOUNT_TYPE, ACTIVE_FROM, ACTIVE_TO, rtrim(EXPIRED) FROM ACCOUNTS "
        "WHERE RECORD_NUMBER = $1::integer LIMIT 1",
        p, Account, false, true);
  });
}

// Only an account that is not expired is found.
LONG DBSelectAccountRecNum(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Key(Account->Account_Holder).Key(Account->Account_Name);
    Result r = Exec(
        "SELECT RECORD_NUMBER FROM ACCOUNTS WHERE ACCOUNT_HOLDER = $1 AND ACCOUNT_NAME = $2 "
        "AND EXPIRED <> 'Y' ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    Account->Record_Number = static_cast<USHORT>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

LONG DBSelectAccount_Type(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Account_Types->Record_Number);
    Result r = Exec(
        "SELECT rtrim(DESCRIPTION) FROM ACCOUNT_TYPES WHERE RECORD_NUMBER = $1::integer LIMIT 1", p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    CopyText(Account_Types->Description, GetText(r.get(), 0, 0));
    return 0;
  });
}

LONG DBNumAccount_Type(ULONG* ulCount) {
  return Guarded([&]() -> LONG {
    Result r = Exec("SELECT COUNT(*) FROM ACCOUNT_TYPES");
    if (!HasRow(r.get())) {
      *ulCount = 0;
      return DB_NOT_FOUND;
    }
    *ulCount = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

LONG DBSelectAccount_TypeByDescrip(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Text(Account_Types->Description);
    Result r = Exec(
        "SELECT RECORD_NUMBER FROM ACCOUNT_TYPES WHERE DESCRIPTION = $1 "
        "ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    Account_Types->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// Cursor: all accounts by holder, then name. Contact, phone and comments are not fetched.
LONG DBOpenAllAccountCursor(void) {
  return Guarded([&]() -> LONG {
    return OpenCursor(AllAccountsCursor(),
                      "SELECT RECORD_NUMBER, rtrim(ACCOUNT_HOLDER), rtrim(ACCOUNT_NAME), "
                      "rtrim(ACCOUNT_NUMBER), ACCOUNT_BALANCE, ACCOUNT_LIMIT, ACCOUNT_TYPE, "
                      "ACTIVE_FROM, ACTIVE_TO, rtrim(EXPIRED) FROM ACCOUNTS "
                      "ORDER BY ACCOUNT_HOLDER, ACCOUNT_NAME, RECORD_NUMBER");
  });
}

LONG DBFetchAllAccountsCursor(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Cursor& c = AllAccountsCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    ReadAccount(c.rows.get(), row, Account, true, true);
    return 0;
  });
}

LONG DBCloseAllAccountCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(AllAccountsCursor());
    return 0;
  });
}

// Cursor: the distinct account holders.
LONG DBOpenAccountHolderCursor(void) {
  return Guarded([&]() -> LONG {
    return OpenCursor(HolderCursor(),
                      "SELECT DISTINCT rtrim(ACCOUNT_HOLDER) AS h FROM ACCOUNTS ORDER BY h");
  });
}

LONG DBFetchAccountHolderCursor(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Cursor& c = HolderCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    CopyText(Account->Account_Holder, GetText(c.rows.get(), row, 0));
    return 0;
  });
}

LONG DBCloseAccountHolderCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(HolderCursor());
    return 0;
  });
}

// Cursor: the account names of one holder.
LONG DBOpenAccountNameByHolderCursor(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Key(Account->Account_Holder);
    return OpenCursor(NameByHolderCursor(),
                      "SELECT rtrim(ACCOUNT_NAME) FROM ACCOUNTS WHERE ACCOUNT_HOLDER = $1 "
                      "ORDER BY ACCOUNT_NAME, RECORD_NUMBER",
                      p);
  });
}

LONG DBFetchAccountNameByHolderCursor(ACCOUNT* Account) {
  return Guarded([&]() -> LONG {
    Cursor& c = NameByHolderCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    CopyText(Account->Account_Name, GetText(c.rows.get(), row, 0));
    return 0;
  });
}

LONG DBCloseAccountNameByHolderCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(NameByHolderCursor());
    return 0;
  });
}

// Cursor: the account types by number; only Description is filled.
LONG DBOpenAccount_TypesCursor(void) {
  return Guarded([&]() -> LONG {
    return OpenCursor(AccountTypesCursor(),
                      "SELECT rtrim(DESCRIPTION) FROM ACCOUNT_TYPES ORDER BY RECORD_NUMBER");
  });
}

LONG DBFetchAccount_TypesCursor(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&]() -> LONG {
    Cursor& c = AccountTypesCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    CopyText(Account_Types->Description, GetText(c.rows.get(), row, 0));
    return 0;
  });
}

LONG DBCloseAccount_TypesCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(AccountTypesCursor());
    return 0;
  });
}

// This store answers every failure with 100, so the words are the only place its cause is kept.
const char* DBInsertRefusal(void) { return LastRefusal().c_str(); }

}  // extern "C"
