// Categories: lookups, full names, counts, the children and all-categories cursors, insert,
// change and delete (sections 59-68, 82, 84).
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "finsql_frame.h"
#include "store.h"
#include "texthelpers.h"

using namespace finsql;

namespace {

// A walk up the parents stops after this many steps even if the data were damaged.
constexpr int kMaxDepth = 1000;

CHAR szBSDName[100];
SHORT iBSDCategory;
SHORT iBSDParent;

// The order is that of CATEGORY_ROW. The key may be the record's own Record_Number, as two callers
// pass it, since the row found carries the same number.
LONG ReadCategory(USHORT section, USHORT stmt, ULONG* pulKey, CATEGORY* c) {
  return Exec(SQLA_EXECUTE, section, stmt, {Int(pulKey)},
              {Int(&c->Record_Number), Int(&c->Parent), Text(c->Name), Text(c->Descrip),
               Int(&c->Cat_Type), Int(&c->Budget), Int(&c->Tax_Schedule)});
}

// "<name>:<text>" into a buffer of size bytes (at most 256), cut to size - 1 characters.
void PrefixName(PSZ pszText, size_t size, const CHAR* pszName) {
  // Joined in a separate buffer because the old text is also a source, and snprintf must not write
  // over what it reads. "Fuel" with the name "Auto" becomes "Auto:Fuel".
  CHAR szJoined[512];
  std::snprintf(szJoined, sizeof szJoined, "%s:%s", pszName, pszText);
  CopyText(pszText, size, szJoined);
}

}  // namespace

extern "C" {

// The parent is part of the key, as the same name may stand under different parents.
LONG DBSelectCategoryName(CATEGORY* c) {
  return Exec(SQLA_EXECUTE, 59, 86, {Text(c->Name), Int(&c->Parent)},
              {Int(&c->Record_Number), Int(&c->Parent), Text(c->Descrip), Int(&c->Cat_Type),
               Int(&c->Budget), Int(&c->Tax_Schedule)});
}

LONG DBSelectCategory(CATEGORY* c) { return ReadCategory(60, 87, &c->Record_Number, c); }

LONG DBSelectCategoryCount(short* sRecordNum) {
  LONG rc = Exec(SQLA_EXECUTE, 61, 88, {}, {Int(&sCount)});
  // Category numbers stop at 32,767, so the count fits the interface's 16 bits.
  *sRecordNum = rc == 0 ? static_cast<short>(std::min<LONG>(sCount, 0x7FFF)) : 0;
  return rc;
}

// Builds the path from the category upwards: "Fuel" with parent "Auto" gives "Fuel", then
// "Auto:Fuel". The record c is reused for each step, so afterwards it describes the last ancestor
// read and not the category asked for. The buffer needs 255 bytes.
LONG DBMakeCategoryName(CATEGORY* c, PSZ pszMyName) {
  pszMyName[0] = '\0';
  LONG rc = ReadCategory(62, 89, &c->Record_Number, c);
  if (rc != 0) return rc;
  Trim(c->Name);
  CopyText(pszMyName, 255, c->Name);
  for (int depth = 0; c->Parent > 0 && depth < kMaxDepth; ++depth) {
    // ReadCategory overwrites c->Parent, so the key is held in a variable of its own.
    ULONG ulParent = c->Parent;
    rc = ReadCategory(63, 90, &ulParent, c);
    // The part of the path built so far stays in pszMyName, but the caller still gets the failing
    // code.
    if (rc != 0) {
      c->Parent = 0;
      break;
    }
    Trim(c->Name);
    PrefixName(pszMyName, 255, c->Name);
  }
  return rc;
}

// The new number is not written back to c; DBSelectCategoryName finds it by name and parent.
LONG DBInsertCategory(CATEGORY* c) {
  return Exec(SQLA_EXECUTE, 64, 91,
              {Int(&c->Parent), Text(c->Name), Text(c->Descrip), Int(&c->Cat_Type),
               Int(&c->Budget), Int(&c->Tax_Schedule)},
              {});
}

// Counts the direct children of the category, not the category itself.
LONG DBSelectNumCategory(CATEGORY* c, ULONG* ulTemp) {
  return ExecCount(65, 92, {Int(&c->Record_Number)}, ulTemp);
}

// Record_Number is the parent whose children are listed, 0 for the top level. The fetch overwrites
// it with each child's number, so a caller using one record for both must keep the parent's number
// elsewhere.
LONG DBOpenCategoryCursor(CATEGORY* c) {
  return Exec(SQLA_OPEN, 66, 93, {Int(&c->Record_Number)}, {});
}

LONG DBFetchCategoryCursor(CATEGORY* c) {
  return Exec(SQLA_FETCH, 66, 94, {},
              {Int(&c->Record_Number), Int(&c->Parent), Text(c->Name), Text(c->Descrip),
               Int(&c->Cat_Type), Int(&c->Budget), Int(&c->Tax_Schedule)});
}

LONG DBCloseCategoryCursor(void) { return Exec(SQLA_CLOSE, 66, 95, {}, {}); }

// A parent that is the category itself or one of its descendants is refused by the trigger
// CATEGORY_NO_CYCLE, and the change fails as a whole.
LONG DBChangeCategory(CATEGORY* c) {
  return Exec(SQLA_EXECUTE, 67, 96,
              {Int(&c->Parent), Text(c->Name), Text(c->Descrip), Int(&c->Cat_Type),
               Int(&c->Budget), Int(&c->Tax_Schedule), Int(&c->Record_Number)},
              {});
}

LONG DBDeleteCategory(CATEGORY* c) {
  return Exec(SQLA_EXECUTE, 68, 97, {Int(&c->Record_Number)}, {});
}

// On entry pszName must hold a terminated text, which is put behind the category's name; an empty
// one gives "Auto:". Calling again with the returned parent until it is 0 builds the full path.
// The buffer needs 256 bytes, and a failure empties it.
LONG DBCategoryName(short sCategory, PSZ pszName, short* psParent) {
  iBSDCategory = sCategory;
  LONG rc = Exec(SQLA_EXECUTE, 82, 98, {Small(&iBSDCategory)},
                 {Text(szBSDName), Small(&iBSDParent)});
  if (rc == 0) {
    TrimTrailing(szBSDName);
    PrefixName(pszName, 256, szBSDName);
    *psParent = iBSDParent;
  } else {
    pszName[0] = '\0';
    *psParent = 0;
  }
  return rc;
}

LONG DBCategoryAllData(void) { return Exec(SQLA_OPEN, 84, 99, {}, {}); }

// Section 84 does not select the description, so c->Descrip keeps its earlier content.
LONG DBCategoryAllDataCursor(CATEGORY* c) {
  LONG rc = Exec(SQLA_FETCH, 84, 100, {},
                 {Int(&c->Record_Number), Int(&c->Parent), Text(c->Name), Int(&c->Cat_Type),
                  Int(&c->Budget), Int(&c->Tax_Schedule)});
  if (rc == 0) TrimTrailing(c->Name);
  return rc;
}

LONG DBCloseCategoryAllDataCursor(void) { return Exec(SQLA_CLOSE, 84, 101, {}, {}); }

}  // extern "C"
