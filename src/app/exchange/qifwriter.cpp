#include "qifwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datehelpers.h"
#include "exportopen.h"
#include "store.h"

namespace {

// Category trees are at most this deep; a deeper one can only be a damaged tree.
constexpr int kMaxCategoryDepth = 64;

// A fixed text field up to its NUL (or its end) without its trailing blanks.
template <size_t N>
std::string_view Text(const char (&field)[N]) {
  std::string_view s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// value with two decimals, in the C locale, at least `width` characters (blanks before).
std::string Fixed2(double value, size_t width = 1) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  std::string s(buf, res.ptr);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// "holder:name", or "holder" when the name is empty.
std::string HolderAndName(const ACCOUNT& a) {
  std::string s(Text(a.Account_Holder));
  std::string_view name = Text(a.Account_Name);
  if (!name.empty()) {
    s += ':';
    s += name;
  }
  return s;
}

void AccountRecord(HQIFFILE hFile, const ACCOUNT& a, size_t limitWidth) {
  hFile->Line("N" + HolderAndName(a));
  hFile->Write("T");
  hFile->Line(QIFTypeWord(a.Account_Type));
  if (a.Account_Type == 3) hFile->Line("L" + Fixed2(a.Account_Limit, limitWidth));
  hFile->Line("^");
}

// Month, day and year of a stored date: the fixed positions of a ten-character text, or the
// numbers between '/' and '-' of a shorter one (as some stores keep imported dates).
bool DateParts(std::string_view d, int* month, int* day, int* year) {
  auto number = [](std::string_view s, int* out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), *out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
  };
  if (d.size() == 10)
    return number(d.substr(0, 2), month) && number(d.substr(3, 2), day) &&
           number(d.substr(6, 4), year);
  size_t a = d.find_first_of("/-");
  if (a == std::string_view::npos) return false;
  size_t b = d.find_first_of("/-", a + 1);
  if (b == std::string_view::npos) return false;
  if (!number(d.substr(0, a), month) || !number(d.substr(a + 1, b - a - 1), day) ||
      !number(d.substr(b + 1), year))
    return false;
  if (*year < 100) *year += *year >= 80 ? 1900 : 2000;
  return true;
}

// The date as MM-DD-YYYY (the form NumberDate reads), empty when it holds no date.
std::string Normalised(std::string_view d) {
  int m = 0, day = 0, y = 0;
  if (!DateParts(d, &m, &day, &y) || m < 0 || m > 99 || day < 0 || day > 99 || y < 0 ||
      y > 9999)
    return std::string(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, day, y);
  return buf;
}

}  // namespace

PCSZ QIFTypeWord(ULONG ulAccountType) {
  switch (ulAccountType) {
    case 1:
    case 2: return "Bank";
    case 3: return "CCard";
    case 4: return "Cash";
    case 5:
    case 8: return "Invst";
    case 6:
    case 10:
    case 11:
    case 12: return "Oth L";
    case 7:
    case 9: return "Oth A";
    default: return "Bank";
  }
}

namespace {

void WriteCategoryLevel(HQIFFILE hFile, ULONG ulParent, const std::string& prefix, int depth) {
  if (depth > kMaxCategoryDepth) return;
  CATEGORY key;
  std::memset(&key, 0, sizeof key);
  key.Record_Number = ulParent;
  ULONG count = 0;
  if (DBSelectNumCategory(&key, &count) != 0 || count == 0) return;
  std::vector<CATEGORY> children;
  children.reserve(count);
  std::memset(&key, 0, sizeof key);
  key.Record_Number = ulParent;
  if (DBOpenCategoryCursor(&key) != 0) return;
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  while (children.size() < count && DBFetchCategoryCursor(&c) == 0) {
    children.push_back(c);
    std::memset(&c, 0, sizeof c);
  }
  DBCloseCategoryCursor();

  for (const CATEGORY& child : children) {
    std::string_view name = Text(child.Name);
    std::string_view descrip = Text(child.Descrip);
    if (!name.empty()) hFile->Line("N" + prefix + std::string(name));
    if (!descrip.empty()) hFile->Line("D" + std::string(descrip));
    if (child.Cat_Type == 0) hFile->Line("I");
    if (child.Cat_Type == 1) hFile->Line("E");
    hFile->Line("^");
    if (child.Record_Number == 0 || child.Record_Number == ulParent) continue;
    WriteCategoryLevel(hFile, child.Record_Number, prefix + std::string(name) + ":", depth + 1);
  }
}

}  // namespace

