/*
 * Maps an SQL code to a short phrase by searching one constant table. The table mixes the
 * runtime's codes with the store's own SQL_RC_ codes, whose phrases spell out the numeric limits,
 * so a changed limit must be changed in the words too. Nothing here alters state, so lookups may
 * come at any time and in any order.
 */
#include "sqlcodewords.h"

namespace {

// The words are string literals, so the pointer SqlCodeWords hands out stays valid for the whole
// run and must not be freed.
struct CodeWords {
  LONG code;
  const char* words;
};

// Every code the store and its runtime answer (the runtime's list is in sqlca.h).
constexpr CodeWords kWords[] = {
    {-104, "the database cannot run one of the program's statements"},
    {-181, "a date is not a valid date"},
    {-204, "the database is damaged: a table it holds the data in is missing"},
    {-303, "a stored value does not fit the field it is read into"},
    {-304, "a stored number is outside the range of the field it is read into"},
    {-305, "an empty value came for a field that must have one"},
    {-407, "an empty value went to a column that must have one"},
    {-420, "a stored text is not a number"},
    {-438, "a rule of the database refused the row"},
    {-452, "the image file cannot be read or written"},
    {-501, "a list was read before it was opened"},
    {-502, "a list was opened twice"},
    {-514, "the program asked for a list the database does not hold"},
    {-518, "the program asked for a statement the database does not hold"},
    {-545, "a check rule of the database refused the row"},
    {-803, "a record with that key is stored already"},
    {-804, "the program described its values wrongly to the database"},
    {-805, "the program's statements are not bound to the database"},
    {-811, "a lookup found more than one record"},
    {-818, "the program and its bound statements do not belong together"},
    {-901, "the database failed"},
    {-902, "the database file could not be read or written"},
    {-911, "the database undid the changes after an error"},
    {-930, "not enough memory"},
    {-952, "the program was interrupted"},
    {-968, "the disk is full"},
    {-969, "the file has reached the largest size allowed"},
    {-1001, "the database name is not valid"},
    {-1005, "the database exists already"},
    {-1024, "the database is not connected"},
    {-1031, "the database folder does not exist"},
    {-1034, "the database file is damaged"},
    {-1052, "the folder named for the database cannot be used"},
    {SQL_RC_ACCOUNTS_FULL, "the database holds the most accounts it can number (65,535)"},
    {SQL_RC_CATEGORIES_FULL, "the database holds the most categories it can number (32,767)"},
    {SQL_RC_ENTRIES_FULL,
     "the database holds the most register entries it can number (2,147,483,647)"},
    {SQL_RC_DATE_FULL,
     "the account holds the most entries one date can number (65,535)"},
};

}  // namespace

// Compares row by row and returns the first match, so the order of rows does not matter while
// codes are unique; a second row for the same code would never be reached. For example, -968 gives
// "the disk is full".
const char* SqlCodeWords(LONG code) {
  for (const CodeWords& w : kWords) {
    if (w.code == code) return w.words;
  }
  // Codes such as 0 and 100 match no row and end here, so a caller must test the result before
  // using it as text.
  return nullptr;
}
