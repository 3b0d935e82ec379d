#include "finsql_frame.h"

#include <cstring>
#include <vector>

#include "finsql_package.h"

namespace finsql {

struct sqlca sqlca;
SHORT sDBConnected = 0;
SHORT szNull1, szNull2, szNull3, szNull4, szNull5;
SHORT sCount;
sqla_blob_file BlobChkImg;
LONG BlobAccountRef;
SHORT lobind;

LONG Exec(USHORT kind, USHORT section, USHORT stmt, std::span<const sqla_setd_list> in,
          std::span<const sqla_setd_list> out) {
  sqlastrt(&kFinsqlProgramId, &kFinsqlRuntimeInfo, &sqlca);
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
  LONG rc = Exec(SQLA_EXECUTE, section, stmt, in, {Small(&sCount)});
  if (rc == 0) *count = static_cast<ULONG>(sCount);
  return rc;
}

}  // namespace finsql