LONG WriteCategories(HQIFFILE hFile, ULONG ulParent, PCSZ pszParent) {
  if (ulParent == 0) hFile->Line("!Type:Cat");
  WriteCategoryLevel(hFile, ulParent, pszParent ? pszParent : "", 0);
  return 0;
}

LONG WriteQIFAccount(HQIFFILE hFile, const ACCOUNT* Account) {
  AccountRecord(hFile, *Account, 6);
  return 0;
}

LONG WriteAccounts(HQIFFILE hFile, ACCOUNT* Account) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = Account->Record_Number;
  LONG rc = DBSelectAccountFromNumber(&a);
  if (rc != 0) return rc;
  *Account = a;
  hFile->Line("!Account");
  WriteQIFAccount(hFile, &a);

  // The accounts linked by transfers, collected first so that no other store call runs
  // while the cursor is open.
  std::vector<USHORT> linked;
  auto link = [&](USHORT n) {
    if (n != 0 && n != a.Record_Number &&
        std::find(linked.begin(), linked.end(), n) == linked.end())
      linked.push_back(n);
  };
  ACC_INFO key;
  std::memset(&key, 0, sizeof key);
  key.CrossAcc = a.Record_Number;
  ACC_INFO row;
  if (DBOpenCrossAccCursor(&key) == 0) {
    std::memset(&row, 0, sizeof row);
    while (DBFetchCrossAccCursor(&row) == 0) {
      link(row.CrossRec);
      std::memset(&row, 0, sizeof row);
    }
    DBCloseCrossAccCursor();
  } else {
    // A store that lists no transfer partners (the flat-file store answers 100) still keeps
    // the other account in each transfer entry and its mirror: the register names them, in
    // register order, so that the list is the same whichever store wrote the file.
    std::memset(&key, 0, sizeof key);
    key.Account_Ref = a.Record_Number;
    if (DBOpenAccount_InfoCursor(&key) == 0) {
      std::memset(&row, 0, sizeof row);
      while (DBFetchAccount_InfoCursor(&row) == 0) {
        link(row.CrossAcc);
        std::memset(&row, 0, sizeof row);
      }
      DBCloseAccount_InfoCursor();
    }
  }
  for (USHORT n : linked) {
    ACCOUNT other;
    std::memset(&other, 0, sizeof other);
    other.Record_Number = n;
    if (DBSelectAccountFromNumber(&other) == 0) WriteQIFAccount(hFile, &other);
  }
  return 0;
}

namespace {

// The names an export's entries link to, each looked up once: a register names few accounts
// and categories many times over.
class LinkNames {
 public:
  // "[Holder:Name]" of a transfer's account; "" when the account is unreadable.
  const std::string& Transfer(USHORT number) {
    auto it = transfers_.find(number);
    if (it != transfers_.end()) return it->second;
    ACCOUNT other;
    std::memset(&other, 0, sizeof other);
    other.Record_Number = number;
    std::string name;
    if (DBSelectAccountFromNumber(&other) == 0) name = "[" + HolderAndName(other) + "]";
    return transfers_.emplace(number, std::move(name)).first->second;
  }

  // The category's full name; "" when no name can be made.
  const std::string& Category(ULONG number) {
    auto it = categories_.find(number);
    if (it != categories_.end()) return it->second;
    CATEGORY c;
    std::memset(&c, 0, sizeof c);
    c.Record_Number = number;
    char full[256] = "";
    std::string name;
    if (DBMakeCategoryName(&c, full) == 0) {
      full[sizeof full - 1] = '\0';
      name = full;
    }
    return categories_.emplace(number, std::move(name)).first->second;
  }

