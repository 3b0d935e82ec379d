// Statement texts of the package FINSQL and the schema of the database FINANCE.
//
// Each section's '?' markers take the store's input host variables in order; its result
// columns fill the output host variables in order. Dates are stored as 'YYYY-MM-DD' (sortable)
// and read back as 'MM/DD/YYYY'; SQL_DATE accepts every form the application writes.
//
// What the statements leave to the database is done here in triggers:
//  - a new register entry is placed after the entries of its account on its date (Trans_Num)
//    and raises the account's balance by its amount; a deleted entry lowers it again.
//  - running balances: an entry gets the balance of the entry before it plus its amount at
//    once, which is exact when it lands at the end of its register. An entry added before
//    later entries, or deleted from before them, does not rewrite their balances one by one
//    (that made an import of a file listing the newest entry first quadratic): the account is
//    marked in REGISTER_DIRTY with the earliest date whose balances are stale, in the same
//    unit of work, and the store recomputes the balances from that date on in one pass
//    (sections 90-94) before it next reads a balance, at DBDisconnect and at connect (a mark
//    left by a program that ended without disconnecting). The pass adds the amounts in
//    register order from the balance of the last entry before the marked date, as inserting
//    the entries oldest first would. An amount change does not fire these: its own statements
//    move the balances.
//  - the highest register-entry and memorized-transaction numbers ever deleted are kept, so
//    with the highest number in use (sections 18 and 76) a number is never given twice.
//  - a category never becomes its own ancestor.
//  - no row is numbered past what the record fields and the interface carry: the 65,536th
//    account, the 32,768th category and an entry that would be the 65,536th of its account on
//    its date are refused (SQL3591, SQL3592, SQL3594) rather than numbered like another
//    record or cut when read back.
//  - the register entries and split lines of a deleted category become uncategorised
//    (category 0) with the delete, so none names a category that no longer exists.
#include "finsql_package.h"

#include <iterator>

