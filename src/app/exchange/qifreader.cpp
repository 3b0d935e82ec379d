#include "qifreader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datedentries.h"
#include "datehelpers.h"
#include "dosclock.h"
#include "entryvalues.h"
#include "doserror.h"
#include "fieldtext.h"
#include "imagefile.h"
#include "globals.h"
#include "importui.h"
#include "pmdlg.h"
#include "qifdate.h"
#include "store.h"
#include "storewords.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

using exchange::EqualsNoCase;
using exchange::LeadingNumber;
using exchange::StartsWithNoCase;

// Sections of a QIF file.
enum : SHORT {
  kNone = 0,
  kRegister = 1,
  kCategories = 2,
  kAccountList = 3,
  kAccountHeader = 4,
  kMemorized = 6,
  kClasses = 7,
};

constexpr size_t kMaxImagePath = 255;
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

// The pieces of text between the separators sep.
std::vector<std::string_view> Pieces(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, p - start));
    start = p + 1;
  }
}

void TodayPadded(char* field, size_t size) {
  DATETIME dt;
  std::memset(&dt, 0, sizeof dt);
  DosGetDateTime(&dt);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dt.month, dt.day, dt.year);
  CopyText(field, size, buf);
}

// A register entry as it is stored: the entry with its category or transfer applied, its
// address lines, image and splits, and the number of the line that ended it.
struct ReadEntry {
  ACC_INFO Acc_Info;
  std::vector<std::string> Addresses;
  bool bImage = false;
  std::string szImage;
  ULONG ulImageSize = 0;
  std::vector<SPLIT_INFO> Splits;
  ULONG ulLine = 0;
};

struct QifReader {
  // Inputs.
  ACCOUNT Target;  // the account the register entries go to
  USHORT* usDeposits;
  USHORT* usWithdrawals;
  USHORT* usChkImgs;
  HWND hWnd;
  SHORT sID;
  SHORT sCrossPost;
  SHORT sIgnoreDeposits;

  // Working records.
  ACC_INFO Acc_Info;
  ACCOUNT Account1;
  CATEGORY Category;
  MEMORIZED Memorized;
  CLASS Class;
  ACCOUNT_TYPES QIFAccount_Types;
  bool bTypeFound = false;

  // Lists of the record being read.
  std::vector<std::string> Addresses;
  std::vector<SPLIT_INFO> Splits;
  bool bImageSeen = false;  // only the first I line of an entry counts
  bool bImage = false;
  std::string szImage;
  ULONG ulImageSize = 0;
  std::vector<BUDGET> Budgets;

  // Reader state.
  std::string Folder;  // the QIF file's folder: image paths are taken inside it
  ULONG ulLine = 0;    // the number of the line being read
  // The entry being read is refused (its amount, date or category path): why, with the line.
  std::string Refusal;
  std::string PendingL;            // the L line of the entry, applied when the entry ends
  std::vector<std::string> SplitCategories;  // the S line of each split, applied likewise
  std::vector<std::string> Skipped;  // every entry refused, for one report at the end
  SHORT QIFType = kNone;
  bool BankCCType = false;
  bool bOption = false;
  ULONG ulTotRecords = 0;
  bool bRecognised = false;  // a section header or a record end was seen
  bool bStop = false;  // the store failed: nothing more is stored or read
  bool bEnd = false;   // the reading ends here; what was read before is still stored
  LONG lResult = 0;

  // The register entries of the current section, read but not stored yet: a section's
  // entries are stored together, in date order, when the section ends.
  exchange::DatedEntries Pending;
  ReadEntry Stored;  // the entry being stored (kept to reuse its lists)

  // Category numbers already looked up or created in this file, by parent and name.
  std::map<std::pair<ULONG, std::string>, ULONG> CategoryCache;

