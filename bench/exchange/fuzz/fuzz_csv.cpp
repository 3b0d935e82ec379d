// Any bytes as a CSV file.
#include "csvfile.h"
#include "fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStoreReady();
  FuzzWriteFile("in.csv", data, size);
  ACCOUNT a = FuzzTarget();
  ULONG d = 0, w = 0, i = 0;
  ImportCSV("in.csv", &a, &d, &w, &i, NULLHANDLE, 0, 0);
  return 0;
}