namespace {

const char kSchema[] = R"SQL(
CREATE TABLE IF NOT EXISTS ACCOUNT_TYPES (
  Record_Number INTEGER PRIMARY KEY,
  Description TEXT NOT NULL);
INSERT OR IGNORE INTO ACCOUNT_TYPES VALUES
  (1, 'CHECKING'), (2, 'SAVINGS'), (3, 'CREDIT CARD'), (4, 'CASH'), (5, 'MONEY MARKET'),
  (6, 'LIABILITY'), (7, 'ASSET'), (8, 'INVESTMENT'), (9, 'SHARES'), (10, 'RETAIL STORE'),
  (11, 'GAS STATION'), (12, 'CAR');

CREATE TABLE IF NOT EXISTS ACCOUNTS (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Account_Holder TEXT NOT NULL,
  Account_Name TEXT NOT NULL,
  Account_Number TEXT NOT NULL DEFAULT '',
  Account_Balance REAL NOT NULL DEFAULT 0,
  Account_Limit REAL NOT NULL DEFAULT 0,
  Account_Type INTEGER NOT NULL DEFAULT 1,
  Contact TEXT,
  Phone TEXT,
  Comments TEXT,
  Active_From TEXT,
  Active_To TEXT,
  Expired TEXT NOT NULL DEFAULT ' ');
CREATE INDEX IF NOT EXISTS ACCOUNTS_BY_NAME ON ACCOUNTS (Account_Holder, Account_Name);
CREATE INDEX IF NOT EXISTS ACCOUNTS_BY_NUMBER ON ACCOUNTS (Account_Number);
CREATE TRIGGER IF NOT EXISTS ACCOUNTS_NUMBERED AFTER INSERT ON ACCOUNTS
  WHEN NEW.Record_Number > 65535
BEGIN
  SELECT RAISE(ABORT, 'SQL3591 the database holds the most accounts it can number (65,535)');
END;

CREATE TABLE IF NOT EXISTS ACC_INFO (
  Record_Number INTEGER PRIMARY KEY,
  Account_Ref INTEGER NOT NULL,
  CrossRec INTEGER NOT NULL DEFAULT 0,
  CrossAcc INTEGER NOT NULL DEFAULT 0,
  CrossNum INTEGER NOT NULL DEFAULT 0,
  Acc_Date TEXT NOT NULL,
  Trans_Num INTEGER NOT NULL DEFAULT 0,
  Amount REAL NOT NULL DEFAULT 0,
  Balance REAL NOT NULL DEFAULT 0,
  Cleared TEXT NOT NULL DEFAULT '',
  Chk_Num TEXT NOT NULL DEFAULT '',
  Payee TEXT NOT NULL DEFAULT '',
  Memo TEXT NOT NULL DEFAULT '',
  Category INTEGER NOT NULL DEFAULT 0,
  StmtBal REAL NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS ACC_INFO_REGISTER ON ACC_INFO (Account_Ref, Acc_Date, Trans_Num);
CREATE TRIGGER IF NOT EXISTS ACC_INFO_DATE_FULL BEFORE INSERT ON ACC_INFO
  WHEN (SELECT MAX(e.Trans_Num) FROM ACC_INFO e
         WHERE e.Account_Ref = NEW.Account_Ref AND e.Acc_Date = NEW.Acc_Date) >= 65535
BEGIN
  SELECT RAISE(ABORT,
    'SQL3594 the account holds the most entries one date can number (65,535)');
END;

CREATE TABLE IF NOT EXISTS SEQUENCES (
  Name TEXT PRIMARY KEY,
  Highest INTEGER NOT NULL);
INSERT OR IGNORE INTO SEQUENCES VALUES ('ACC_INFO', 0), ('MEMORIZED', 0);

-- Accounts whose running balances are stale from From_Date (a 'YYYY-MM-DD') on.
CREATE TABLE IF NOT EXISTS REGISTER_DIRTY (
  Account_Ref INTEGER PRIMARY KEY,
  From_Date TEXT NOT NULL);

-- The triggers of databases written before balances were brought up to date lazily: they
-- rewrote every later balance on each insert and delete.
DROP TRIGGER IF EXISTS ACC_INFO_INSERTED;
DROP TRIGGER IF EXISTS ACC_INFO_DELETED;

CREATE TRIGGER IF NOT EXISTS ACC_INFO_PLACED AFTER INSERT ON ACC_INFO
BEGIN
  UPDATE ACC_INFO SET
      Trans_Num =
        (SELECT COALESCE(MAX(e.Trans_Num), 0) + 1 FROM ACC_INFO e
          WHERE e.Account_Ref = NEW.Account_Ref AND e.Acc_Date = NEW.Acc_Date
            AND e.Record_Number <> NEW.Record_Number),
      Balance = NEW.Amount +
        COALESCE((SELECT e.Balance FROM ACC_INFO e
                   WHERE e.Account_Ref = NEW.Account_Ref AND e.Acc_Date <= NEW.Acc_Date
                     AND e.Record_Number <> NEW.Record_Number
                   ORDER BY e.Acc_Date DESC, e.Trans_Num DESC, e.Record_Number DESC LIMIT 1), 0)
    WHERE Record_Number = NEW.Record_Number;
  UPDATE ACCOUNTS SET Account_Balance = Account_Balance + NEW.Amount
    WHERE Record_Number = NEW.Account_Ref;
END;

-- An entry placed before later entries, or into an account already marked: its balance above
-- and theirs are made exact by the balance pass.
CREATE TRIGGER IF NOT EXISTS ACC_INFO_PLACED_EARLY AFTER INSERT ON ACC_INFO
  WHEN EXISTS (SELECT 1 FROM ACC_INFO e
                WHERE e.Account_Ref = NEW.Account_Ref AND e.Acc_Date > NEW.Acc_Date)
    OR EXISTS (SELECT 1 FROM REGISTER_DIRTY d WHERE d.Account_Ref = NEW.Account_Ref)
BEGIN
  INSERT INTO REGISTER_DIRTY (Account_Ref, From_Date) VALUES (NEW.Account_Ref, NEW.Acc_Date)
    ON CONFLICT (Account_Ref) DO UPDATE SET From_Date = MIN(From_Date, excluded.From_Date);
END;

CREATE TRIGGER IF NOT EXISTS ACC_INFO_REMOVED AFTER DELETE ON ACC_INFO
BEGIN
  INSERT INTO REGISTER_DIRTY (Account_Ref, From_Date)
    SELECT OLD.Account_Ref, OLD.Acc_Date
     WHERE EXISTS (SELECT 1 FROM ACC_INFO e
                    WHERE e.Account_Ref = OLD.Account_Ref
                      AND (e.Acc_Date > OLD.Acc_Date
                           OR (e.Acc_Date = OLD.Acc_Date AND e.Trans_Num > OLD.Trans_Num)))
    ON CONFLICT (Account_Ref) DO UPDATE SET From_Date = MIN(From_Date, excluded.From_Date);
  UPDATE ACCOUNTS SET Account_Balance = Account_Balance - OLD.Amount
    WHERE Record_Number = OLD.Account_Ref;
  UPDATE SEQUENCES SET Highest = OLD.Record_Number
    WHERE Name = 'ACC_INFO' AND Highest < OLD.Record_Number;
END;

CREATE TABLE IF NOT EXISTS CHK_IMG (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Account_Ref INTEGER NOT NULL,
  Image BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS CHK_IMG_ENTRY ON CHK_IMG (Account_Ref);

CREATE TABLE IF NOT EXISTS SPLIT_INFO (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Account_Ref INTEGER NOT NULL,
  Category INTEGER NOT NULL DEFAULT 0,
  Memo TEXT NOT NULL DEFAULT '',
  Amount REAL NOT NULL DEFAULT 0,
  Memorized INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS SPLIT_INFO_OWNER ON SPLIT_INFO (Memorized, Account_Ref);

CREATE TABLE IF NOT EXISTS ACC_ADDRESS (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Info_Rec_Num INTEGER NOT NULL,
  Info_Address TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS ACC_ADDRESS_ENTRY ON ACC_ADDRESS (Info_Rec_Num);

CREATE TABLE IF NOT EXISTS IMPORTFILE (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Account_Ref INTEGER NOT NULL,
  File_Name TEXT NOT NULL,
  Import_Timestamp TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS IMPORTFILE_KEY ON IMPORTFILE (Account_Ref, File_Name);

CREATE TABLE IF NOT EXISTS MEMORIZED (
  Record_Number INTEGER PRIMARY KEY,
  Trans_Type INTEGER NOT NULL,
  Amount REAL NOT NULL DEFAULT 0,
  Cleared INTEGER NOT NULL DEFAULT 0,
  Payee TEXT NOT NULL DEFAULT '',
  Memo TEXT NOT NULL DEFAULT '',
  Address INTEGER NOT NULL DEFAULT 0,
  Category INTEGER NOT NULL DEFAULT 0,
  Amort1PayDate TEXT,
  AmortYears INTEGER NOT NULL DEFAULT 0,
  AmortNumPaid INTEGER NOT NULL DEFAULT 0,
  AmortNumPer INTEGER NOT NULL DEFAULT 0,
  AmortInterest REAL NOT NULL DEFAULT 0,
  AmortBal REAL NOT NULL DEFAULT 0,
  AmortOrgAmt REAL NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS MEMORIZED_KEY ON MEMORIZED (Trans_Type, Payee);
CREATE TRIGGER IF NOT EXISTS MEMORIZED_DELETED AFTER DELETE ON MEMORIZED
BEGIN
  UPDATE SEQUENCES SET Highest = OLD.Record_Number
    WHERE Name = 'MEMORIZED' AND Highest < OLD.Record_Number;
END;

CREATE TABLE IF NOT EXISTS CLASS (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT NOT NULL,
  Descrip TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS CLASS_NAME ON CLASS (Name);

CREATE TABLE IF NOT EXISTS TAXFORMS (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Account_Ref INTEGER NOT NULL,
  Form_Num TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS TAXFORMS_ACCOUNT ON TAXFORMS (Account_Ref);

CREATE TABLE IF NOT EXISTS TAXFORMDATA (
  Record_Num INTEGER PRIMARY KEY AUTOINCREMENT,
  Form_Num TEXT NOT NULL,
  LineNum INTEGER NOT NULL DEFAULT 0,
  Descrip TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS TAXFORMDATA_FORM ON TAXFORMDATA (Form_Num);

CREATE TABLE IF NOT EXISTS ACC_TAXINFO (
  FormData_Num INTEGER NOT NULL,
  AccInfo_Num INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ACC_TAXINFO_ENTRY ON ACC_TAXINFO (AccInfo_Num);

CREATE TABLE IF NOT EXISTS CATEGORY (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Parent INTEGER NOT NULL DEFAULT 0,
  Name TEXT NOT NULL,
  Descrip TEXT NOT NULL DEFAULT '',
  Cat_Type INTEGER NOT NULL DEFAULT 0,
  Budget INTEGER NOT NULL DEFAULT 0,
  Tax_Schedule INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS CATEGORY_CHILDREN ON CATEGORY (Parent, Name);
CREATE TRIGGER IF NOT EXISTS CATEGORY_NUMBERED AFTER INSERT ON CATEGORY
  WHEN NEW.Record_Number > 32767
BEGIN
  SELECT RAISE(ABORT, 'SQL3592 the database holds the most categories it can number (32,767)');
END;
CREATE VIEW IF NOT EXISTS CATEGORY_ANCESTORS (Record_Number, Ancestor) AS
  WITH RECURSIVE Walk (Record_Number, Ancestor, Depth) AS (
    SELECT Record_Number, Parent, 1 FROM CATEGORY WHERE Parent <> 0
    UNION ALL
    SELECT w.Record_Number, c.Parent, w.Depth + 1 FROM Walk w
      JOIN CATEGORY c ON c.Record_Number = w.Ancestor
      WHERE c.Parent <> 0 AND w.Depth < 1000)
  SELECT Record_Number, Ancestor FROM Walk;
CREATE TRIGGER IF NOT EXISTS CATEGORY_NO_CYCLE BEFORE UPDATE OF Parent ON CATEGORY
  WHEN NEW.Parent <> 0
BEGIN
  SELECT RAISE(ABORT, 'SQL0438 a category cannot be its own ancestor')
    WHERE NEW.Parent = NEW.Record_Number
       OR EXISTS (SELECT 1 FROM CATEGORY_ANCESTORS a
                   WHERE a.Record_Number = NEW.Parent AND a.Ancestor = NEW.Record_Number);
END;
CREATE TRIGGER IF NOT EXISTS CATEGORY_DELETED AFTER DELETE ON CATEGORY
BEGIN
  UPDATE ACC_INFO SET Category = 0 WHERE Category = OLD.Record_Number;
  UPDATE SPLIT_INFO SET Category = 0 WHERE Category = OLD.Record_Number;
END;

CREATE TABLE IF NOT EXISTS BUDGET (
  Record_Number INTEGER PRIMARY KEY AUTOINCREMENT,
  Category INTEGER NOT NULL,
  Month INTEGER NOT NULL,
  Year INTEGER NOT NULL DEFAULT 0,
  Amount REAL NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS BUDGET_KEY ON BUDGET (Category, Year, Month);

CREATE TABLE IF NOT EXISTS GAS_REC (
  Record_Number INTEGER NOT NULL,
  Account_Ref INTEGER NOT NULL,
  Car_Ref INTEGER NOT NULL,
  Acc_Date TEXT,
  Fuel_Type INTEGER NOT NULL,
  Fuel_Amt REAL NOT NULL,
  Fuel_Price REAL NOT NULL,
  Cost REAL NOT NULL,
  Cleared TEXT NOT NULL,
  Category INTEGER NOT NULL,
  Trip_ODO REAL NOT NULL,
  Odometer REAL NOT NULL,
  Fill_UP TEXT NOT NULL);
)SQL";

#define ACCOUNT_ROW                                                                     \
  "Account_Balance, Account_Limit, Account_Type, SQL_USA(Active_From), SQL_USA(Active_To), " \
  "Expired"
#define ENTRY_ROW                                                                           \
  "Record_Number, Account_Ref, CrossRec, CrossAcc, CrossNum, SQL_USA(Acc_Date), Amount, " \
  "Balance, Cleared, Chk_Num, Payee, Memo, Category, Trans_Num"
#define CATEGORY_ROW "Record_Number, Parent, Name, Descrip, Cat_Type, Budget, Tax_Schedule"

// A static statement, a cursor, the dynamic section and the unassigned one.
constexpr sqla_section S(uint16_t n, const char* text) { return {n, false, false, text}; }
constexpr sqla_section C(uint16_t n, const char* text) { return {n, true, false, text}; }

const sqla_section kSections[] = {
    {1, false, true, nullptr},
    S(2, "SELECT COUNT(*) FROM ACCOUNTS"),
    C(3, "SELECT Record_Number, Account_Holder, Account_Name, Account_Number, Account_Balance, "
         "Account_Limit, Account_Type, Contact, Phone, Comments, SQL_USA(Active_From), "
         "SQL_USA(Active_To), Expired FROM ACCOUNTS ORDER BY Account_Holder, Account_Name, "
         "Record_Number"),
    C(4, "SELECT DISTINCT Account_Holder FROM ACCOUNTS ORDER BY Account_Holder"),
    C(5, "SELECT Account_Name FROM ACCOUNTS WHERE Account_Holder = ? ORDER BY Account_Name"),
    S(6, "INSERT INTO ACCOUNTS (Account_Holder, Account_Name, Account_Number, Account_Balance, "
         "Account_Limit, Account_Type, Contact, Phone, Comments, Active_From, Active_To, Expired) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, SQL_DATE(?), SQL_DATE(?), ?)"),
    S(7, "SELECT Record_Number, Account_Number, " ACCOUNT_ROW " FROM ACCOUNTS "
         "WHERE Account_Holder = ? AND Account_Name = ? ORDER BY Record_Number LIMIT 1"),
    S(8, "SELECT Record_Number, Account_Holder, Account_Name, " ACCOUNT_ROW " FROM ACCOUNTS "
         "WHERE Account_Number = ? ORDER BY Record_Number LIMIT 1"),
    S(9, "SELECT Record_Number, Account_Number, " ACCOUNT_ROW " FROM ACCOUNTS "
         "WHERE Account_Holder = ? ORDER BY Account_Name, Record_Number LIMIT 1"),
    S(10, "UPDATE ACCOUNTS SET Account_Holder = ?, Account_Name = ?, Account_Number = ?, "
          "Account_Type = ?, Comments = ?, Contact = ?, Phone = ? WHERE Record_Number = ?"),
    S(11, "SELECT Account_Holder, Account_Name, Account_Number, " ACCOUNT_ROW " FROM ACCOUNTS "
          "WHERE Record_Number = ?"),
    S(12, "SELECT Description FROM ACCOUNT_TYPES WHERE Record_Number = ?"),
    S(13, "SELECT COUNT(*) FROM ACCOUNT_TYPES"),
    C(14, "SELECT Record_Number, Description FROM ACCOUNT_TYPES ORDER BY Record_Number"),
    S(15, "SELECT Record_Number FROM ACCOUNT_TYPES WHERE Description = ? "
          "ORDER BY Record_Number LIMIT 1"),
    S(16, "SELECT Record_Number FROM ACCOUNTS WHERE Account_Holder = ? AND Account_Name = ? "
          "ORDER BY Record_Number LIMIT 1"),
    S(17, nullptr),
    // The highest register-entry number given or referred to (decision: never reused).
    S(18, "SELECT MAX((SELECT Highest FROM SEQUENCES WHERE Name = 'ACC_INFO'), "
          "COALESCE((SELECT MAX(Record_Number) FROM ACC_INFO), 0), "
          "COALESCE((SELECT MAX(Account_Ref) FROM CHK_IMG), 0), "
          "COALESCE((SELECT MAX(Account_Ref) FROM SPLIT_INFO WHERE Memorized = 0), 0), "
          "COALESCE((SELECT MAX(Info_Rec_Num) FROM ACC_ADDRESS), 0), "
          "COALESCE((SELECT MAX(AccInfo_Num) FROM ACC_TAXINFO), 0))"),
    S(19, "INSERT INTO ACC_INFO (Record_Number, Account_Ref, CrossRec, CrossAcc, CrossNum, "
          "Acc_Date, Amount, Cleared, Chk_Num, Payee, Memo, Category, StmtBal) "
          "VALUES (?, ?, ?, ?, ?, SQL_DATE(?), ?, ?, ?, ?, ?, ?, ?)"),
    S(20, "UPDATE ACC_INFO SET Payee = ? WHERE Record_Number = ?"),
    S(21, "UPDATE ACC_INFO SET Payee = ? WHERE Record_Number = ?"),
    S(22, "UPDATE ACC_INFO SET Memo = ? WHERE Record_Number = ?"),
    S(23, "UPDATE ACC_INFO SET Memo = ? WHERE Record_Number = ?"),
    S(24, "UPDATE ACC_INFO SET Chk_Num = ? WHERE Record_Number = ?"),
    S(25, "UPDATE ACC_INFO SET Chk_Num = ? WHERE Record_Number = ?"),
    S(26, "UPDATE ACC_INFO SET Cleared = ? WHERE Record_Number = ?"),
    S(27, "UPDATE ACC_INFO SET Cleared = ? WHERE Record_Number = ?"),
    S(28, "UPDATE ACC_INFO SET Amount = ?, Balance = Balance + ? WHERE Record_Number = ?"),
    S(29, "SELECT SQL_USA(Acc_Date), Trans_Num FROM ACC_INFO WHERE Record_Number = ?"),
    S(30, "UPDATE ACC_INFO SET Balance = Balance + ? WHERE Account_Ref = ? "
          "AND Acc_Date = SQL_DATE(?) AND Trans_Num > ?"),
    S(31, "UPDATE ACC_INFO SET Balance = Balance + ? WHERE Account_Ref = ? "
          "AND Acc_Date > SQL_DATE(?)"),
    S(32, "UPDATE ACCOUNTS SET Account_Balance = Account_Balance + ? WHERE Record_Number = ?"),
    S(33, "UPDATE ACC_INFO SET Amount = ?, Balance = Balance - ? WHERE Record_Number = ?"),
    S(34, "SELECT SQL_USA(Acc_Date), Trans_Num FROM ACC_INFO WHERE Record_Number = ?"),
    S(35, "UPDATE ACC_INFO SET Balance = Balance - ? WHERE Account_Ref = ? "
          "AND Acc_Date = SQL_DATE(?) AND Trans_Num > ?"),
    S(36, "UPDATE ACC_INFO SET Balance = Balance - ? WHERE Account_Ref = ? "
          "AND Acc_Date > SQL_DATE(?)"),
    S(37, "UPDATE ACCOUNTS SET Account_Balance = Account_Balance - ? WHERE Record_Number = ?"),
    S(38, "UPDATE ACC_INFO SET Category = ? WHERE Record_Number = ?"),
    S(39, "UPDATE ACC_INFO SET Category = ? WHERE Record_Number = ?"),
    S(40, "UPDATE ACC_INFO SET CrossAcc = ?, CrossNum = ? WHERE Record_Number = ?"),
    S(41, "SELECT COUNT(*) FROM ACC_INFO WHERE Account_Ref = ?"),
    S(42, "SELECT " ENTRY_ROW " FROM ACC_INFO WHERE Record_Number = ?"),
    // The image count is looked up per entry only when the database holds an image at all
    // (the EXISTS is worked out once per OPEN).
    C(43, "SELECT " ENTRY_ROW ", CASE WHEN EXISTS (SELECT 1 FROM CHK_IMG) THEN "
          "(SELECT COUNT(*) FROM CHK_IMG i WHERE i.Account_Ref = "
          "CASE WHEN ACC_INFO.CrossRec <> 0 THEN ACC_INFO.CrossNum "
          "ELSE ACC_INFO.Record_Number END) ELSE 0 END FROM ACC_INFO WHERE Account_Ref = ? "
          "ORDER BY Acc_Date, Trans_Num, Record_Number"),
    S(44, "DELETE FROM ACC_INFO WHERE Record_Number = ?"),
    C(45, "SELECT DISTINCT Account_Ref FROM ACC_INFO WHERE CrossAcc = ?1 AND Account_Ref <> ?1 "
          "ORDER BY Account_Ref"),
    S(46, "INSERT INTO ACC_ADDRESS (Info_Rec_Num, Info_Address) VALUES (?, ?)"),
    S(47, "INSERT INTO IMPORTFILE (Account_Ref, File_Name, Import_Timestamp) "
          "VALUES (?, ?, CURRENT_TS())"),
    S(48, "SELECT Import_Timestamp, SQL_USA(substr(Import_Timestamp, 1, 10)), "
          "replace(substr(Import_Timestamp, 12, 8), '.', ':') FROM IMPORTFILE "
          "WHERE Account_Ref = ? AND File_Name = ? "
          "ORDER BY Import_Timestamp DESC, Record_Number DESC LIMIT 1"),
    S(49, "INSERT INTO CHK_IMG (Account_Ref, Image) VALUES (?, ?)"),
    S(50, "SELECT Image FROM CHK_IMG WHERE Account_Ref = ? ORDER BY Record_Number LIMIT 1"),
    S(51, "SELECT COUNT(*) FROM CHK_IMG WHERE Account_Ref = ?"),
    S(52, "DELETE FROM CHK_IMG WHERE Account_Ref = ?"),
    S(53, "INSERT INTO SPLIT_INFO (Account_Ref, Category, Memo, Amount, Memorized) "
          "VALUES (?, ?, ?, ?, ?)"),
    S(54, "INSERT INTO TAXFORMS (Account_Ref, Form_Num) VALUES (?, ?)"),
    C(55, "SELECT Form_Num FROM TAXFORMS WHERE Account_Ref = ? ORDER BY Record_Number"),
    S(56, "SELECT COUNT(*) FROM TAXFORMDATA WHERE Form_Num = ?"),
    C(57, "SELECT Record_Num, LineNum, Descrip FROM TAXFORMDATA WHERE Form_Num = ? "
          "ORDER BY LineNum, Record_Num"),
    S(58, "INSERT INTO ACC_TAXINFO (FormData_Num, AccInfo_Num) VALUES (?, ?)"),
    S(59, "SELECT Record_Number, Parent, Descrip, Cat_Type, Budget, Tax_Schedule FROM CATEGORY "
          "WHERE Name = ? AND Parent = ? ORDER BY Record_Number LIMIT 1"),
    S(60, "SELECT " CATEGORY_ROW " FROM CATEGORY WHERE Record_Number = ?"),
    S(61, "SELECT COUNT(*) FROM CATEGORY"),
    S(62, "SELECT " CATEGORY_ROW " FROM CATEGORY WHERE Record_Number = ?"),
    S(63, "SELECT " CATEGORY_ROW " FROM CATEGORY WHERE Record_Number = ?"),
    S(64, "INSERT INTO CATEGORY (Parent, Name, Descrip, Cat_Type, Budget, Tax_Schedule) "
          "VALUES (?, ?, ?, ?, ?, ?)"),
    S(65, "SELECT COUNT(*) FROM CATEGORY WHERE Parent = ?"),
    C(66, "SELECT " CATEGORY_ROW " FROM CATEGORY WHERE Parent = ? "
          "ORDER BY Cat_Type, Name, Record_Number"),
    S(67, "UPDATE CATEGORY SET Parent = ?, Name = ?, Descrip = ?, Cat_Type = ?, Budget = ?, "
          "Tax_Schedule = ? WHERE Record_Number = ?"),
    S(68, "DELETE FROM CATEGORY WHERE Record_Number = ?"),
    S(69, "SELECT Record_Number, Descrip FROM CLASS WHERE Name = ? "
          "ORDER BY Record_Number LIMIT 1"),
    S(70, "INSERT INTO CLASS (Name, Descrip) VALUES (?, ?)"),
    S(71, "INSERT INTO BUDGET (Category, Month, Year, Amount) VALUES (?, ?, ?, ?)"),
    S(72, "SELECT Parent FROM CATEGORY WHERE Record_Number = ?"),
    // The parent's own row for that month and year takes the child's amount in; a parent
    // without a row for the month is left as it is (+100).
    S(73, "UPDATE BUDGET SET Amount = Amount + ?1 WHERE Record_Number = "
          "(SELECT MIN(Record_Number) FROM BUDGET WHERE Category = ?2 AND Year = ?3 "
          "AND Month = ?4)"),
    S(74, "SELECT Parent FROM CATEGORY WHERE Record_Number = ?"),
    S(75, "SELECT Record_Number, Amount FROM BUDGET WHERE Category = ? AND Month = ? "
          "ORDER BY Record_Number LIMIT 1"),
    S(76, "SELECT MAX((SELECT Highest FROM SEQUENCES WHERE Name = 'MEMORIZED'), "
          "COALESCE((SELECT MAX(Record_Number) FROM MEMORIZED), 0), "
          "COALESCE((SELECT MAX(Account_Ref) FROM SPLIT_INFO WHERE Memorized = 1), 0))"),
    S(77, "INSERT INTO MEMORIZED (Record_Number, Trans_Type, Amount, Cleared, Payee, Memo, "
          "Address, Category, Amort1PayDate, AmortYears, AmortNumPaid, AmortNumPer, "
          "AmortInterest, AmortBal, AmortOrgAmt) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, SQL_DATE(?), ?, ?, ?, ?, ?, ?)"),
    S(78, "SELECT Record_Number, Amount, Cleared, Memo, Address, Category, "
          "SQL_USA(Amort1PayDate), AmortYears, AmortNumPaid, AmortNumPer, AmortInterest, "
          "AmortBal, AmortOrgAmt FROM MEMORIZED WHERE Trans_Type = ? AND Payee = ? "
          "ORDER BY Record_Number LIMIT 1"),
    C(79, "SELECT Category, Year, Month, Amount FROM BUDGET "
          "WHERE printf('%04d-%02d', Year, Month) "
          "BETWEEN substr(SQL_DATE(?1), 1, 7) AND substr(SQL_DATE(?2), 1, 7) "
          "AND Category = ?3 ORDER BY Year, Month, Record_Number"),
    S(80, "INSERT INTO GAS_REC (Record_Number, Account_Ref, Car_Ref, Acc_Date, Fuel_Type, "
          "Fuel_Amt, Fuel_Price, Cost, Cleared, Category, Trip_ODO, Odometer, Fill_UP) "
          "VALUES (?, ?, ?, SQL_DATE(?), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    C(81, "SELECT Category, Amount FROM ACC_INFO "
          "WHERE Acc_Date BETWEEN SQL_DATE(?) AND SQL_DATE(?) ORDER BY Category"),
    S(82, "SELECT Name, Parent FROM CATEGORY WHERE Record_Number = ?"),
    S(83, "SELECT Amount FROM BUDGET WHERE Month = ? AND Year = ? AND Category = ? "
          "ORDER BY Record_Number LIMIT 1"),
    C(84, "SELECT Record_Number, Parent, Name, Cat_Type, Budget, Tax_Schedule FROM CATEGORY "
          "ORDER BY Record_Number"),
    C(85, "SELECT DISTINCT Year FROM BUDGET WHERE Category = ? ORDER BY Year"),
    S(86, "UPDATE BUDGET SET Amount = ? WHERE Month = ? AND Year = ? AND Category = ?"),
    // The savepoint that makes an edit of a register entry one unit.
    S(87, "SAVEPOINT FINSQL_EDIT"),
    S(88, "RELEASE FINSQL_EDIT"),
    S(89, "ROLLBACK TO FINSQL_EDIT"),
    // The balance pass over the accounts the triggers marked (see the top of this file).
    S(90, "SELECT Account_Ref FROM REGISTER_DIRTY ORDER BY Account_Ref LIMIT 1"),
    S(91, "SELECT Balance FROM ACC_INFO WHERE Account_Ref = ?1 "
          "AND Acc_Date < (SELECT From_Date FROM REGISTER_DIRTY WHERE Account_Ref = ?1) "
          "ORDER BY Acc_Date DESC, Trans_Num DESC, Record_Number DESC LIMIT 1"),
    C(92, "SELECT Record_Number, Amount, Balance FROM ACC_INFO WHERE Account_Ref = ?1 "
          "AND Acc_Date >= (SELECT From_Date FROM REGISTER_DIRTY WHERE Account_Ref = ?1) "
          "ORDER BY Acc_Date, Trans_Num, Record_Number"),
    S(93, "UPDATE ACC_INFO SET Balance = ? WHERE Record_Number = ?"),
    S(94, "DELETE FROM REGISTER_DIRTY WHERE Account_Ref = ?"),
};

// The tables that hold the data. REGISTER_DIRTY, a work table added later, is not among them:
// a database written before it existed gets it at connect.
const char* const kTables[] = {
    "ACCOUNT_TYPES", "ACCOUNTS",    "ACC_INFO",    "SEQUENCES", "CHK_IMG",  "SPLIT_INFO",
    "ACC_ADDRESS",   "IMPORTFILE",  "MEMORIZED",   "CLASS",     "TAXFORMS", "TAXFORMDATA",
    "ACC_TAXINFO",   "CATEGORY",    "BUDGET",      "GAS_REC",
};

}  // namespace

const sqla_package kFinsqlPackage = {
    "USERID", "FINSQL", "CvLfs001",       kSchema,
    kSections, std::size(kSections), kTables, std::size(kTables),
};

const sqla_program_id kFinsqlProgramId = {"USERID", "FINSQL", "CvLfs001"};

const sqla_runtime_info kFinsqlRuntimeInfo = {{'S', 'Q', 'L', 'A', 'R', 'T', 'I', 'N'}};