  void ClearEntry() {
    std::memset(&Acc_Info, 0, sizeof Acc_Info);
    Acc_Info.Account_Ref = Target.Record_Number;
    Addresses.clear();
    Splits.clear();
    SplitCategories.clear();
    Refusal.clear();
    PendingL.clear();
    bImageSeen = bImage = false;
    szImage.clear();
    ulImageSize = 0;
  }

  // The number of category name under parent, or 0 when the store has none.
  ULONG FindCategory(ULONG parent, std::string_view name) {
    CATEGORY c;
    std::memset(&c, 0, sizeof c);
    c.Parent = parent;
    CopyText(c.Name, name);
    auto key = std::make_pair(parent, std::string(c.Name));
    auto it = CategoryCache.find(key);
    if (it != CategoryCache.end()) return it->second;
    if (DBSelectCategoryName(&c) != 0 || c.Record_Number == 0) return 0;
    CategoryCache.emplace(std::move(key), c.Record_Number);
    return c.Record_Number;
  }

  // Splits a category text "parent:name" at its first colon: the number of the top-level
  // category parent (0 when the store has none) and the name after the colon. A text without
  // a colon is a name under no parent.
  std::pair<ULONG, std::string_view> SplitCategory(std::string_view value) {
    size_t colon = value.find(':');
    if (colon == std::string_view::npos) return {0, value};
    return {FindCategory(0, value.substr(0, colon)), value.substr(colon + 1)};
  }

  // Creates category name under parent and answers its number, or 0 when it cannot.
  ULONG AddCategory(ULONG parent, std::string_view name, ULONG catType, PCSZ pszFailure) {
    CATEGORY c;
    std::memset(&c, 0, sizeof c);
    c.Parent = parent;
    CopyText(c.Name, name);
    CopyText(c.Descrip, "QIF Added");
    c.Cat_Type = catType;
    if (DBInsertCategory(&c) != 0) {
      char szText[128];
      std::snprintf(szText, sizeof szText, pszFailure, c.Name);
      exchange::ShowImportMessage(StoreFailureText(szText).c_str(), "Database Error",
                                  MB_CANCEL | MB_INFORMATION);
      return 0;
    }
    return FindCategory(parent, name);
  }

  // L line of a register entry naming a category path: every missing level is created and
  // the entry gets the deepest level.
  void RegisterCategory(std::string_view value) {
    ULONG parent = 0;
    for (std::string_view part : Pieces(value, ':')) {
      if (part.empty()) continue;
      ULONG number = FindCategory(parent, part);
      if (!number)
        number = AddCategory(parent, part, Acc_Info.Amount < 0 ? 1 : 0,
                             "Error inserting category %s");
      if (number) {
        Acc_Info.Category = number;
        parent = number;
      }
    }
  }

  // Looks up holder and name into Account1; creates the account when it is missing.
  // Returns false when it can be neither found nor created.
  bool FindOrCreateAccount(std::string_view holder, std::string_view name) {
    ACCOUNT wanted = Account1;
    CopyText(wanted.Account_Holder, holder);
    CopyText(wanted.Account_Name, name);
    ACCOUNT found = wanted;
    if (DBSelectAccount(&found) == 0) {
      Account1 = found;
      return true;
    }
    wanted.Account_Balance = 0;
    CopyText(wanted.Active_From, GetCurrentDate());
    CopyText(wanted.Active_To, "01/01/2100");
    CopyText(wanted.Comments, "Auto Imported");
    DBInsertAccount(&wanted);
    found = wanted;
    if (DBSelectAccount(&found) != 0) return false;
    Account1 = found;
    return true;
  }

  // L line of a register entry naming a transfer "[holder:name]".
  void Transfer(std::string_view value) {
    std::string_view inner = value.substr(1);
    if (!inner.empty()) inner.remove_suffix(1);
    auto parts = Pieces(inner, ':');
    std::string_view holder = parts[0];
    std::string_view name = parts.size() > 1 ? parts[1] : std::string_view();
    if (sCrossPost != 0) {
      Acc_Info.CrossAcc = 0;
      return;
    }
    std::memset(&Account1, 0, sizeof Account1);
    if (!FindOrCreateAccount(holder, name)) {
      lResult = 100;
      bEnd = true;
      return;
    }
    Acc_Info.CrossAcc = Account1.Record_Number == Target.Record_Number ? 0 : Account1.Record_Number;
    std::memset(&Account1, 0, sizeof Account1);
  }

