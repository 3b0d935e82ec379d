// The store's module state and the frame every statement of the store runs through.
//
// Exec performs, for one statement, the runtime calls of a precompiled program: sqlastrt with
// the program identity of FINSQL, sqlaaloc + sqlasetda for the input (descriptor 2) and output
// (descriptor 3) host variables when there are any, sqlacall with the call kind and section,
// and sqlastop; it returns sqlca.sqlcode. Host variables are described with the helpers
// below, which take the record fields by address; each must stay valid during the call.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>

#include "os2types.h"
#include "sqlrt.h"
#include "texthelpers.h"  // CopyText

namespace finsql {

// Module state shared by every store function (one program, one thread).
extern struct sqlca sqlca;
extern SHORT sDBConnected;
extern SHORT szNull1, szNull2, szNull3, szNull4, szNull5;  // Active_From, Active_To, Contact,
                                                           // Phone, Comments
extern LONG sCount;  // every count the store selects, read in full
extern sqla_blob_file BlobChkImg;
extern LONG BlobAccountRef;
extern SHORT lobind;

LONG Exec(USHORT kind, USHORT section, USHORT stmt, std::span<const sqla_setd_list> in,
          std::span<const sqla_setd_list> out);
inline LONG Exec(USHORT kind, USHORT section, USHORT stmt,
                 std::initializer_list<sqla_setd_list> in,
                 std::initializer_list<sqla_setd_list> out) {
  return Exec(kind, section, stmt, std::span<const sqla_setd_list>(in.begin(), in.size()),
              std::span<const sqla_setd_list>(out.begin(), out.size()));
}
// Executes a COUNT statement into sCount and, on success, writes it to *count; answers the
// statement's code (a failure leaves *count as it was). Counts travel in 32 bits: a count past
// 32,767 is never cut.
LONG ExecCount(USHORT section, USHORT stmt, std::initializer_list<sqla_setd_list> in,
               ULONG* count);

// Brings the running balances of the accounts the database marked stale up to date, in one
// pass per account, inside the current unit of work (register.cpp). Called before every read
// of a balance, at connect and before disconnect. Answers 0 or the failing statement's code;
// after a failure the marks stay, so the next call does the work again.
LONG SettleBalances();

// The cause of the last failed statement in words, with its code: "a rule of the database
// refused the row (SQL code -438)"; into text (size bytes).
void CauseInWords(LONG code, PSZ text, size_t size);

// A text field (the whole array, NUL included).
template <size_t N>
sqla_setd_list Text(CHAR (&field)[N]) {
  return {SQL_TYP_CSTR, static_cast<uint32_t>(N), field, nullptr};
}
// A nullable text field with its indicator.
template <size_t N>
sqla_setd_list NText(CHAR (&field)[N], SHORT* ind) {
  return {SQL_TYP_NCSTR, static_cast<uint32_t>(N), field, ind};
}
inline sqla_setd_list Small(SHORT* v) { return {SQL_TYP_SMALL, 2, v, nullptr}; }
// An unsigned 16-bit record field (account numbers, Trans_Num) travels as such, so numbers
// from 32,768 to 65,535 are neither sent negative nor refused when read.
inline sqla_setd_list Small(USHORT* v) { return {SQL_TYP_USMALL, 2, v, nullptr}; }
inline sqla_setd_list Int(LONG* v) { return {SQL_TYP_INTEGER, 4, v, nullptr}; }
inline sqla_setd_list Int(ULONG* v) { return {SQL_TYP_INTEGER, 4, v, nullptr}; }
inline sqla_setd_list Dbl(double* v) { return {SQL_TYP_FLOAT, 8, v, nullptr}; }
inline sqla_setd_list Char1(CHAR* v) { return {SQL_TYP_CHAR, 1, v, nullptr}; }
inline sqla_setd_list BlobFile(sqla_blob_file* v) {
  return {SQL_TYP_BLOB_FILE, sizeof(sqla_blob_file), v, nullptr};
}
inline sqla_setd_list NBlobFile(sqla_blob_file* v, SHORT* ind) {
  return {SQL_TYP_NBLOB_FILE, sizeof(sqla_blob_file), v, ind};
}

}  // namespace finsql
