/*
 * Runs the store's statements through the database runtime and turns failing codes into words.
 * Store functions hand Exec their host variables, and the result lands in the shared sqlca, which
 * the next statement overwrites. CauseInWords may read its message from there, so it must be
 * called before anything else is executed.
 */
#include "finsql_frame.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "finsql_package.h"
#include "sqlcodewords.h"

namespace finsql {

struct sqlca sqlca;
SHORT sDBConnected = 0;
SHORT szNull1, szNull2, szNull3, szNull4, szNull5;
LONG sCount;
sqla_blob_file BlobChkImg;
LONG BlobAccountRef;
SHORT lobind;

LONG Exec(USHORT kind, USHORT section, USHORT stmt, std::span<const sqla_setd_list> in,
          std::span<const sqla_setd_list> out) {
  sqlastrt(&kFinsqlProgramId, &kFinsqlRuntimeInfo, &sqlca);
  // A statement without inputs gets no descriptor, and sqlacall is then told 0 in its place;
  // outputs work the same way.
  if (in.size() > 0) {
    sqlaaloc(SQLA_INPUT_DA, static_cast<uint16_t>(in.size()), stmt, nullptr);
    sqlasetda(SQLA_INPUT_DA, 0, static_cast<uint16_t>(in.size()), in.data(), nullptr);
  }
  if (out.size() > 0) {
    sqlaaloc(SQLA_OUTPUT_DA, static_cast<uint16_t>(out.size()), stmt, nullptr);
    sqlasetda(SQLA_OUTPUT_DA, 0, static_cast<uint16_t>(out.size()), out.data(), nullptr);
  }
  sqlacall(kind, section, in.size() > 0 ? SQLA_INPUT_DA : 0, out.size() > 0 ? SQLA_OUTPUT_DA : 0,
           nullptr);
  sqlastop(nullptr);
  return sqlca.sqlcode;
}

LONG ExecCount(USHORT section, USHORT stmt, std::initializer_list<sqla_setd_list> in,
               ULONG* count) {
  // The count goes through sCount so that a failing statement cannot disturb the caller's
  // variable.
  LONG rc = Exec(SQLA_EXECUTE, section, stmt, in, {Int(&sCount)});
  if (rc == 0) *count = static_cast<ULONG>(sCount);
  return rc;
}

}  // namespace finsql

namespace finsql {

void CauseInWords(LONG code, PSZ text, size_t size) {
  const char* words = SqlCodeWords(code);
  CHAR detail[256] = "";
  if (words == nullptr) {  // a code of the database's own: its message says what
    if (sqlaintp(detail, sizeof detail, 0, &sqlca) <= 0) CopyText(detail, "no cause given");
    words = detail;
  }
  std::snprintf(text, size, "%s (SQL code %d)", words, int(code));
}

}  // namespace finsql