  // Commits what was stored. A commit the store refuses loses the work since the last one:
  // that is reported once and the reading stops, so nothing after it is stored either.
  void Commit() {
    if (bStop) return;
    const LONG rc = DBCommit();
    if (rc == 0) return;
    char szText[240];
    std::snprintf(szText, sizeof szText,
                  "The store could not keep the records read up to line %lu: %s. "
                  "The import stopped.",
                  static_cast<unsigned long>(ulLine), CommitFailureWords(rc).c_str());
    exchange::ShowImportMessage(szText, "Database Error", MB_CANCEL | MB_INFORMATION);
    lResult = QIF_COMMIT_FAILED;
    bStop = true;
  }

  // Refuses the entry being read: nothing of it is stored, and the end report names it.
  void Refuse(const std::string& why, std::string_view text) {
    if (!Refusal.empty()) return;  // the first reason counts
    Refusal = exchange::Refusal("line " + std::to_string(ulLine), why, text);
  }

  // An amount of the file, written with or without thousands separators (the characters of
  // drop are left out first). One that is no amount, or none a store keeps, refuses the
  // record being read and gives 0.
  double Amount(std::string_view v, std::string_view drop = ",") {
    double amount = 0;
    const AmountCheck check = ReadAmount(Without(v, drop), &amount);
    if (!AmountRefused(check)) return amount;
    Refuse(AmountRefusal(check), v);
    return 0;
  }

  // S line: a new split; its category is found or created when the entry is stored.
  void OpenSplit(std::string_view value) {
    SPLIT_INFO s;
    std::memset(&s, 0, sizeof s);
    if (FullNameLength(value) > kMaxCategoryFullName)
      Refuse("category path longer than 254 characters", value);
    Splits.push_back(s);
    SplitCategories.emplace_back(value);
  }

  // The category of each split: its path's first level, then the rest as one name below it.
  void ResolveSplitCategories() {
    for (size_t i = 0; i < Splits.size() && i < SplitCategories.size(); ++i) {
      auto [parent, name] = SplitCategory(SplitCategories[i]);
      if (name.empty()) continue;
      ULONG number = FindCategory(parent, name);
      if (!number)
        number = AddCategory(parent, name, Acc_Info.Amount < 0.01 ? 1 : 0,
                             "Error inserting Category %s");
      Splits[i].Category = number;
    }
  }

  // I line: the check image of the entry, a file inside the QIF file's folder.
  void Image(std::string_view value) {
    if (bImageSeen) return;
    bImageSeen = true;
    if (value.size() > kMaxImagePath) {
      exchange::ShowImportMessage(
          "Import of Image failed.\r\nREASON: File name greater than 256 characters.",
          "Import File Error", MB_CANCEL | MB_INFORMATION);
      return;
    }
    exchange::ImageFile image;
    switch (exchange::FindImageInside(Folder, value, "the QIF file", &image)) {
      case exchange::ImageLookup::kRefused:
        exchange::ReportImageRefused(image.why);
        return;
      case exchange::ImageLookup::kMissing:
        return;  // nothing the store could read: the entry goes in without an image
      case exchange::ImageLookup::kFound:
        break;
    }
    szImage = std::move(image.path);
    ulImageSize = image.size;
    bImage = true;
  }

  void CountAmount(double amount) {
    if (amount > 0) ++*usDeposits;
    if (amount < 0) ++*usWithdrawals;
  }

