// Any bytes as the text of an OFX statement, through the parser alone; the tree is walked and
// released.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ofxreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OFX_FILE_STRUCT f;
  std::memset(&f, 0, sizeof f);
  ParseOFX(std::string(reinterpret_cast<const char*>(data), size), &f);
  size_t n = 0;
  for (const STMTTRN_STRUCT* t = f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn; t;
       t = t->Next)
    n += std::strlen(t->NAME) + std::strlen(t->MEMO) + std::strlen(t->DTPOSTED);
  for (LONG i = 0; i < f.OFX.sCCMsgSrSV1Count; ++i)
    n += std::strlen(f.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS.BankAcctFrom.AcctID);
  n += std::strlen(f.NEWFILEUID) + std::strlen(f.OFX.SignOnMsg.SONRS.FI.Org);
  if (n == size_t(-1)) std::abort();
  FreeOFXStatement(&f);
  return 0;
}
