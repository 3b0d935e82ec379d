// Linked into the embedded-SQL edition (FINANCE): its store has no server to lose.
#include "storewords.h"

int iEditionStoreKind = int(StoreKind::kEmbeddedSql);
