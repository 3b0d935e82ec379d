#include "registerparts.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "accountslist.h"
#include "dosmemory.h"
#include "fieldtext.h"
#include "globals.h"
#include "pmdlg.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"

namespace finance {

ULONG GetRegisteryColor(USHORT AccountType, USHORT usLine) {
  if (usLine == 1) return 0xFBFBE3;
  switch (AccountType) {
    case 3:  // CREDIT CARD
    case 5:  // MONEY MARKET
      return 0xCEECF0;
    case 4:  // CASH
      return 0xFAF3C2;
    case 6:  // LIABILITY
      return 0xF7CECA;
    case 7:  // ASSET
      return 0x98DEAB;
    case 8:  // INVESTMENT
      return 0xD4E2D9;
    default:
      return 0xE1E4BE;
  }
}

void GetCreditHeading(ULONG Account_Type, PSZ pszMessage) {
  const char* text = "Payment";
  switch (Account_Type) {
    case 3: text = "Charge"; break;
    case 4: text = "Spend"; break;
    case 6: text = "Increase"; break;
    case 10: text = "Purchase"; break;
    default: break;
  }
  std::strcpy(pszMessage, text);
}

void GetDebitHeading(ULONG Account_Type, PSZ pszMessage) {
  const char* text = "Deposit";
  switch (Account_Type) {
    case 3: text = "Payment"; break;
    case 4: text = "Receive"; break;
    case 6: text = "Decrease"; break;
    case 10: text = "Payment"; break;
    default: break;
  }
  std::strcpy(pszMessage, text);
}

const char* PayeeHeading(ULONG Account_Type) { return Account_Type == 10 ? "Item" : "Payee"; }

const ACCOUNT* OpenAccount(const AccountsListState* a) {
  if (a->pAccountDisp == nullptr || a->ulListNum >= a->ulDisplayCount) return nullptr;
  return a->pAccountDisp[a->ulListNum];
}

void LoadRegister(RegisterState* pr, const ACCOUNT* account, BOOL bTrim) {
  RegisterState& r = *pr;
  DosFreeMem(r.pEntries);
  r.pEntries = nullptr;
  r.usNumRec = 0;
  if (account == nullptr || lDBConnected != 0) return;

  // An empty register is no news, unless its entries are not shown because the connection to
  // the database server was lost: that is said.
  const auto unread = [] {
    if (StoreConnectionLost())
      WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                    StoreFailureText("The register could not be read.").c_str(),
                    "Database Error", 0, MB_CANCEL);
  };
  ACC_INFO key{};
  key.Account_Ref = account->Record_Number;
  if (DBSelectAccount_InfoCount(&key) != 0) {
    unread();
    return;
  }
  if (key.Record_Number == 0) return;
  const ULONG count = key.Record_Number;
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, count * sizeof(ACC_INFO), fALLOC) != 0) return;
  r.pEntries = static_cast<ACC_INFO*>(mem);
  r.usNumRec = count;

  key = ACC_INFO{};
  key.Account_Ref = account->Record_Number;
  if (DBOpenAccount_InfoCursor(&key) != 0) {
    DosFreeMem(r.pEntries);  // the register opens empty, not with blank entries
    r.pEntries = nullptr;
    r.usNumRec = 0;
    unread();
    return;
  }
  // Transfers name few accounts many times: each is looked up once per load.
  std::map<USHORT, ACCOUNT> others;
  // Each entry is fetched straight into its slot (the array comes zero-filled). A fetch that
  // fails part way (a connection lost, a read error) ends the register at the entries read,
  // its half-filled slot blank again, and says so: the register is not shown as complete.
  for (ULONG i = 0; i < count; ++i) {
    ACC_INFO& row = r.pEntries[i];
    if (const LONG rc = DBFetchAccount_InfoCursor(&row); rc != 0) {
      row = ACC_INFO{};
      r.usNumRec = i;
      const std::string why = "Not every entry of the register could be read: " +
                              StoreCodeText(rc) + ".";
      WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, StoreFailureText(why).c_str(), "Database Error",
                    0, MB_CANCEL);
      break;
    }
    if (bTrim) {
      TrimTrailing(row.Payee);
      TrimTrailing(row.Memo);
    }
    if (row.CrossAcc != 0) {
      auto it = others.find(row.CrossAcc);
      if (it == others.end()) {
        ACCOUNT other{};
        other.Record_Number = row.CrossAcc;
        if (DBSelectAccountFromNumber(&other) != 0) other = ACCOUNT{};
        it = others.emplace(row.CrossAcc, other).first;
      }
      CopyText(row.CrossHolder, it->second.Account_Holder);
      CopyText(row.CrossName, it->second.Account_Name);
    }
  }
  DBCloseAccount_InfoCursor();
}

std::string CategoryFullName(ULONG ulCat, size_t cchMax) {
  std::string name;
  CATEGORY c{};
  c.Record_Number = ulCat;
  if (ulCat == 0 || DBSelectCategory(&c) != 0) return name;
  name = exchange::TrimRight(c.Name);
  // A category tree is far shallower than this; the bound only stops a damaged store.
  for (int depth = 0; depth < 64 && c.Parent != 0 && c.Parent != c.Record_Number; ++depth) {
    CATEGORY parent{};
    parent.Record_Number = c.Parent;
    if (DBSelectCategory(&parent) != 0) break;
    name = std::string(exchange::TrimRight(parent.Name)) + ":" + name;
    c = parent;
  }
  if (cchMax > 0 && name.size() > cchMax - 1) name.resize(cchMax - 1);
  return name;
}

std::string TransferOrCategoryText(const ACC_INFO& e) {
  std::string text;
  if (e.CrossNum != 0) {
    const std::string holder(exchange::TrimRight(e.CrossHolder));
    const std::string name(exchange::TrimRight(e.CrossName));
    text = "[" + holder + (name.empty() ? "" : ":" + name) + "]";
  } else if (e.Category != 0) {
    text = CategoryFullName(e.Category, 256);
  }
  if (text.size() > 89) text.resize(89);
  return text;
}

namespace {

// Where the text of a heading lies within its stretch.
void TextSpan(const HEADINGSPAN& h, LONG w, LONG* left, LONG* right) {
  *left = h.flags == 0x0540 ? (h.from + h.to - w) / 2 : h.from;
  *right = *left + w;
}

}  // namespace

void FitHeadings(HEADINGSPAN* h, const LONG* w, int n) {
  constexpr LONG kGap = 3;
  for (int i = 0; i < n; ++i) {
    const LONG extra = w[i] - (h[i].to - h[i].from);
    if (extra <= 0) continue;
    LONG left = 0, right = 0, leftRoom = 0, rightRoom = 0;
    if (i > 0 && h[i].flags == 0x0540) {
      TextSpan(h[i - 1], w[i - 1], &left, &right);
      leftRoom = std::max<LONG>(0, h[i].from - std::max(right, h[i - 1].from) - kGap);
    }
    if (i + 1 < n) {
      TextSpan(h[i + 1], w[i + 1], &left, &right);
      rightRoom = std::max<LONG>(0, std::min(left, h[i + 1].to) - h[i].to - kGap);
    }
    const LONG toRight = std::min(rightRoom, extra - std::min(leftRoom, extra / 2));
    const LONG toLeft = std::min(leftRoom, extra - toRight);
    h[i].from -= toLeft;
    h[i].to += toRight;
  }
}

}  // namespace finance
