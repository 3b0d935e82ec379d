// Categories of the PostgreSQL store: lookups, numbering, full names, the children cursor,
// changes and deletes.
#include <string>
#include <vector>

#include "pgsession.h"
#include "store.h"

using namespace pelmont;

namespace {

const std::size_t kFullNameSize = 255;  // the caller's buffer of DBMakeCategoryName

// The columns ReadCategory reads, texts without the padding of their CHAR columns.
#define CATEGORY_SELECT                                                                     \
  "SELECT RECORD_NUMBER, PARENT, rtrim(NAME), rtrim(DESCRIP), CAT_TYPE, BUDGET, TAX_SCHEDULE" \
  " FROM CATEGORY"

// Reads RECORD_NUMBER, PARENT, NAME, DESCRIP, CAT_TYPE, BUDGET, TAX_SCHEDULE of one row.
void ReadCategory(const PGresult* r, int row, CATEGORY* c) {
  c->Record_Number = static_cast<ULONG>(GetInt(r, row, 0));
  c->Parent = static_cast<ULONG>(GetInt(r, row, 1));
  CopyText(c->Name, GetText(r, row, 2));
  CopyText(c->Descrip, GetText(r, row, 3));
  c->Cat_Type = static_cast<ULONG>(GetInt(r, row, 4));
  c->Budget = static_cast<ULONG>(GetInt(r, row, 5));
  c->Tax_Schedule = static_cast<ULONG>(GetInt(r, row, 6));
}

std::string TrimmedName(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

extern "C" {

// Finds the category by parent and name; Name stays as the caller gave it.
LONG DBSelectCategoryName(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Parent).Key(Category->Name);
    Result r = Exec(
        CATEGORY_SELECT
        " WHERE PARENT = $1::integer AND NAME = $2 ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    CHAR name[sizeof Category->Name];
    std::memcpy(name, Category->Name, sizeof name);
    ReadCategory(r.get(), 0, Category);
    std::memcpy(Category->Name, name, sizeof name);
    return 0;
  });
}

LONG DBSelectCategory(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Record_Number);
    Result r = Exec(
        CATEGORY_SELECT
        " WHERE RECORD_NUMBER = $1::integer LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    ReadCategory(r.get(), 0, Category);
    return 0;
  });
}

// The names from the top-level category down to the category, joined by ':' and cut to 254
// characters. The record ends holding the name of the last ancestor read, with Parent 0. The walk stops at a number met
// before, so a damaged parent chain cannot make it loop.
LONG DBMakeCategoryName(CATEGORY* Category, PSZ pszMyName) {
  return Guarded([&]() -> LONG {
    if (pszMyName) pszMyName[0] = '\0';
    Params p;
    p.Int(Category->Record_Number);
    Result r = Exec(
        "WITH RECURSIVE up(n, parent, name, depth) AS ("
        "  SELECT c.RECORD_NUMBER, c.PARENT, c.NAME, 0 FROM CATEGORY c"
        "  WHERE c.RECORD_NUMBER = $1::integer"
        "  UNION ALL"
        "  SELECT c.RECORD_NUMBER, c.PARENT, c.NAME, up.depth + 1 FROM up"
        "  CROSS JOIN LATERAL (SELECT * FROM CATEGORY x WHERE x.RECORD_NUMBER = up.parent"
        "  ORDER BY x.PARENT LIMIT 1) c"
        "  WHERE up.parent <> 0 AND up.depth < 1000)"
        " SELECT n, parent, name FROM up ORDER BY depth",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    std::string full;
    std::vector<ULONG> seen;
    int last = 0;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      ULONG n = static_cast<ULONG>(GetInt(r.get(), row, 0));
      bool again = false;
      for (ULONG s : seen) again = again || s == n;
      if (again) break;
      seen.push_back(n);
      std::string name = TrimmedName(GetText(r.get(), row, 2));
      full = row == 0 ? name : name + ":" + full;
      last = row;
    }
    // The walk ends at the top level, at a missing parent or at a number met before.
    Category->Parent = 0;
    CopyText(Category->Name, TrimmedName(GetText(r.get(), last, 2)).c_str());
    CopyText(pszMyName, kFullNameSize, full);
    return 0;
  });
}

