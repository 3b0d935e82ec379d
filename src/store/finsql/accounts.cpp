// Accounts and account types: sections 2-16.
#include "finsql_frame.h"
#include "store.h"

#include <iterator>

using namespace finsql;

namespace {

// A NULL nullable column comes back as an empty text.
void EmptyNulls(ACCOUNT* a, bool contact_phone_comments) {
  // The indicators are shared by the whole store, so this has to run straight after the statement
  // that set them, before another one overwrites them.
  if (szNull1 < 0) a->Active_From[0] = '\0';
  if (szNull2 < 0) a->Active_To[0] = '\0';
  // The statements behind SelectOneAccount do not read these three columns, so szNull3 to szNull5
  // may still hold what an earlier cursor fetch left. Testing them then could blank fields the
  // caller had filled in.
  if (contact_phone_comments) {
    if (szNull3 < 0) a->Contact[0] = '\0';
    if (szNull4 < 0) a->Phone[0] = '\0';
    if (szNull5 < 0) a->Comments[0] = '\0';
  }
}

// Runs one of the statements that read a single account without its contact, phone and
// comments: lead are the columns the statement reads first; every one of them then reads the
// balance, the limit, the type, the two nullable dates and the expiry flag.
LONG SelectOneAccount(USHORT section, USHORT stmt, std::initializer_list<sqla_setd_list> in,
                      std::initializer_list<sqla_setd_list> lead, ACCOUNT* a) {
  szNull1 = szNull2 = 0;
  // Output variables are filled by position, so this order must stay that of ACCOUNT_ROW in
  // finsql_package.cpp, which ends the select list of sections 7, 8, 9 and 11.
  const sqla_setd_list tail[] = {Dbl(&a->Account_Balance), Dbl(&a->Account_Limit),
                                 Small(&a->Account_Type),  NText(a->Active_From, &szNull1),
                                 NText(a->Active_To, &szNull2), Text(a->Expired)};
  // Six tail columns and at most three lead columns make nine slots. A two-column lead fills
  // eight, and only those n are passed on; a longer lead would write past the array.
  sqla_setd_list out[3 + std::size(tail)];  // the lead is at most three columns
  size_t n = 0;
  for (const sqla_setd_list& hv : lead) out[n++] = hv;
  for (const sqla_setd_list& hv : tail) out[n++] = hv;
  LONG rc = Exec(SQLA_EXECUTE, section, stmt,
                 std::span<const sqla_setd_list>(in.begin(), in.size()),
                 std::span<const sqla_setd_list>(out, n));
  if (rc == 0) EmptyNulls(a, false);
  return rc;
}

}  // namespace

