// Any bytes as a QIF file, imported with each flag combination.
#include "fuzz_store.h"
#include "qifreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStoreReady();
  FuzzWriteFile("in.qif", data, size);
  ACCOUNT a = FuzzTarget();
  ULONG d = 0, w = 0, i = 0;
  SHORT flags = size ? SHORT(data[0] & 3) : 0;
  ImportQIF("in.qif", &a, &d, &w, &i, NULLHANDLE, 0, SHORT(flags & 1), SHORT(flags >> 1));
  return 0;
}
