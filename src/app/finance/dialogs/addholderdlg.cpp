#include "addholderdlg.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogplace.h"
#include "entryvalues.h"
#include "globals.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "records.h"
#include "store.h"

namespace finance {

namespace {

constexpr ULONG kRecordItem = 600;

void ReadItem(HWND hwnd, ULONG id, char* field, LONG size) {
  WinQueryDlgItemText(hwnd, id, size, field);
}

// Refuses the field id: the "Entry Error" box, then the focus on the field; the dialog stays
// with what was typed.
void Refuse(HWND hwnd, ULONG id, const std::string& text) {
  WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Entry Error", 0, MB_CANCEL | MB_ERROR);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, id));
}

// The typed fields, checked: a holder and a name (not blanks only), and dates that are real
// dates from 1980 to 2079 (or empty), which are written as MM-DD-YYYY. FALSE when one is
// refused (a box said which); *account is then unchanged.
bool ReadFields(HWND hwnd, ACCOUNT* account) {
  ACCOUNT a = *account;
  ReadItem(hwnd, 102, a.Account_Holder, sizeof a.Account_Holder);
  ReadItem(hwnd, 104, a.Account_Name, sizeof a.Account_Name);
  ReadItem(hwnd, 106, a.Account_Number, sizeof a.Account_Number);
  const struct {
    ULONG id;
    const char* text;
    const char* refusal;
  } names[] = {{102, a.Account_Holder, "Holder Name: an account needs the name of its holder."},
               {104, a.Account_Name, "Account Name: an account needs a name."}};
  for (const auto& n : names) {
    if (std::strspn(n.text, " ") == std::strlen(n.text)) {
      Refuse(hwnd, n.id, n.refusal);
      return false;
    }
  }
  const struct {
    ULONG id;
    const char* label;
    char* field;
  } dates[] = {{110, "Active From Date", a.Active_From}, {112, "Active To Date", a.Active_To}};
  for (const auto& d : dates) {
    char typed[11] = "";
    ReadItem(hwnd, d.id, typed, sizeof typed);
    if (std::strspn(typed, " ") == std::strlen(typed)) {
      d.field[0] = '\0';
    } else if (!ReadDate(typed, d.field)) {
      Refuse(hwnd, d.id, DateEntryError(d.label, typed));
      return false;
    }
  }
  *account = a;
  return true;
}

}  // namespace

MRESULT AddHolderDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      char szAddress[32];
      std::snprintf(szAddress, sizeof szAddress, "%" PRIuPTR, reinterpret_cast<uintptr_t>(mp2));
      WinSetDlgItemText(hwnd, kRecordItem, szAddress);
      // Each field takes as many characters as its record field keeps.
      for (ULONG id : {102u, 104u, 106u})
        WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(40), MPVOID);
      for (ULONG id : {110u, 112u})
        WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(10), MPVOID);
      if (lDBConnected == 0 && DBOpenAccount_TypesCursor() == 0) {
        WinSendDlgItemMsg(hwnd, 107, LM_DELETEALL, MPVOID, MPVOID);
        ACCOUNT_TYPES type;
        std::memset(&type, 0, sizeof type);
        while (DBFetchAccount_TypesCursor(&type) == 0) {
          type.Description[sizeof type.Description - 1] = '\0';
          WinSendDlgItemMsg(hwnd, 107, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                            MPFROMP(type.Description));
        }
        DBCloseAccount_TypesCursor();
      }
      CentreDialog(hwnd);
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
          char szAddress[32] = "";
          WinQueryDlgItemText(hwnd, kRecordItem, sizeof szAddress, szAddress);
          auto* account =
              reinterpret_cast<ACCOUNT*>(uintptr_t(std::strtoull(szAddress, nullptr, 10)));
          if (account != nullptr) {
            if (!ReadFields(hwnd, account)) return 0;
            const SHORT type = SHORT(SHORT1FROMMR(
                WinSendDlgItemMsg(hwnd, 107, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
            if (type >= 0) account->Account_Type = USHORT(type + 1);
            const bool expired =
                SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 113, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
            std::strcpy(account->Expired, expired ? "Y" : " ");
          }
          WinDismissDlg(hwnd, 1);
          return 0;
        }
        case DID_CANCEL:
          WinDismissDlg(hwnd, 0);
          return 0;
        default:
          return 0;  // "~No Help" and anything else: nothing
      }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace finance
