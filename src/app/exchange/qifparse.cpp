#include "qifparse.h"

#include <algorithm>
#include <cstring>

#include "entryvalues.h"
#include "fieldtext.h"
#include "qifdate.h"
#include "textfile.h"
#include "texthelpers.h"

namespace exchange {

namespace {

// A category's full name holds at most this many characters.
constexpr size_t kMaxCategoryFullName = 254;
// Category names are cut to this many characters.
constexpr size_t kCategoryNameWidth = 40;

// The full name a category path would get: its non-empty parts, each cut to the width of a
// name, joined with ':'.
size_t FullNameLength(std::string_view path) {
  size_t length = 0, parts = 0;
  size_t start = 0;
  for (;;) {
    size_t colon = path.find(':', start);
    std::string_view part = path.substr(start, colon == path.npos ? path.npos : colon - start);
    if (!part.empty()) {
      length += std::min(part.size(), kCategoryNameWidth);
      ++parts;
    }
    if (colon == path.npos) break;
    start = colon + 1;
  }
  return length + (parts > 0 ? parts - 1 : 0);
}

// Whether a QIF date (as the reader writes it) is a real date the program reads back.
bool AcceptedDate(const char* qifDate) {
  char date[11];
  return ReadDate(qifDate, date);
}

// Every character of text but those in drop.
std::string Without(std::string_view text, std::string_view drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

USHORT AccountTypeWord(std::string_view word, USHORT current) {
  static const struct {
    const char* word;
    USHORT type;
  } kWords[] = {{"Bank", 1}, {"CCard", 3}, {"Cash", 4}, {"Oth L", 6}, {"Oth A", 7}, {"Invst", 8}};
  for (const auto& w : kWords)
    if (EqualsNoCase(word, w.word)) return w.type;
  return current;
}

void HolderAndName(std::string_view value, ACCOUNT* a) {
  size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    CopyText(a->Account_Holder, value);
    a->Account_Name[0] = '\0';
    return;
  }
  CopyText(a->Account_Holder, value.substr(0, colon));
  std::string_view rest = value.substr(colon + 1);
  CopyText(a->Account_Name, rest.substr(0, rest.find(':')));
}

// A header's text as a report shows it: control characters (a NUL, a tab) as \xNN.
std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.push_back(char(c));
    }
  }
  if (text.size() > 60) out += "...";
  return out;
}

}  // namespace

QifParser::QifParser(QifHandler& handler) : handler_(handler) {
  std::memset(&category_.Category, 0, sizeof category_.Category);
  std::memset(&account_, 0, sizeof account_);
  std::memset(&memorized_, 0, sizeof memorized_);
  std::memset(&class_, 0, sizeof class_);
  ClearEntry();
}

void QifParser::ClearEntry() {
  std::memset(&entry_.Acc_Info, 0, sizeof entry_.Acc_Info);
  entry_.Addresses.clear();
  entry_.Splits.clear();
  entry_.SplitCategories.clear();
  entry_.Refusal.clear();
  entry_.Category.clear();
  entry_.bImageSeen = entry_.bImage = false;
  entry_.ulImage = 0;
}

// Refuses the record being read: nothing of it is stored, and the end report names it.
void QifParser::Refuse(const std::string& why, std::string_view text) {
  if (!entry_.Refusal.empty()) return;  // the first reason counts
  entry_.Refusal = Refusal("line " + std::to_string(ulLine_), why, text);
}

// An amount of the file, written with or without thousands separators (the characters of
// drop are left out first). One that is no amount, or none a store keeps, refuses the
// record being read and gives 0.
double QifParser::Amount(std::string_view v, std::string_view drop) {
  double amount = 0;
  const AmountCheck check = ReadAmount(Without(v, drop), &amount);
  if (!AmountRefused(check)) return amount;
  Refuse(AmountRefusal(check), v);
  return 0;
}

// S line: a new split; its category is the handler's to find or create.
void QifParser::OpenSplit(std::string_view value) {
  SPLIT_INFO s;
  std::memset(&s, 0, sizeof s);
  if (FullNameLength(value) > kMaxCategoryFullName)
    Refuse("category path longer than 254 characters", value);
  entry_.Splits.push_back(s);
  entry_.SplitCategories.emplace_back(value);
}

// The address (A) and split (S, E, $) lines a register entry and a memorized transaction
// share: false for any other letter.
bool QifParser::AddressOrSplitLine(char letter, std::string_view v) {
  switch (letter) {
    case 'A': entry_.Addresses.emplace_back(v.substr(0, 60)); return true;
    case 'S': OpenSplit(v); return true;
    case 'E':
      if (!entry_.Splits.empty()) CopyText(entry_.Splits.back().Memo, v);
      return true;
    case '$':
      if (!entry_.Splits.empty()) entry_.Splits.back().Amount = Amount(v);
      return true;
    default: return false;
  }
}