extern "C" {

LONG DBNumAccounts(ULONG* ulCount) { return ExecCount(2, 6, {}, ulCount); }

// Open, fetch and close share section 3 and have to be called in that order. Rows come by holder,
// then account name, then record number.
LONG DBOpenAllAccountCursor(void) { return Exec(SQLA_OPEN, 3, 7, {}, {}); }

LONG DBFetchAllAccountsCursor(ACCOUNT* a) {
  szNull1 = szNull2 = szNull3 = szNull4 = szNull5 = 0;
  // Section 3 selects contact, phone and comments before the two dates, so the indicators appear
  // in the order 3, 4, 5, 1, 2. Swapping two of them would blank the wrong field.
  LONG rc = Exec(SQLA_FETCH, 3, 8, {},
                 {Small(&a->Record_Number), Text(a->Account_Holder), Text(a->Account_Name),
                  Text(a->Account_Number), Dbl(&a->Account_Balance), Dbl(&a->Account_Limit),
                  Small(&a->Account_Type), NText(a->Contact, &szNull3),
                  NText(a->Phone, &szNull4), NText(a->Comments, &szNull5),
                  NText(a->Active_From, &szNull1), NText(a->Active_To, &szNull2),
                  Text(a->Expired)});
  if (rc == 0) EmptyNulls(a, true);
  return rc;
}

LONG DBCloseAllAccountCursor(void) { return Exec(SQLA_CLOSE, 3, 9, {}, {}); }

LONG DBOpenAccountHolderCursor(void) { return Exec(SQLA_OPEN, 4, 10, {}, {}); }

// Fills in Account_Holder alone; the other fields of the record keep what they held. Section 4
// selects distinct holders, so one with several accounts comes back once.
LONG DBFetchAccountHolderCursor(ACCOUNT* a) {
  return Exec(SQLA_FETCH, 4, 11, {}, {Text(a->Account_Holder)});
}

LONG DBCloseAccountHolderCursor(void) { return Exec(SQLA_CLOSE, 4, 12, {}, {}); }

// The holder is an input of the open only and the fetch writes just Account_Name, so one record
// can serve for both calls.
LONG DBOpenAccountNameByHolderCursor(ACCOUNT* a) {
  return Exec(SQLA_OPEN, 5, 13, {Text(a->Account_Holder)}, {});
}

LONG DBFetchAccountNameByHolderCursor(ACCOUNT* a) {
  return Exec(SQLA_FETCH, 5, 14, {}, {Text(a->Account_Name)});
}

LONG DBCloseAccountNameByHolderCursor(void) { return Exec(SQLA_CLOSE, 5, 15, {}, {}); }

// The opening balance goes in with the account, as the other stores keep it; entries then move
// it.
LONG DBInsertAccount(ACCOUNT* a) {
  // The values follow the column list of section 6. The database assigns the record number and it
  // is not written back to the record; DBSelectAccountRecNum finds it by holder and name.
  return Exec(SQLA_EXECUTE, 6, 16,
              {Text(a->Account_Holder), Text(a->Account_Name), Text(a->Account_Number),
               Dbl(&a->Account_Balance), Dbl(&a->Account_Limit), Small(&a->Account_Type),
               Text(a->Contact),
               Text(a->Phone), Text(a->Comments), Text(a->Active_From), Text(a->Active_To),
               Text(a->Expired)},
              {});
}

// Holder and name need not be unique: among duplicates the account with the lowest record number
// is answered. Account_Balance is moved by the entry triggers and the amount statements, not by
// the balance pass, so no SettleBalances is needed first.
LONG DBSelectAccount(ACCOUNT* a) {
  return SelectOneAccount(7, 17, {Text(a->Account_Holder), Text(a->Account_Name)},
                          {Small(&a->Record_Number), Text(a->Account_Number)}, a);
}

LONG DBSelectAccountNumber(ACCOUNT* a) {
  return SelectOneAccount(
      8, 19, {Text(a->Account_Number)},
      {Small(&a->Record_Number), Text(a->Account_Holder), Text(a->Account_Name)}, a);
}

// Of a holder's accounts this answers the first by name, then by record number. Account_Name is
// not among the columns read, so that field stays as the caller left it.
LONG DBSelectAccountHolder(ACCOUNT* a) {
  return SelectOneAccount(9, 21, {Text(a->Account_Holder)},
                          {Small(&a->Record_Number), Text(a->Account_Number)}, a);
}

// Balance, limit, dates and the expiry flag are not written, so changes to them in the record are
// not stored. Record_Number goes last because its marker stands in the WHERE clause, after those
// of the SET list.
LONG DBUpdateAccount(ACCOUNT* a) {
  return Exec(SQLA_EXECUTE, 10, 23,
              {Text(a->Account_Holder), Text(a->Account_Name), Text(a->Account_Number),
               Small(&a->Account_Type), Text(a->Comments), Text(a->Contact), Text(a->Phone),
               Small(&a->Record_Number)},
              {});
}

// The record number is the key here and is not read back, which makes room for a lead of three
// text columns, the most SelectOneAccount takes.
LONG DBSelectAccountFromNumber(ACCOUNT* a) {
  return SelectOneAccount(
      11, 24, {Small(&a->Record_Number)},
      {Text(a->Account_Holder), Text(a->Account_Name), Text(a->Account_Number)}, a);
}

LONG DBSelectAccountRecNum(ACCOUNT* a) {
  return Exec(SQLA_EXECUTE, 16, 26, {Text(a->Account_Holder), Text(a->Account_Name)},
              {Small(&a->Record_Number)});
}

LONG DBSelectAccount_Type(ACCOUNT_TYPES* t) {
  return Exec(SQLA_EXECUTE, 12, 28, {Int(&t->Record_Number)}, {Text(t->Description)});
}

LONG DBNumAccount_Type(ULONG* ulCount) { return ExecCount(13, 30, {}, ulCount); }

LONG DBOpenAccount_TypesCursor(void) { return Exec(SQLA_OPEN, 14, 31, {}, {}); }

LONG DBFetchAccount_TypesCursor(ACCOUNT_TYPES* t) {
  return Exec(SQLA_FETCH, 14, 32, {}, {Int(&t->Record_Number), Text(t->Description)});
}

LONG DBCloseAccount_TypesCursor(void) { return Exec(SQLA_CLOSE, 14, 33, {}, {}); }

// Looks a type up the other way round from DBSelectAccount_Type: with the types the schema
// inserts, 'SAVINGS' gives 2.
LONG DBSelectAccount_TypeByDescrip(ACCOUNT_TYPES* t) {
  return Exec(SQLA_EXECUTE, 15, 34, {Text(t->Description)}, {Int(&t->Record_Number)});
}

// The SQL codes of this store's refusals name their causes.
const char* DBInsertRefusal(void) { return ""; }

}  // extern "C"
