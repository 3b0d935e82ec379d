// Any bytes as a batch import list; a small QIF file "a.qif" lies beside it.
#include "batchimport.h"
#include "fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStoreReady();
  static const char kQif[] = "!Type:Bank\r\nD1/5/2003\r\nT-5\r\nL[X:Y]\r\n^\r\n";
  FuzzWriteFile("a.qif", reinterpret_cast<const uint8_t*>(kQif), sizeof kQif - 1);
  FuzzWriteFile("list.txt", data, size);
  RunBatchImport("list.txt");
  return 0;
}