void QifParser::Header(std::string_view h) {
  section_ = kQifNone;
  PCSZ pszType = "";
  if (StartsWithNoCase(h, "Type:Bank")) {
    section_ = kQifRegister, pszType = "CHECKING", entry_.bBankOrCard = true;
  } else if (StartsWithNoCase(h, "Type:Cash")) {
    section_ = kQifRegister, pszType = "CASH";
  } else if (StartsWithNoCase(h, "Type:Invst")) {
    section_ = kQifRegister, pszType = "INVESTMENT";
  } else if (StartsWithNoCase(h, "Type:Oth A")) {
    section_ = kQifRegister, pszType = "ASSET";
  } else if (StartsWithNoCase(h, "Type:Oth L")) {
    section_ = kQifRegister, pszType = "LIABILITY";
  } else if (StartsWithNoCase(h, "Type:CCard")) {
    // A credit-card register keeps its account a credit-card account, so a file the QIF
    // writer made reads back with the type it was written with.
    section_ = kQifRegister, pszType = "CREDIT CARD", entry_.bBankOrCard = true;
  } else if (StartsWithNoCase(h, "Type:Cat")) {
    section_ = kQifCategories;
  } else if (StartsWithNoCase(h, "Option:")) {
    if (StartsWithNoCase(h.substr(7), "AutoSwitch")) bOption_ = true;
  } else if (StartsWithNoCase(h, "Clear:")) {
    if (StartsWithNoCase(h.substr(6), "AutoSwitch")) bOption_ = false;
  } else if (StartsWithNoCase(h, "Account")) {
    section_ = bOption_ ? kQifAccountList : kQifAccountHeader;
  } else if (StartsWithNoCase(h, "Type:Memorized")) {
    section_ = kQifMemorized;
  } else if (StartsWithNoCase(h, "Type:Class")) {
    section_ = kQifClasses;
  } else {
    // A section this program does not read, or a header damaged (a NUL, a cut word): it is
    // named, and so is every record in it.
    const std::string header = "!" + Printable(h);
    handler_.Refused("line " + std::to_string(ulLine_) + ": the section header " + header +
                     " names no section this program reads; its records are skipped");
    unread_ = "in the section " + header + " of line " + std::to_string(ulLine_);
    return;
  }
  bRecognised_ = true;
  unread_ = "after the header of line " + std::to_string(ulLine_) + " (it opens no section)";
  if (section_ == kQifRegister) handler_.RegisterType(pszType);
}

void QifParser::EndRegisterEntry() {
  if (!entry_.Refusal.empty()) {
    handler_.Refused(entry_.Refusal);
    ClearEntry();
    return;
  }
  entry_.ulLine = ulLine_;
  entry_.bAccountUsed = false;
  handler_.Entry(entry_);
  if (entry_.bAccountUsed) std::memset(&account_, 0, sizeof account_);
  if (handler_.Stopped()) return;
  ClearEntry();
}

void QifParser::RegisterLine(char letter, std::string_view v) {
  if (AddressOrSplitLine(letter, v)) return;
  ACC_INFO& info = entry_.Acc_Info;
  switch (letter) {
    case 'D':
      CopyText(info.Acc_Date, QifDateText(TrimBlanks(v)));
      if (!AcceptedDate(info.Acc_Date)) Refuse(DATE_REFUSAL, v);
      break;
    case 'T': info.Amount = Amount(v); break;
    case 'C': CopyText(info.Cleared, v.substr(0, 1)); break;
    case 'N': CopyText(info.Chk_Num, v); break;
    case 'P': CopyText(info.Payee, v); break;
    case 'M': CopyText(info.Memo, v); break;
    case 'L':
      if (!v.empty() && v[0] != '[' && FullNameLength(v) > kMaxCategoryFullName)
        Refuse("category path longer than 254 characters", v);
      entry_.Category.assign(v);
      break;
    case 'I':
      if (entry_.bImageSeen) break;  // only the first I line of an entry counts
      entry_.bImageSeen = true;
      handler_.Image(v, entry_);
      break;
    case '^': EndRegisterEntry(); break;
    default: break;
  }
}

void QifParser::CategoryPath(std::string_view value) {
  if (FullNameLength(value) > kMaxCategoryFullName) {
    Refuse("category path longer than 254 characters", value);
    return;
  }
  std::vector<std::string_view> parts = CutAt(value, ':');
  CopyText(category_.Category.Name, parts.back());
  parts.pop_back();
  category_.Category.Parent = handler_.CategoryParent(parts);
}

void QifParser::EndCategory() {
  if (!entry_.Refusal.empty())
    handler_.Refused(entry_.Refusal);
  else
    handler_.Category(category_);
  entry_.Refusal.clear();
  std::memset(&category_.Category, 0, sizeof category_.Category);
  category_.Budgets.clear();
}

void QifParser::CategoryLine(char letter, std::string_view v) {
  CATEGORY& c = category_.Category;
  switch (letter) {
    case 'D': CopyText(c.Descrip, v); break;
    case 'N': CategoryPath(v); break;
    case 'I': c.Cat_Type = 0; break;
    case 'E': c.Cat_Type = 1; break;
    case 'B': {
      BUDGET b;
      std::memset(&b, 0, sizeof b);
      b.Amount = Amount(v, ", ");
      category_.Budgets.push_back(b);
      c.Budget = 1;
      break;
    }
    case '^': EndCategory(); break;
    default: break;
  }
}