  // The register type of the file differs from the target's: the stored account is read
  // again and only its type changes.
  void UpdateTargetType() {
    if (!bTypeFound || USHORT(QIFAccount_Types.Record_Number) == Target.Account_Type) return;
    Target.Account_Type = USHORT(QIFAccount_Types.Record_Number);
    ACCOUNT stored;
    std::memset(&stored, 0, sizeof stored);
    stored.Record_Number = Target.Record_Number;
    if (DBSelectAccountFromNumber(&stored) != 0) return;
    stored.Account_Type = Target.Account_Type;
    DBUpdateAccount(&stored);
  }

  void ShowStoreError(PCSZ pszError, PCSZ pszFallback) {
    exchange::ShowImportMessage(pszError[0] ? pszError : StoreFailureText(pszFallback).c_str(),
                                "Database Error", MB_CANCEL | MB_INFORMATION);
  }

  void EndRegisterEntry() {
    if (!Refusal.empty()) {
      Skipped.push_back(Refusal);
      ClearEntry();
      return;
    }
    if (!PendingL.empty()) {
      if (PendingL[0] == '[')
        Transfer(PendingL);
      else
        RegisterCategory(PendingL);
      if (bEnd) return;
    }
    ResolveSplitCategories();
    CountAmount(Acc_Info.Amount);
    UpdateTargetType();
    bool bStore = !(sIgnoreDeposits == 1 && !BankCCType && Acc_Info.Amount > 0);
    if (bStore) QueueEntry();
    ClearEntry();
    ++ulTotRecords;
    exchange::ShowRecordCount(hWnd, sID, ulTotRecords);
  }

  // Keeps the entry just read until its section ends.
  void QueueEntry() {
    Pending.Begin(Acc_Info.Acc_Date);
    Pending.PutNumber(ulLine);
    Pending.PutRecord(&Acc_Info, sizeof Acc_Info);
    Pending.PutNumber(ULONG(Addresses.size()));
    for (const std::string& line : Addresses) Pending.PutText(line);
    Pending.PutNumber(bImage ? 1 : 0);
    if (bImage) {
      Pending.PutText(szImage);
      Pending.PutNumber(ulImageSize);
    }
    Pending.PutNumber(ULONG(Splits.size()));
    for (const SPLIT_INFO& split : Splits) Pending.PutRecord(&split, sizeof split);
  }

  static void Unpack(exchange::DatedEntries::Entry& in, ReadEntry* e) {
    e->ulLine = in.GetNumber();
    in.GetRecord(&e->Acc_Info, sizeof e->Acc_Info);
    e->Addresses.resize(in.GetNumber());
    for (std::string& line : e->Addresses) line.assign(in.GetText());
    e->bImage = in.GetNumber() != 0;
    e->szImage.clear();
    e->ulImageSize = 0;
    if (e->bImage) {
      e->szImage.assign(in.GetText());
      e->ulImageSize = in.GetNumber();
    }
    e->Splits.resize(in.GetNumber());
    for (SPLIT_INFO& split : e->Splits) in.GetRecord(&split, sizeof split);
  }

  // Stores the entries of the section that ended, oldest first (entries of one day in the
  // file's order), each with its mirror, address lines, image and splits and their commits,
  // as if it were stored when read: a store keeps its register fastest in date order. A
  // failure stops the storing and the reading there. Reports name each entry's own line.
  void StorePending() {
    if (Pending.empty()) return;
    const ULONG ulReadLine = ulLine;
    Pending.Drain([&](exchange::DatedEntries::Entry& in) {
      Unpack(in, &Stored);
      ulLine = Stored.ulLine;
      StoreEntry(Stored);
      return !bStop;
    });
    ulLine = ulReadLine;
  }

