// Wrappers around the store calls (linked with --wrap), recording what the readers hand over.
#include <cstdio>

#include "exchange_fixture.h"

// Linked with --wrap, a call to DBCommit lands in __wrap_DBCommit, which notes it in the shared
// g_rec, then fails on request or goes on to __real_DBCommit. MEMORIZED, CLASS and ACC_ADDRESS
// inserts end in g_rec and never reach the store. Counts run on until a test resets them.
StoreRecorder g_rec;

extern "C" {
LONG __real_DBInsertAccountInfo(ACC_INFO*, BOOL, PSZ);
LONG __real_DBUpdateAccountInfoCross(ACC_INFO*);
LONG __real_DBInsertSplitInfo(SPLIT_INFO*);
LONG __real_DBInsertBudget(BUDGET*);
LONG __real_DBCommit(void);
LONG __real_DBInsertAccount(ACCOUNT*);

LONG __wrap_DBInsertAccount(ACCOUNT* a) {
  ++g_rec.accountInserts;
  return g_rec.failAccountInsert ? 112 : __real_DBInsertAccount(a);
}

LONG __wrap_DBInsertMemorized(MEMORIZED* m) {
  m->Record_Number = ULONG(g_rec.memorized.size() + 1);
  g_rec.memorized.push_back(*m);
  return 0;
}
LONG __wrap_DBSelectMemorized(MEMORIZED*) { return g_rec.memorizedFound ? 0 : 100; }
LONG __wrap_DBSelectClassName(CLASS* c) {
  for (const CLASS& k : g_rec.classes)
    if (std::strcmp(k.Name, c->Name) == 0) return 0;
  return 100;
}
LONG __wrap_DBInsertClass(CLASS* c) {
  g_rec.classes.push_back(*c);
  return 0;
}
LONG __wrap_DBInsertAcc_Address(ACC_ADDRESS* a) {
  g_rec.addresses.push_back(*a);
  return 0;
}
LONG __wrap_DBInsertSplitInfo(SPLIT_INFO* s) {
  g_rec.splits.push_back(*s);
  return __real_DBInsertSplitInfo(s);
}
// Recorded before the failure check, so a refused budget is still in g_rec.budgets.
LONG __wrap_DBInsertBudget(BUDGET* b) {
  g_rec.budgets.push_back(*b);
  if (g_rec.failBudgets) return 112;
  return __real_DBInsertBudget(b);
}
// With failCommitAt = 3, two commits pass and only the third fails; nothing is rolled back, so its
// entries stay in the open unit.
LONG __wrap_DBCommit(void) {
  if (++g_rec.commits == g_rec.failCommitAt) return -911;
  return __real_DBCommit();
}
LONG __wrap_DBInsertAccountInfo(ACC_INFO* a, BOOL b, PSZ err) {
  ++g_rec.entryInserts;
  if (g_rec.beforeEntryInsert) g_rec.beforeEntryInsert(g_rec.entryInserts);
  if (g_rec.entryInserts == g_rec.failEntryInsertAt) {
    // A caller's err buffer must hold 512 bytes.
    if (g_rec.failEntryText != nullptr && err != nullptr)
      std::snprintf(err, 512, "%s", g_rec.failEntryText);
    return 112;
  }
  return __real_DBInsertAccountInfo(a, b, err);
}
// Updates with CrossNum 0 pass even when failCrossLink is set.
LONG __wrap_DBUpdateAccountInfoCross(ACC_INFO* a) {
  if (g_rec.failCrossLink && a->CrossNum != 0) return 112;
  return __real_DBUpdateAccountInfoCross(a);
}
}
