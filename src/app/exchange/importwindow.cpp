// The readers' entry points that show their progress in a dialog item and their messages in
// boxes: each reads through a WindowSink.
#include "batchimport.h"
#include "csvfile.h"
#include "importui.h"
#include "qifreader.h"
#include "receipts.h"

LONG ImportQIF(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* usChkImgs, HWND hWnd, SHORT sID, SHORT sCrossPost,
               SHORT sIgnoreDeposits) {
  // The sink lives on this stack frame, so the reader may use it only until it returns.
  exchange::WindowSink sink(hWnd, sID);
  return exchange::ImportQIF(pszFileName, Account, usDeposits, usWithdrawals, usChkImgs, sink,
                             sCrossPost, sIgnoreDeposits);
}

// The image counter and the cross-posting flag are accepted but unused: the caller's image count
// stays as it was, so it must be set beforehand if it is read afterwards.
LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* /*usChkImgs*/, HWND hWnd, SHORT sID, SHORT /*sCrossPost*/) {
  exchange::WindowSink sink(hWnd, sID);
  return exchange::ImportCSV(pszFileName, Account, usDeposits, usWithdrawals, sink);
}

LONG ImportSamsClubReceipts(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits,
                            ULONG* usWithdrawals, HWND hWnd, SHORT sID) {
  exchange::WindowSink sink(hWnd, sID);
  return exchange::ImportSamsClubReceipts(pszFileName, Account, usDeposits, usWithdrawals, sink);
}

ULONG RunBatchImport(PCSZ pszListFile) {
  // With no window, progress and status lines are dropped, while notes, questions and messages
  // still come up as boxes.
  exchange::WindowSink sink(NULLHANDLE, 0);
  return exchange::RunBatchImport(pszListFile, sink);
}