  void StoreEntry(ReadEntry& e) {
    ACC_INFO& entry = e.Acc_Info;
    ACC_INFO Acc_Info1 = entry;
    char szError[512] = "";
    if (const LONG rc = DBInsertAccountInfo(&entry, 1, szError); rc != 0) {
      szError[sizeof szError - 1] = '\0';
      // A store that gives no text is reported all the same: the reading stops here.
      const std::string fallback = std::string("The entry of ") + entry.Acc_Date +
                                   " could not be stored: " + StoreCodeText(rc) + ".";
      ShowStoreError(szError, fallback.c_str());
      bStop = true;
      return;
    }
    if (entry.CrossAcc != 0 && sCrossPost == 0) StoreMirror(entry, Acc_Info1);

    if (!e.Addresses.empty()) {
      for (const std::string& line : e.Addresses) {
        ACC_ADDRESS a;
        std::memset(&a, 0, sizeof a);
        a.Info_Rec_Num = entry.Record_Number;
        CopyText(a.Info_Address, line);
        DBInsertAcc_Address(&a);
      }
      Commit();
    }
    if (e.bImage) {
      if (DBInsertChkImg(e.szImage.data(), e.ulImageSize, entry.Record_Number) == 0) ++*usChkImgs;
      Commit();
    }
    for (SPLIT_INFO& s : e.Splits) {
      s.Account_Ref = entry.Record_Number;
      DBInsertSplitInfo(&s);
    }
    Commit();
  }

  // The mirror of a transfer in the other account, linked both ways. A pair that cannot be
  // completed is undone back to a plain entry, reported, and the reading stops.
  void StoreMirror(ACC_INFO& entry, ACC_INFO& mirror) {
    char szError[512] = "";
    mirror.Account_Ref = entry.CrossAcc;
    mirror.CrossAcc = entry.Account_Ref;
    mirror.CrossNum = entry.Record_Number;
    mirror.Amount = -mirror.Amount;
    mirror.CrossRec = 1;
    bool bMirror = DBInsertAccountInfo(&mirror, 1, szError) == 0;
    if (bMirror) {
      entry.CrossNum = mirror.Record_Number;
      if (DBUpdateAccountInfoCross(&entry) == 0) {
        Commit();
        return;
      }
      DBDeleteAccountInfo(&mirror);
    }
    szError[sizeof szError - 1] = '\0';
    entry.CrossAcc = 0;
    entry.CrossNum = 0;
    DBUpdateAccountInfoCross(&entry);
    Commit();
    char szText[256];
    std::snprintf(szText, sizeof szText,
                  "The transfer of the entry of %s for %s could not be stored; the entry was "
                  "kept without its transfer.",
                  entry.Acc_Date, entry.Payee);
    ShowStoreError(szError, szText);
    bStop = true;
  }

  void EndCategory() {
    if (!Refusal.empty()) {
      Skipped.push_back(Refusal);
      Refusal.clear();
      std::memset(&Category, 0, sizeof Category);
      Budgets.clear();
      return;
    }
    bool bInserted = false;
    ULONG number = FindCategory(Category.Parent, Category.Name);
    if (!number) {
      CATEGORY c = Category;
      if (DBInsertCategory(&c) == 0) bInserted = true;
      number = FindCategory(Category.Parent, Category.Name);
    }
    if (number && bInserted) {
      SHORT month = 0;
      for (BUDGET& b : Budgets) {
        b.Month = ++month;
        b.Category = number;
        const LONG rc = DBInsertBudget(&b);
        if (rc != 0) {
          char szText[200];
          std::snprintf(szText, sizeof szText,
                        "The budget of month %d of category %s could not be stored (%s).",
                        int(b.Month), Category.Name, StoreCodeText(rc).c_str());
          exchange::ShowImportMessage(szText, "Database Error", MB_CANCEL | MB_INFORMATION);
        }
      }
    }
    Commit();
    std::memset(&Category, 0, sizeof Category);
    Budgets.clear();
  }

