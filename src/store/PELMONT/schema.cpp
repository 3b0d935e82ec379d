#include "schema.h"

#include <cctype>
#include <set>
#include <string_view>
#include <vector>

#include "pgsession.h"

namespace pelmont {

namespace {

struct Object {
  const char* name;  // as the server keeps an unquoted name: lower case
  const char* create;
};

// Tables in creation order, each followed by its indexes. Every column a statement of the
// store looks rows up by, or takes the greatest value of, has an index, so that no insert
// reads a whole table whatever plan the server picks; indexes hold no data of their own, and
// a database made before one of them existed gets it at the next connect. ACC_INFO leaves room on its pages:
// an entry stored before later ones moves all their balances, and with room beside each row
// the server rewrites it in place (no new index entries, dead versions pruned page by page);
// packed full, every such update would move the rows to new pages and the table would swell
// by a copy of the register per commit until the next vacuum.
const Object kObjects[] = {
    {"accounts",
     "CREATE TABLE ACCOUNTS(BOOK_NUMBER INTEGER NOT NULL DEFAULT 0, RECORD_NUMBER INTEGER NOT NULL, "
     "ACCOUNT_HOLDER CHAR(40), ACCOUNT_NAME CHAR(40), ACCOUNT_NUMBER CHAR(40), "
     "ACCOUNT_BALANCE DECIMAL(9,2), ACCOUNT_LIMIT DECIMAL(9,2), ACCOUNT_TYPE INTEGER, "
     "COMMENTS CHAR(100), ACTIVE_FROM DATE, ACTIVE_TO DATE, EXPIRED CHAR NOT NULL)"},
    {"idxaccountsh", "CREATE INDEX IF NOT EXISTS IDXACCOUNTSH ON ACCOUNTS(ACCOUNT_HOLDER)"},
    {"idxaccountshn", "CREATE INDEX IF NOT EXISTS IDXACCOUNTSHN ON ACCOUNTS(ACCOUNT_HOLDER, ACCOUNT_NAME)"},
    {"idxaccountrec", "CREATE INDEX IF NOT EXISTS IDXACCOUNTREC ON ACCOUNTS(RECORD_NUMBER)"},
    {"acc_info",
     "CREATE TABLE ACC_INFO(RECORD_NUMBER INTEGER, ACCOUNT_REF INTEGER, CROSSREC INTEGER, "
     "CROSSACC INTEGER, CROSSNUM INTEGER, ACC_DATE DATE, TRANS_NUM INTEGER NOT NULL DEFAULT 0, "
     "AMOUNT DECIMAL(9,2), BALANCE DECIMAL(9,2) NOT NULL DEFAULT 0, "
     "CROSSBALANCE DECIMAL(9,2) NOT NULL DEFAULT 0, CLEARED CHAR, CHK_NUM CHAR(20), "
     "PAYEE CHAR(60), MEMO CHAR(60), CATEGORY INTEGER NOT NULL DEFAULT 0, "
     "STMTBAL DECIMAL(9,2) NOT NULL DEFAULT 0) WITH (FILLFACTOR = 70)"},
    {"idxdatetrans", "CREATE INDEX IF NOT EXISTS IDXDATETRANS ON ACC_INFO(ACCOUNT_REF, ACC_DATE, TRANS_NUM)"},
    {"idxaccdate", "CREATE INDEX IF NOT EXISTS IDXACCDATE ON ACC_INFO(ACCOUNT_REF, ACC_DATE)"},
    {"idxaccrec", "CREATE INDEX IF NOT EXISTS IDXACCREC ON ACC_INFO(RECORD_NUMBER)"},
    // The register cursor's order: its rows come from this index as they are read, unsorted.
    {"idxregorder",
     "CREATE INDEX IF NOT EXISTS IDXREGORDER ON ACC_INFO(ACCOUNT_REF, ACC_DATE, TRANS_NUM, "
     "RECORD_NUMBER)"},
    {"acc_address",
     "CREATE TABLE ACC_ADDRESS(INFO_REC_NUM INTEGER, RECORD_NUMBER INTEGER, INFO_ADDRESS CHAR(60))"},
    {"idxaddrinfo", "CREATE INDEX IF NOT EXISTS IDXADDRINFO ON ACC_ADDRESS(INFO_REC_NUM)"},
    {"account_types", "CREATE TABLE ACCOUNT_TYPES(RECORD_NUMBER INTEGER, DESCRIPTION CHAR(40))"},
    {"catagory",
     "CREATE TABLE CATAGORY(RECORD_NUMBER INTEGER, NAME CHAR(40), TYPE INTEGER, "
     "DESCRIPTION CHAR(40), PARENT INTEGER)"},
    {"cattype", "CREATE TABLE CATTYPE(RECORD_NUMBER INTEGER, NAME CHAR(10), DESCRIPTION CHAR(40))"},
    {"importfile",
     "CREATE TABLE IMPORTFILE(ACCOUNT_REF INTEGER, FILE_NAME VARCHAR(512), IMPORT_TIMESTAMP TIMESTAMP)"},
    {"checkimg", "CREATE TABLE CHECKIMG(ACCOUNT_REF INTEGER, CHKIMG OID)"},
    {"idxcheckimgref", "CREATE INDEX IF NOT EXISTS IDXCHECKIMGREF ON CHECKIMG(ACCOUNT_REF)"},
    {"splitinfo",
     "CREATE TABLE SPLITINFO(RECORD_NUMBER INTEGER, ACCOUNT_REF INTEGER, CATEGORY INTEGER, "
     "MEMO CHAR(60), AMOUNT DECIMAL(9,2), MEMORIZED INTEGER)"},
    {"idxsplinfo", "CREATE INDEX IF NOT EXISTS IDXSPLINFO ON SPLITINFO(RECORD_NUMBER)"},
    {"idxsplitref", "CREATE INDEX IF NOT EXISTS IDXSPLITREF ON SPLITINFO(ACCOUNT_REF)"},
    {"taxforms", "CREATE TABLE TAXFORMS(ACCOUNT_REF INTEGER, FORM_NUM CHAR(20))"},
    {"taxformdata",
     "CREATE TABLE TAXFORMDATA(RECORD_NUM INTEGER, FORM_NUM CHAR(20), LINENUM INTEGER, "
     "SUBCHAR CHAR NOT NULL DEFAULT ' ', DESCRIP CHAR(30))"},
    {"acc_taxinfo", "CREATE TABLE ACC_TAXINFO(FORMDATA_NUM INTEGER, ACCINFO_NUM INTEGER)"},
    {"idxtaxinfoacc", "CREATE INDEX IF NOT EXISTS IDXTAXINFOACC ON ACC_TAXINFO(ACCINFO_NUM)"},
    {"category",
     "CREATE TABLE CATEGORY(RECORD_NUMBER INTEGER, PARENT INTEGER, NAME CHAR(40), "
     "DESCRIP CHAR(40), CAT_TYPE INTEGER, BUDGET INTEGER, TAX_SCHEDULE INTEGER)"},
    {"idxcategorypname", "CREATE INDEX IF NOT EXISTS IDXCATEGORYPNAME ON CATEGORY(PARENT, NAME)"},
    {"idxcategoryname", "CREATE INDEX IF NOT EXISTS IDXCATEGORYNAME ON CATEGORY(NAME)"},
    {"idxcategoryrec", "CREATE INDEX IF NOT EXISTS IDXCATEGORYREC ON CATEGORY(RECORD_NUMBER)"},
    {"budget",
     "CREATE TABLE BUDGET(RECORD_NUMBER INTEGER, CATEGORY INTEGER, BEGIN_DATE DATE, "
     "END_DATE DATE, MONTH INTEGER, AMOUNT DECIMAL(9,2))"},
    {"idxbudgetcatmon", "CREATE INDEX IF NOT EXISTS IDXBUDGETCATMON ON BUDGET(CATEGORY, MONTH)"},
    {"memorized",
     "CREATE TABLE MEMORIZED(RECORD_NUMBER INTEGER, TRANS_TYPE INTEGER, AMOUNT DECIMAL(9,2), "
     "CLEARED INTEGER, PAYEE CHAR(40), MEMO CHAR(40), ADDRESS INTEGER, CATEGORY INTEGER, "
     "AMORT1PAYDATE DATE, AMORTYEARS INTEGER, AMORTNUMPAID INTEGER, AMORTNUMPER INTEGER, "
     "AMORTINTEREST DECIMAL(6,4), AMORTBAL DECIMAL(9,2), AMORTORGAMT DECIMAL(9,2))"},
    {"idxmemtypepay", "CREATE INDEX IF NOT EXISTS IDXMEMTYPEPAY ON MEMORIZED(TRANS_TYPE, PAYEE)"},
    {"class", "CREATE TABLE CLASS(RECORD_NUMBER INTEGER, NAME CHAR(40), DESCRIP CHAR(40))"},
    {"idxclassname", "CREATE INDEX IF NOT EXISTS IDXCLASSNAME ON CLASS(NAME)"},
    {"gas_rec",
     "CREATE TABLE GAS_REC(RECORD_NUMBER INTEGER, ACCOUNT_REF INTEGER, CAR_REF INTEGER, "
     "ACC_DATE DATE, FUEL_TYPE INTEGER, FUEL_AMT DECIMAL(7,4), FUEL_PRICE DECIMAL(7,4), "
     "COST DECIMAL(9,2), CLEARED CHAR, CATEGORY INTEGER NOT NULL, TRIP_ODO DECIMAL(6,2), "
     "ODOMETER DECIMAL(8,1), FILL_UP CHAR)"},
};

static_assert(std::size(kObjects) == kTableCount + kIndexCount);

// Work tables: the store's own bookkeeping, no data of the user's. Made whenever missing (a
// database written by an older build lacks them), never counted among the tables a damaged
// database misses. REGISTER_DIRTY: the accounts whose stored running balances are stale from
// FROM_DATE on, with bounds (LOW, HIGH) that every true balance of the account lies within.
const Object kWorkTables[] = {
    {"register_dirty",
     "CREATE TABLE REGISTER_DIRTY(ACCOUNT_REF INTEGER PRIMARY KEY, FROM_DATE DATE NOT NULL, "
     "LOW NUMERIC NOT NULL, HIGH NUMERIC NOT NULL)"},
};

// Adds each of the twelve types whose number has no row yet, in number order.
const char kAccountTypes[] =
    "INSERT INTO ACCOUNT_TYPES(RECORD_NUMBER, DESCRIPTION) "
    "SELECT v.n, v.d FROM (VALUES (1, 'CHECKING'), (2, 'SAVINGS'), (3, 'CREDIT CARD'), "
    "(4, 'CASH'), (5, 'MONEY MARKET'), (6, 'LIABILITY'), (7, 'ASSET'), (8, 'INVESTMENT'), "
    "(9, 'SHARES'), (10, 'RETAIL STORE'), (11, 'GAS STATION'), (12, 'CAR')) AS v(n, d) "
    "WHERE NOT EXISTS (SELECT 1 FROM ACCOUNT_TYPES t WHERE t.RECORD_NUMBER = v.n) ORDER BY v.n";

const char kExisting[] =
    "SELECT c.relname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'i')";

const char kTypesComplete[] =
    "SELECT COUNT(DISTINCT RECORD_NUMBER) FROM ACCOUNT_TYPES WHERE RECORD_NUMBER BETWEEN 1 AND 12";

}  // namespace

namespace {

bool IsTable(const Object& obj) { return std::string_view(obj.create).rfind("CREATE TABLE", 0) == 0; }

// "the table ACCOUNTS is missing", "the tables ACCOUNTS and ACC_INFO are missing", ...
std::string MissingText(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    for (char c : names[i]) list += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return names.size() == 1 ? "the table " + list + " is missing"
                           : "the tables " + list + " are missing";
}

// The tables of the store that the database lacks, in creation order.
std::vector<std::string> MissingTables(const std::set<std::string>& have) {
  std::vector<std::string> missing;
  for (const Object& obj : kObjects) {
    if (IsTable(obj) && !have.count(obj.name)) missing.emplace_back(obj.name);
  }
  return missing;
}

}  // namespace

bool EnsureSchema(std::string* error) {
  Call unit(Access::kOwnBlock);
  if (!unit.Started()) {
    *error = ErrorText(nullptr);
    return false;
  }
  Result existing = Exec(kExisting);
  if (!TuplesOk(existing.get())) {
    *error = ErrorText(existing.get());
    return false;
  }
  std::set<std::string> have;
  for (int i = 0; i < PQntuples(existing.get()); ++i) have.insert(GetText(existing.get(), i, 0));

  // The tables are made only in a database that holds none of them: one that holds some is
  // damaged (a table dropped or renamed), and tables made anew beside the others would hide
  // what was lost behind empty ones.
  const std::vector<std::string> missing = MissingTables(have);
  if (!missing.empty() && missing.size() != static_cast<std::size_t>(kTableCount)) {
    *error = "The database FINANCE is damaged: " + MissingText(missing) + ".";
    return false;
  }
  bool created_types_table = false;
  for (const Object& obj : kObjects) {
    if (have.count(obj.name)) continue;  // indexes alone are made again: they hold no data
    Result r = ExecPlain(obj.create);
    if (!CommandOk(r.get())) {
      *error = ErrorText(r.get());
      return false;
    }
    if (std::string_view(obj.name) == "account_types") created_types_table = true;
  }
  for (const Object& obj : kWorkTables) {
    if (have.count(obj.name)) continue;
    Result r = ExecPlain(obj.create);
    if (!CommandOk(r.get())) {
      *error = ErrorText(r.get());
      return false;
    }
  }
  bool need_types = true;
  if (!created_types_table) {
    Result count = Exec(kTypesComplete);
    if (!TuplesOk(count.get())) {
      *error = ErrorText(count.get());
      return false;
    }
    need_types = GetInt(count.get(), 0, 0) != 12;
  }
  if (need_types) {
    Result types = ExecPlain(kAccountTypes);
    if (!CommandOk(types.get())) {
      *error = ErrorText(types.get());
      return false;
    }
  }
  if (!unit.Keep()) {
    *error = ErrorText(nullptr);
    return false;
  }
  return true;
}

}  // namespace pelmont