// The new category takes a number above every number a category, a parent link, a budget,
// an entry, a split or a memorized transaction uses, so it never inherits anything of a
// deleted category. Past 32,767, the most the category calls of the interface can name (they
// take a 16-bit number), it is refused in words (LastRefusal). The number is written back.
LONG DBInsertCategory(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    SetLastRefusal("");
    Params p;
    p.Int(Category->Parent).Text(Category->Name).Text(Category->Descrip).Int(Category->Cat_Type);
    p.Int(Category->Budget).Int(Category->Tax_Schedule);
    Result r = Exec(
        "INSERT INTO CATEGORY(RECORD_NUMBER, PARENT, NAME, DESCRIP, CAT_TYPE, BUDGET, "
        "TAX_SCHEDULE)"
        " SELECT k.n, $1::integer, $2, $3, $4::integer, $5::integer, $6::integer FROM"
        " (SELECT GREATEST("
        "  (SELECT COALESCE(MAX(RECORD_NUMBER), 0) FROM CATEGORY),"
        "  (SELECT COALESCE(MAX(PARENT), 0) FROM CATEGORY),"
        "  (SELECT COALESCE(MAX(CATEGORY), 0) FROM BUDGET),"
        "  (SELECT COALESCE(MAX(CATEGORY), 0) FROM ACC_INFO),"
        "  (SELECT COALESCE(MAX(CATEGORY), 0) FROM SPLITINFO),"
        "  (SELECT COALESCE(MAX(CATEGORY), 0) FROM MEMORIZED))::bigint + 1 AS n) k"
        " WHERE k.n <= 32767"
        " RETURNING RECORD_NUMBER",
        p);
    if (OneRow(r.get())) {
      Category->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
      return 0;
    }
    SetLastRefusal(TuplesOk(r.get())
                       ? "The database holds the most categories it can number (32,767)."
                       : ErrorText(r.get()));
    return DB_NOT_FOUND;
  });
}

LONG DBSelectNumCategory(CATEGORY* Category, ULONG* ulTemp) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Record_Number);
    Result r = Exec("SELECT COUNT(*) FROM CATEGORY WHERE PARENT = $1::integer", p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    *ulTemp = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// Cursor: the children of a category (0: the top level), income before expense, by name.
LONG DBOpenCategoryCursor(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Record_Number);
    return OpenCursor(CategoryCursor(),
                      CATEGORY_SELECT " WHERE PARENT = $1::integer"
                      " ORDER BY CAT_TYPE, NAME, RECORD_NUMBER",
                      p);
  });
}

LONG DBFetchCategoryCursor(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Cursor& c = CategoryCursor();
    int row = NextRow(c);
    if (row < 0) return DB_NOT_FOUND;
    ReadCategory(c.rows.get(), row, Category);
    return 0;
  });
}

LONG DBCloseCategoryCursor(void) {
  return Guarded([&]() -> LONG {
    CloseCursor(CategoryCursor());
    return 0;
  });
}

// Rewrites the category. A new parent that is the category itself or one of its
// descendants would make a cycle and is refused (100), as is a number no category has.
LONG DBChangeCategory(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Parent).Key(Category->Name).Key(Category->Descrip).Int(Category->Cat_Type);
    p.Int(Category->Budget).Int(Category->Tax_Schedule).Int(Category->Record_Number);
    Result r = Exec(
        "WITH RECURSIVE up(n) AS ("
        "  SELECT $1::integer"
        "  UNION SELECT c.PARENT FROM CATEGORY c JOIN up ON c.RECORD_NUMBER = up.n WHERE up.n <> 0)"
        " UPDATE CATEGORY SET PARENT = $1::integer, NAME = $2, DESCRIP = $3,"
        " CAT_TYPE = $4::integer, BUDGET = $5::integer, TAX_SCHEDULE = $6::integer"
        " WHERE RECORD_NUMBER = $7::integer AND NOT EXISTS (SELECT 1 FROM up WHERE n = $7::integer)",
        p);
    return RowsTouched(r.get()) ? 0 : DB_NOT_FOUND;
  });
}

// Deletes the category. The register entries and split lines that named it become
// uncategorised (category 0) in the same statement, so none is left pointing at a category
// that no longer exists; its children and budgets are not touched (the caller deletes the
// children first). 0 also when no category had the number (nothing changes then).
LONG DBDeleteCategory(CATEGORY* Category) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Category->Record_Number);
    Result r = Exec(
        "WITH gone AS (DELETE FROM CATEGORY WHERE RECORD_NUMBER = $1::integer"
        "  RETURNING RECORD_NUMBER),"
        " entries AS (UPDATE ACC_INFO SET CATEGORY = 0"
        "  WHERE CATEGORY = $1::integer AND EXISTS (SELECT 1 FROM gone)),"
        " splits AS (UPDATE SPLITINFO SET CATEGORY = 0"
        "  WHERE CATEGORY = $1::integer AND EXISTS (SELECT 1 FROM gone))"
        " SELECT COUNT(*) FROM gone",
        p);
    return TuplesOk(r.get()) ? 0 : DB_NOT_FOUND;
  });
}

// Not kept by this store: each answers 100 at once and touches neither its arguments nor the
// database.
LONG DBSelectCategoryCount(short*) { return DB_NOT_FOUND; }
LONG DBCategoryName(short, PSZ, short*) { return DB_NOT_FOUND; }
LONG DBCategoryAllData(void) { return DB_NOT_FOUND; }
LONG DBCategoryAllDataCursor(CATEGORY*) { return DB_NOT_FOUND; }
LONG DBCloseCategoryAllDataCursor(void) { return DB_NOT_FOUND; }

}  // extern "C"