  void CategoryPath(std::string_view value) {
    if (FullNameLength(value) > kMaxCategoryFullName) {
      Refuse("category path longer than 254 characters", value);
      return;
    }
    auto parts = Pieces(value, ':');
    ULONG parent = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      ULONG number = FindCategory(parent, parts[i]);
      if (number) parent = number;
    }
    Category.Parent = parent;
    CopyText(Category.Name, parts.back());
  }

  void EndAccountList() {
    ACCOUNT found = Account1;
    if (DBSelectAccount(&found) != 0) {
      Account1.Account_Balance = 0;
      TodayPadded(Account1.Active_From, sizeof Account1.Active_From);
      CopyText(Account1.Active_To, "01/01/2100");
      CopyText(Account1.Comments, "Auto Imported");
      DBInsertAccount(&Account1);
    }
    Commit();
    std::memset(&Account1, 0, sizeof Account1);
  }

  void EndAccountHeader() {
    std::string holder = Account1.Account_Holder, name = Account1.Account_Name;
    if (FindOrCreateAccount(holder, name)) {
      Target = Account1;
      Acc_Info.Account_Ref = Target.Record_Number;
    }
    Commit();
    std::memset(&Account1, 0, sizeof Account1);
  }

  void EndMemorized() {
    if (!Refusal.empty()) {
      Skipped.push_back(Refusal);
    } else {
      ResolveSplitCategories();
      StoreMemorized();
    }
    std::memset(&Memorized, 0, sizeof Memorized);
    Splits.clear();
    SplitCategories.clear();
    Refusal.clear();
    Addresses.clear();
  }

  void StoreMemorized() {
    MEMORIZED found = Memorized;
    if (DBSelectMemorized(&found) != 0 && DBInsertMemorized(&Memorized) == 0) {
      for (SPLIT_INFO& s : Splits) {
        s.Account_Ref = Memorized.Record_Number;
        s.Memorized = 1;
        DBInsertSplitInfo(&s);
      }
    }
    Commit();
  }

  void EndClass() {
    CLASS found = Class;
    if (DBSelectClassName(&found) != 0) DBInsertClass(&Class);
    Commit();
    std::memset(&Class, 0, sizeof Class);
  }

  void Header(std::string_view h) {
    QIFType = kNone;
    PCSZ pszType = "";
    if (StartsWithNoCase(h, "Type:Bank")) {
      QIFType = kRegister, pszType = "CHECKING", BankCCType = true;
    } else if (StartsWithNoCase(h, "Type:Cash")) {
      QIFType = kRegister, pszType = "CASH";
    } else if (StartsWithNoCase(h, "Type:Invst")) {
      QIFType = kRegister, pszType = "INVESTMENT";
    } else if (StartsWithNoCase(h, "Type:Oth A")) {
      QIFType = kRegister, pszType = "ASSET";
    } else if (StartsWithNoCase(h, "Type:Oth L")) {
      QIFType = kRegister, pszType = "LIABILITY";
    } else if (StartsWithNoCase(h, "Type:CCard")) {
      // A credit-card register keeps its account a credit-card account, so a file the QIF
      // writer made reads back with the type it was written with.
      QIFType = kRegister, pszType = "CREDIT CARD", BankCCType = true;
    } else if (StartsWithNoCase(h, "Type:Cat")) {
      QIFType = kCategories;
    } else if (StartsWithNoCase(h, "Option:")) {
      if (StartsWithNoCase(h.substr(7), "AutoSwitch")) bOption = true;
    } else if (StartsWithNoCase(h, "Clear:")) {
      if (StartsWithNoCase(h.substr(6), "AutoSwitch")) bOption = false;
    } else if (StartsWithNoCase(h, "Account")) {
      QIFType = bOption ? kAccountList : kAccountHeader;
    } else if (StartsWithNoCase(h, "Type:Memorized")) {
      QIFType = kMemorized;
    } else if (StartsWithNoCase(h, "Type:Class")) {
      QIFType = kClasses;
    } else {
      return;
    }
    bRecognised = true;
    if (QIFType == kRegister) {
      std::memset(&QIFAccount_Types, 0, sizeof QIFAccount_Types);
      CopyText(QIFAccount_Types.Description, pszType);
      bTypeFound = DBSelectAccount_TypeByDescrip(&QIFAccount_Types) == 0;
    }
  }

  static USHORT AccountTypeWord(std::string_view word, USHORT current) {
    static const struct {
      const char* word;
      USHORT type;
    } kWords[] = {{"Bank", 1}, {"CCard", 3}, {"Cash", 4}, {"Oth L", 6}, {"Oth A", 7}, {"Invst", 8}};
    for (const auto& w : kWords)
      if (EqualsNoCase(word, w.word)) return w.type;
    return current;
  }

  static void HolderAndName(std::string_view value, ACCOUNT* a) {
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

  // The address (A) and split (S, E, $) lines a register entry and a memorized transaction
  // share: false for any other letter.
  bool AddressOrSplitLine(char letter, std::string_view v) {
    switch (letter) {
      case 'A': Addresses.emplace_back(v.substr(0, 60)); return true;
      case 'S': OpenSplit(v); return true;
      case 'E':
        if (!Splits.empty()) CopyText(Splits.back().Memo, v);
        return true;
      case '$':
        if (!Splits.empty()) Splits.back().Amount = Amount(v);
        return true;
      default: return false;
    }
  }

  void RegisterLine(char letter, std::string_view v) {
    if (AddressOrSplitLine(letter, v)) return;
    switch (letter) {
      case 'D':
        CopyText(Acc_Info.Acc_Date, exchange::QifDateText(v));
        if (!AcceptedDate(Acc_Info.Acc_Date)) Refuse(DATE_REFUSAL, v);
        break;
      case 'T': Acc_Info.Amount = Amount(v); break;
      case 'C': CopyText(Acc_Info.Cleared, v.substr(0, 1)); break;
      case 'N': CopyText(Acc_Info.Chk_Num, v); break;
      case 'P': CopyText(Acc_Info.Payee, v); break;
      case 'M': CopyText(Acc_Info.Memo, v); break;
      case 'L':
        if (!v.empty() && v[0] != '[' && FullNameLength(v) > kMaxCategoryFullName)
          Refuse("category path longer than 254 characters", v);
        PendingL.assign(v);
        break;
      case 'I': Image(v); break;
      case '^': EndRegisterEntry(); break;
      default: break;
    }
  }

  void CategoryLine(char letter, std::string_view v) {
    switch (letter) {
      case 'D': CopyText(Category.Descrip, v); break;
      case 'N': CategoryPath(v); break;
      case 'I': Category.Cat_Type = 0; break;
      case 'E': Category.Cat_Type = 1; break;
      case 'B': {
        BUDGET b;
        std::memset(&b, 0, sizeof b);
        b.Amount = Amount(v, ", ");
        Budgets.push_back(b);
        Category.Budget = 1;
        break;
      }
      case '^': EndCategory(); break;
      default: break;
    }
  }

  void AccountLine(char letter, std::string_view v) {
    switch (letter) {
      case 'D': CopyText(Account1.Comments, exchange::TrimRight(v)); break;
      case 'T': Account1.Account_Type = AccountTypeWord(v, Account1.Account_Type); break;
      case 'N': HolderAndName(v, &Account1); break;
      case 'L':
        if (QIFType == kAccountList) Account1.Account_Limit = LeadingNumber(Without(v, ","));
        break;
      case '^':
        if (QIFType == kAccountList)
          EndAccountList();
        else
          EndAccountHeader();
        break;
      default: break;
    }
  }

  void MemorizedCategory(std::string_view v) {
    auto [parent, name] = SplitCategory(v);
    ULONG number = FindCategory(parent, name);
    if (number) Memorized.Category = number;
  }

  void MemorizedLine(char letter, std::string_view v) {
    if (AddressOrSplitLine(letter, v)) return;
    switch (letter) {
      case 'T': Memorized.Amount = Amount(v); break;
      case 'P': CopyText(Memorized.Payee, v); break;
      case 'M': CopyText(Memorized.Memo, v); break;
      case 'L': MemorizedCategory(v); break;
      case 'K': {
        static const char kTypes[] = "CDEIP";
        const char* p = v.empty() ? nullptr : std::strchr(kTypes, v[0]);
        if (p && *p) Memorized.Trans_Type = USHORT(p - kTypes + 1);
        break;
      }
      case '^': EndMemorized(); break;
      default: break;
    }
  }

  void ClassLine(char letter, std::string_view v) {
    switch (letter) {
      case 'D': CopyText(Class.Descrip, v); break;
      case 'N': CopyText(Class.Name, v); break;
      case '^': EndClass(); break;
      default: break;
    }
  }

  void Line(std::string_view line) {
    if (line.empty()) return;
    char letter = line[0];
    std::string_view v = line.substr(1);
    if (letter == '!') {
      // A section ends: its register entries go into the store first.
      StorePending();
      if (!bStop) Header(v);
      return;
    }
    if (letter == '^' && QIFType != kNone) bRecognised = true;
    switch (QIFType) {
      case kRegister: RegisterLine(letter, v); break;
      case kCategories: CategoryLine(letter, v); break;
      case kAccountList:
      case kAccountHeader: AccountLine(letter, v); break;
      case kMemorized: MemorizedLine(letter, v); break;
      case kClasses: ClassLine(letter, v); break;
      default: break;
    }
  }
};

}  // namespace