 private:
  std::unordered_map<ULONG, std::string> transfers_;
  std::unordered_map<ULONG, std::string> categories_;
};

// The D line's date: MM/DD/YY, with an apostrophe before the year after 1999 (l2000 is
// 12-31-1999's day number).
void AppendEntryDate(std::string& rec, const std::string& date, LONG lDay, LONG l2000) {
  rec += 'D';
  if (date.size() == 10) {
    rec.append(date, 0, 2);
    rec += '/';
    rec.append(date, 3, 2);
    rec += lDay > l2000 ? '\'' : '/';
    rec.append(date, 8, 2);
  } else {
    rec += date;
  }
}

// The rest of an entry's record after its date.
void AppendEntryBody(std::string& rec, const ACC_INFO& e, LinkNames& names) {
  const std::string amount = Fixed2(e.Amount);
  rec += "\r\nU" + amount + "\r\nT" + amount + "\r\n";
  std::string_view cleared = Text(e.Cleared);
  if (!cleared.empty()) rec.append("C").append(cleared).append("\r\n");
  std::string_view chk = Text(e.Chk_Num);
  if (!chk.empty()) rec.append("N").append(chk).append("\r\n");
  rec.append("P").append(Text(e.Payee)).append("\r\n");
  std::string_view memo = Text(e.Memo);
  if (!memo.empty()) rec.append("M").append(memo).append("\r\n");
  if (e.CrossAcc != 0) {
    const std::string& name = names.Transfer(e.CrossAcc);
    if (!name.empty()) rec.append("L").append(name).append("\r\n");
  } else if (e.Category != 0) {
    const std::string& name = names.Category(e.Category);
    if (!name.empty()) rec.append("L").append(name).append("\r\n");
  }
  rec += "^\r\n";
}

}  // namespace

LONG WriteAccount_Info(HQIFFILE hFile, const ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd) {
  hFile->Line("!Account");
  AccountRecord(hFile, *Account, 4);
  hFile->Line(std::string("!Type:") + QIFTypeWord(Account->Account_Type));

  const bool bRange = pszStart != nullptr && pszStart[0] != '\0';
  const LONG lStart = bRange ? NumberDate(Normalised(pszStart).c_str()) : 0;
  const LONG lEnd = bRange && pszEnd ? NumberDate(Normalised(pszEnd).c_str()) : 0;
  const LONG l2000 = NumberDate("12-31-1999");
  LinkNames names;

  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = Account->Record_Number;
  if (DBOpenAccount_InfoCursor(&e) != 0) return 0;
  std::string rec;
  for (;;) {
    std::memset(&e, 0, sizeof e);
    if (DBFetchAccount_InfoCursor(&e) != 0) break;
    const std::string date = Normalised(Text(e.Acc_Date));
    const LONG lDay = NumberDate(date.c_str());
    if (bRange && (lDay < lStart || lDay > lEnd)) continue;
    rec.clear();
    AppendEntryDate(rec, date, lDay, l2000);
    AppendEntryBody(rec, e, names);
    hFile->Write(rec);
  }
  DBCloseAccount_InfoCursor();
  return 0;
}

LONG ExportQIF(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd) {
  ACCOUNT a;
  exchange::OutputFile file;
  const LONG rc = exchange::OpenExport(pszFileName, Account, &a, &file);
  if (rc != 0) return rc;
  WriteCategories(&file, 0, "");
  file.Line("!Option:AutoSwitch");
  if (WriteAccounts(&file, &a) != 0) return DB_NOT_FOUND;
  *Account = a;
  file.Line("!Clear:AutoSwitch");
  WriteAccount_Info(&file, &a, pszStart, pszEnd);
  return LONG(file.Commit());
}