void QifParser::AccountLine(char letter, std::string_view v) {
  switch (letter) {
    case 'D': CopyText(account_.Comments, TrimRight(v)); break;
    case 'T': account_.Account_Type = AccountTypeWord(v, account_.Account_Type); break;
    case 'N': HolderAndName(v, &account_); break;
    case 'L':
      if (section_ == kQifAccountList) account_.Account_Limit = LeadingNumber(Without(v, ","));
      break;
    case '^':
      handler_.Account(account_, section_ == kQifAccountList);
      std::memset(&account_, 0, sizeof account_);
      break;
    default: break;
  }
}

void QifParser::EndMemorized() {
  if (!entry_.Refusal.empty())
    handler_.Refused(entry_.Refusal);
  else
    handler_.Memorized(memorized_, entry_);
  std::memset(&memorized_, 0, sizeof memorized_);
  entry_.Splits.clear();
  entry_.SplitCategories.clear();
  entry_.Refusal.clear();
  entry_.Addresses.clear();
}

void QifParser::MemorizedLine(char letter, std::string_view v) {
  if (AddressOrSplitLine(letter, v)) return;
  switch (letter) {
    case 'T': memorized_.Amount = Amount(v); break;
    case 'P': CopyText(memorized_.Payee, v); break;
    case 'M': CopyText(memorized_.Memo, v); break;
    case 'L':
      if (const ULONG number = handler_.MemorizedCategory(v)) memorized_.Category = number;
      break;
    case 'K': {
      static const char kTypes[] = "CDEIP";
      const char* p = v.empty() ? nullptr : std::strchr(kTypes, v[0]);
      if (p && *p) memorized_.Trans_Type = USHORT(p - kTypes + 1);
      break;
    }
    case '^': EndMemorized(); break;
    default: break;
  }
}

void QifParser::ClassLine(char letter, std::string_view v) {
  switch (letter) {
    case 'D': CopyText(class_.Descrip, v); break;
    case 'N': CopyText(class_.Name, v); break;
    case '^':
      handler_.Class(class_);
      std::memset(&class_, 0, sizeof class_);
      break;
    default: break;
  }
}

// A line outside every section read: a record it ends (or a blank "^") is named as skipped.
void QifParser::UnreadLine(char letter) {
  if (letter == '^') {
    EndUnreadRecord(ulLine_);
    return;
  }
  if (!bUnreadRecord_) ulUnreadFirst_ = ulLine_;
  bUnreadRecord_ = true;
}

// The record outside every section read that line ulLast ends, if one is open, named as
// skipped.
void QifParser::EndUnreadRecord(ULONG ulLast) {
  if (!bUnreadRecord_) return;
  bUnreadRecord_ = false;
  const std::string where = ulUnreadFirst_ < ulLast ? "lines " + std::to_string(ulUnreadFirst_) +
                                                          "-" + std::to_string(ulLast)
                                                    : "line " + std::to_string(ulLast);
  handler_.Refused(where + ": a record " + unread_ + " was skipped");
}

void QifParser::Line(std::string_view line, ULONG number) {
  ulLine_ = number;
  if (line.empty()) return;
  char letter = line[0];
  std::string_view v = line.substr(1);
  if (letter == '!') {
    // A section ends: the handler stores its register entries first.
    bOpenRecord_ = false;
    if (section_ == kQifNone) EndUnreadRecord(number - 1);  // a record cut off by the header
    bHeaderSeen_ = true;
    handler_.SectionEnds();
    if (!handler_.Stopped()) Header(v);
    return;
  }
  if (letter == '^' && section_ != kQifNone) bRecognised_ = true;
  bOpenRecord_ = letter != '^' && section_ != kQifNone;
  switch (section_) {
    case kQifRegister: RegisterLine(letter, v); break;
    case kQifCategories: CategoryLine(letter, v); break;
    case kQifAccountList:
    case kQifAccountHeader: AccountLine(letter, v); break;
    case kQifMemorized: MemorizedLine(letter, v); break;
    case kQifClasses: ClassLine(letter, v); break;
    default: UnreadLine(letter); break;
  }
}

void QifParser::End() {
  if (handler_.Stopped()) return;
  // A record cut off by the end of a file that has a header (text without any is no QIF file).
  if (section_ == kQifNone && bHeaderSeen_) EndUnreadRecord(ulLine_);
  if (!bOpenRecord_) return;
  // Files from several banks end their last record without "^".
  const ULONG last = ulLine_;
  Line("^", last);
}

bool ParseQif(std::string_view text, QifHandler& handler) {
  QifParser parser(handler);
  // A byte-order mark is dropped, as a file's reading drops it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LineReader lines(text);
  std::string_view line;
  ULONG number = 0;
  while (!handler.Stopped() && lines.Next(&line)) parser.Line(line, ++number);
  parser.End();
  return parser.Recognised();
}

}  // namespace exchange