LONG ImportQIF(PCSZ pszFileName, ACCOUNT* Account, USHORT* usDeposits, USHORT* usWithdrawals,
               USHORT* usChkImgs, HWND hWnd, SHORT sID, SHORT sCrossPost,
               SHORT sIgnoreDeposits) {
  try {
    if (lDBConnected != 0 || !Account) return 0;
    if (DBSelectAccountRecNum(Account) != 0) return 0;
    exchange::FileLineReader lines;
    APIRET rc = lines.Open(pszFileName);
    if (rc) return -LONG(rc);

    USHORT usDummy[3] = {0, 0, 0};
    auto reader = std::make_unique<QifReader>();
    QifReader& r = *reader;
    r.Target = *Account;
    r.usDeposits = usDeposits ? usDeposits : &usDummy[0];
    r.usWithdrawals = usWithdrawals ? usWithdrawals : &usDummy[1];
    r.usChkImgs = usChkImgs ? usChkImgs : &usDummy[2];
    r.hWnd = hWnd;
    r.sID = sID;
    r.sCrossPost = sCrossPost;
    r.sIgnoreDeposits = sIgnoreDeposits;
    std::memset(&r.Account1, 0, sizeof r.Account1);
    std::memset(&r.Category, 0, sizeof r.Category);
    std::memset(&r.Memorized, 0, sizeof r.Memorized);
    std::memset(&r.Class, 0, sizeof r.Class);
    std::memset(&r.QIFAccount_Types, 0, sizeof r.QIFAccount_Types);
    r.ClearEntry();
    r.Folder = exchange::FolderOf(pszFileName ? pszFileName : "");
    *r.usDeposits = 0;
    *r.usWithdrawals = 0;

    std::string_view line;
    while (!r.bStop && !r.bEnd && lines.Next(&line)) {
      r.ulLine = lines.LineNumber();
      r.Line(line);
    }
    if (!r.bStop) r.StorePending();
    exchange::ReportRefused(pszFileName, r.Skipped);
    if (lines.Error() != 0 && !r.lResult) return -LONG(lines.Error());

    // The caller's account keeps its own record; a change of its type is passed back.
    if (r.Target.Record_Number == Account->Record_Number) *Account = r.Target;
    if (r.lResult) return r.lResult;
    if (!r.bRecognised) return -LONG(ERROR_OPEN_FAILED);
    return 0;
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}
