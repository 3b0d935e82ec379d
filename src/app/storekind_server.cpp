// Linked into the PostgreSQL edition (TOVARIN): its store talks to a database server whose
// connection can be lost.
#include "storewords.h"

int iEditionStoreKind = int(StoreKind::kServer);
