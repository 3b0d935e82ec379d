#include "qifreader.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datedentries.h"
#include "datehelpers.h"
#include "fieldtext.h"
#include "dosclock.h"
#include "doserror.h"
#include "globals.h"
#include "imagefile.h"
#include "importstore.h"
#include "pmsignals.h"
#include "qifparse.h"
#include "store.h"
#include "storewords.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

using exchange::QifEntry;

constexpr size_t kMaxImagePath = 255;
// Images opened and not stored yet are at most this many: a section holding more is stored
// in parts, each in date order (the store's order within a day stays the file's).
constexpr size_t kMaxOpenImages = 128;

void TodayPadded(char* field, size_t size) {
  DATETIME dt;
  std::memset(&dt, 0, sizeof dt);
  DosGetDateTime(&dt);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dt.month, dt.day, dt.year);
  CopyText(field, size, buf);
}

// What became of a file's register entries, for the words of an import that stopped: how
// many the file holds, how many the store kept and which. Kept outside the reader so that a
// failure that ends the reader (not enough memory) still has them.
struct StoredEntries {
  ULONG ulEntries = 0;  // register entries of the file to be stored (read, or counted)
  ULONG ulStored = 0;   // of them, those whose unit the store kept
  ULONG ulStoredBefore = 0;  // stored from the entries held before the last part stored
  ULONG ulPartLine = 0;  // the line of the first entry of the last part stored (0: none)
  std::string LastDate;  // the date of the last entry stored (the part stores oldest first)
  ULONG ulLastDayStored = 0;  // entries of that day stored
  ULONG ulLastDayHeld = 0;    // entries of that day in the part
  // The reading reached the end of the file, so every entry of it was counted (false:
  // reading ended early).
  bool bAllRead = false;
};

using exchange::GroupedCount;

// "923 of 100,000 entries are stored: those dated up to 03/14/1996".
std::string StoredEntriesWords(const StoredEntries& s) {
  // "of 100,000 entries" when the whole file was counted, else "of the first 88,187 entries".
  const std::string of = (s.bAllRead ? " of " : " of the first ") + GroupedCount(s.ulEntries) +
                         (s.ulEntries == 1 ? " entry" : " entries");
  if (s.ulStored == 0) return "none" + of + " is stored";
  std::string out = GroupedCount(s.ulStored) + of + (s.ulStored == 1 ? " is" : " are") + " stored";
  if (s.ulStored == s.ulStoredBefore) return out;  // the last part stored none
  out += ": ";
  if (s.ulStoredBefore > 0)
    out += "those before line " + std::to_string(s.ulPartLine) + ", and of those after it ";
  if (s.ulLastDayStored < s.ulLastDayHeld) {
    out += "those dated before " + s.LastDate + " and " + GroupedCount(s.ulLastDayStored) +
           " of the " + GroupedCount(s.ulLastDayHeld) + " dated " + s.LastDate;
  } else {
    out += "those dated up to " + s.LastDate;
  }
  return out;
}

std::string g_LastStoppedWords;

// A register entry as it is stored: the entry with its category or transfer applied, its
// address lines, image and splits, and the number of the line that ended it.
struct ReadEntry {
  ACC_INFO Acc_Info;
  std::vector<std::string> Addresses;
  bool bImage = false;
  ULONG ulImage = 0;  // its place in QifStore::Images
  std::vector<SPLIT_INFO> Splits;
  ULONG ulLine = 0;
};

// The storing step of the QIF reader: takes the parser's records, finds or creates their
// categories and accounts, and stores them with their commits.
struct QifStore : exchange::QifHandler {
  // Inputs.
  ACCOUNT Target;  // the account the register entries go to
  ULONG* usDeposits;
  ULONG* usWithdrawals;
  ULONG* usChkImgs;
  exchange::ImportSink* sink;
  SHORT sCrossPost;
  SHORT sIgnoreDeposits;

  ACCOUNT_TYPES QIFAccount_Types;
  bool bTypeFound = false;

  std::string Folder;  // the QIF file's folder: image paths are taken inside it
  ULONG ulLine = 0;    // the number of the line being read (or of the entry being stored)
  std::vector<std::string> Skipped;  // every record refused, for one report at the end
  ULONG ulTotRecords = 0;
  bool bStop = false;  // the store failed: nothing more is stored or read
  bool bEnd = false;   // the reading ends here; what was read before is still stored
  bool bEnded = false;  // the program was asked to end: nothing more is stored or read
  LONG lResult = 0;
  bool bCounting = false;  // the store stopped: the rest of the file is only counted

  // What became of the file's entries (owned by ImportQIF).
  StoredEntries* Counts = nullptr;
  std::string StopWords;  // why the store stopped ("the disk is full (store code 112)")
  // The entry inserted whose unit is not committed yet (Record_Number 0: none).
  ACC_INFO OpenEntry{};
  // Entries per day (SortableDay) of the part held or being stored, and its first line.
  std::map<ULONG, ULONG> PartDays;
  ULONG ulPartFirstLine = 0;

  // The images of the entries in Pending, opened when their lines were read; an entry
  // holds its image's place here.
  std::vector<exchange::ImageFile> Images;

  // The register entries of the current section, read but not stored yet: a section's
  // entries are stored together, in date order, when the section ends.
  exchange::DatedEntries Pending;
  ReadEntry Stored;  // the entry being stored (kept to reuse its lists)

  // Category numbers already looked up or created in this file, by parent and name.
  std::map<std::pair<ULONG, std::string>, ULONG> CategoryCache;

  void Note(const std::string& text) {
    sink->Note(text, "Database Error", exchange::NoteKind::kInformation);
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
      Note(StoreFailureText(szText));
      return 0;
    }
    return FindCategory(parent, name);
  }

  // L line of a register entry naming a category path: every missing level is created and
  // the entry gets the deepest level.
  void RegisterCategory(ACC_INFO& info, std::string_view value) {
    ULONG parent = 0;
    for (std::string_view part : exchange::CutAt(value, ':')) {
      if (part.empty()) continue;
      ULONG number = FindCategory(parent, part);
      if (!number)
        number = AddCategory(parent, part, info.Amount < 0 ? 1 : 0,
                             "Error inserting category %s");
      if (number) {
        info.Category = number;
        parent = number;
      }
    }
  }

  // Looks up holder and name with the rest of wanted; creates the account when it is
  // missing. Returns false when it can be neither found nor created.
  bool FindOrCreateAccount(ACCOUNT wanted, std::string_view holder, std::string_view name,
                           ACCOUNT* account) {
    CopyText(wanted.Account_Holder, holder);
    CopyText(wanted.Account_Name, name);
    ACCOUNT found = wanted;
    if (DBSelectAccount(&found) == 0) {
      *account = found;
      return true;
    }
    wanted.Account_Balance = 0;
    CopyText(wanted.Active_From, GetCurrentDate());
    CopyText(wanted.Active_To, "01/01/2100");
    CopyText(wanted.Comments, "Auto Imported");
    DBInsertAccount(&wanted);
    found = wanted;
    if (DBSelectAccount(&found) != 0) return false;
    *account = found;
    return true;
  }

  // L line of a register entry naming a transfer "[holder:name]".
  void Transfer(QifEntry& e, std::string_view value) {
    auto [holder, name] = TransferAccount(value);
    if (sCrossPost != 0) {
      e.Acc_Info.CrossAcc = 0;
      return;
    }
    // The lookup takes the place of an account record being read: that one is dropped.
    e.bAccountUsed = true;
    ACCOUNT blank, other;
    std::memset(&blank, 0, sizeof blank);
    if (!FindOrCreateAccount(blank, holder, name, &other)) {
      lResult = 100;
      bEnd = true;
      return;
    }
    e.Acc_Info.CrossAcc =
        other.Record_Number == Target.Record_Number ? 0 : other.Record_Number;
  }

  // Commits what was stored. A commit the store refuses loses the work since the last one:
  // that is reported once and the reading stops, so nothing after it is stored either.
  // The words come once the rest of the file is counted (Report).
  void Commit() {
    if (bStop) return;
    const LONG rc = DBCommit();
    if (rc == 0) {
      if (OpenEntry.Record_Number != 0) EntryKept();
      return;
    }
    StopWords = CommitFailureWords(rc);
    // An entry whose unit failed may still be kept: the flat-file store keeps a unit its log
    // holds when it could not bring its files up to it (a file at its size limit), and
    // disconnects itself; another store is asked.
    if (OpenEntry.Record_Number != 0 && OpenEntryKept()) EntryKept();
    OpenEntry.Record_Number = 0;
    lResult = QIF_COMMIT_FAILED;
    bStop = true;
    bCounting = true;
  }

  bool OpenEntryKept() {
    if (EditionStoreKind() == StoreKind::kFlatFiles && isDBConnected() == 0) return true;
    ACC_INFO probe;
    std::memset(&probe, 0, sizeof probe);
    probe.Record_Number = OpenEntry.Record_Number;
    probe.Account_Ref = OpenEntry.Account_Ref;
    return DBSelectAccount_Info(&probe) == 0 && probe.Account_Ref == OpenEntry.Account_Ref &&
           std::strcmp(probe.Acc_Date, OpenEntry.Acc_Date) == 0;
  }

  // The open entry's unit is kept.
  void EntryKept() {
    ++Counts->ulStored;
    const std::string date(OpenEntry.Acc_Date);
    const ULONG day = exchange::SortableDay(date);
    if (date != Counts->LastDate) Counts->ulLastDayStored = 0;
    Counts->LastDate = date;
    ++Counts->ulLastDayStored;
    auto it = PartDays.find(day);
    Counts->ulLastDayHeld = it != PartDays.end() ? it->second : Counts->ulLastDayStored;
    OpenEntry.Record_Number = 0;
  }

  // The stopped import in words, once the rest of the file is counted.
  void Report() {
    if (lResult != QIF_COMMIT_FAILED) return;
    g_LastStoppedWords = StoredEntriesWords(*Counts);
    Note("The import stopped: the store could not keep an entry (" + StopWords + "). " +
         g_LastStoppedWords + ".");
  }

  // The category of each split: its path's first level, then the rest as one name below it.
  void ResolveSplitCategories(QifEntry& e) {
    for (size_t i = 0; i < e.Splits.size() && i < e.SplitCategories.size(); ++i) {
      auto [parent, name] = SplitCategory(e.SplitCategories[i]);
      if (name.empty()) continue;
      ULONG number = FindCategory(parent, name);
      if (!number)
        number = AddCategory(parent, name, e.Acc_Info.Amount < 0.01 ? 1 : 0,
                             "Error inserting Category %s");
      e.Splits[i].Category = number;
    }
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
    Note(pszError[0] ? std::string(pszError) : StoreFailureText(pszFallback));
  }

  // The QifHandler side.

  bool Stopped() const override { return (bStop && !bCounting) || bEnd || bEnded; }

  // SIGTERM or SIGHUP: the import ends at the boundary of the entry being read or stored;
  // what was committed stays.
  bool EndAsked() {
    if (!bEnded && platform::pm::EndRequested()) {
      bEnded = true;
      lResult = QIF_INTERRUPTED;
    }
    return bEnded;
  }

  void SectionEnds() override { StorePending(); }

  void RegisterType(const char* pszType) override {
    if (bStop) return;
    std::memset(&QIFAccount_Types, 0, sizeof QIFAccount_Types);
    CopyText(QIFAccount_Types.Description, pszType);
    bTypeFound = DBSelectAccount_TypeByDescrip(&QIFAccount_Types) == 0;
  }

  // I line: the check image of the entry, a file inside the QIF file's folder.
  void Image(std::string_view value, QifEntry& e) override {
    if (bStop) return;
    if (value.size() > kMaxImagePath) {
      sink->Note("Import of Image failed.\r\nREASON: File name greater than 256 characters.",
                 "Import File Error", exchange::NoteKind::kInformation);
      return;
    }
    exchange::ImageFile image;
    switch (exchange::FindImageInside(Folder, value, "the QIF file", &image)) {
      case exchange::ImageLookup::kRefused:
        exchange::ReportImageRefused(*sink, image.why);
        return;
      case exchange::ImageLookup::kMissing:
        return;  // nothing the store could read: the entry goes in without an image
      case exchange::ImageLookup::kFound:
        break;
    }
    e.ulImage = ULONG(Images.size());
    Images.push_back(std::move(image));
    e.bImage = true;
  }

  void Entry(QifEntry& e) override {
    if (EndAsked()) return;
    ACC_INFO& info = e.Acc_Info;
    if (bStop) {  // only counted: what would have been stored
      if (!TransferWithoutHolder(e) && !IgnoredDeposit(e)) ++Counts->ulEntries;
      return;
    }
    info.Account_Ref = Target.Record_Number;
    if (!e.Category.empty()) {
      if (TransferWithoutHolder(e)) {
        Skipped.push_back(exchange::Refusal("line " + std::to_string(e.ulLine),
                                            "a transfer to an account without a holder",
                                            e.Category));
        return;
      }
      if (e.Category[0] == '[')
        Transfer(e, e.Category);
      else
        RegisterCategory(info, e.Category);
      if (bEnd) return;
    }
    ResolveSplitCategories(e);
    if (info.Amount > 0) ++*usDeposits;
    if (info.Amount < 0) ++*usWithdrawals;
    UpdateTargetType();
    if (!IgnoredDeposit(e)) QueueEntry(e);
    ++ulTotRecords;
    sink->Progress(ulTotRecords);
    if (Images.size() >= kMaxOpenImages) StorePending();
  }

  // A transfer to an account without a holder: refused, as no account is made for it.
  bool TransferWithoutHolder(const QifEntry& e) const {
    return !e.Category.empty() && e.Category[0] == '[' && sCrossPost == 0 &&
           !NamedAccount(e.Category);
  }

  // A deposit of a register that is neither a bank's nor a card's, asked to be left out.
  bool IgnoredDeposit(const QifEntry& e) const {
    return sIgnoreDeposits == 1 && !e.bBankOrCard && e.Acc_Info.Amount > 0;
  }

  // Whether a transfer text "[holder:name]" names an account holder. "[Checking]" names the
  // holder alone (the name stays empty, as an account header's N line without ':' does);
  // "[]", "[" and "[:name]" name nobody, and no account is made for them.
  static bool NamedAccount(std::string_view value) {
    return !exchange::TrimBlanks(TransferAccount(value).first).empty();
  }

  // The holder and the account name of a transfer text "[holder:name]".
  static std::pair<std::string_view, std::string_view> TransferAccount(std::string_view value) {
    std::string_view inner = value.substr(1);
    if (!inner.empty() && inner.back() == ']') inner.remove_suffix(1);
    auto parts = exchange::CutAt(inner, ':');
    return {parts[0], parts.size() > 1 ? parts[1] : std::string_view()};
  }

  // Keeps the entry just read until its section ends.
  void QueueEntry(const QifEntry& e) {
    ++Counts->ulEntries;
    if (Pending.empty()) ulPartFirstLine = e.ulLine;
    ++PartDays[exchange::SortableDay(e.Acc_Info.Acc_Date)];
    Pending.Begin(e.Acc_Info.Acc_Date);
    Pending.PutNumber(e.ulLine);
    Pending.PutRecord(&e.Acc_Info, sizeof e.Acc_Info);
    Pending.PutNumber(ULONG(e.Addresses.size()));
    for (const std::string& line : e.Addresses) Pending.PutText(line);
    Pending.PutNumber(e.bImage ? 1 : 0);
    if (e.bImage) Pending.PutNumber(e.ulImage);
    Pending.PutNumber(ULONG(e.Splits.size()));
    for (const SPLIT_INFO& split : e.Splits) Pending.PutRecord(&split, sizeof split);
  }

  static void Unpack(exchange::DatedEntries::Entry& in, ReadEntry* e) {
    e->ulLine = in.GetNumber();
    in.GetRecord(&e->Acc_Info, sizeof e->Acc_Info);
    e->Addresses.resize(in.GetNumber());
    for (std::string& line : e->Addresses) line.assign(in.GetText());
    e->bImage = in.GetNumber() != 0;
    e->ulImage = e->bImage ? in.GetNumber() : 0;
    e->Splits.resize(in.GetNumber());
    for (SPLIT_INFO& split : e->Splits) in.GetRecord(&split, sizeof split);
  }

  // Stores the entries of the section that ended, oldest first (entries of one day in the
  // file's order), each with its mirror, address lines, image and splits and their commits,
  // as if it were stored when read: a store keeps its register fastest in date order. A
  // failure stops the storing and the reading there. Reports name each entry's own line.
  void StorePending() {
    if (Pending.empty() || EndAsked() || bStop) {
      Pending.Clear();
      Images.clear();
      PartDays.clear();
      return;
    }
    const ULONG ulReadLine = ulLine;
    Counts->ulStoredBefore = Counts->ulStored;
    Counts->ulPartLine = ulPartFirstLine;
    Pending.Drain([&](exchange::DatedEntries::Entry& in) {
      if (EndAsked()) return false;
      Unpack(in, &Stored);
      ulLine = Stored.ulLine;
      StoreEntry(Stored);
      return !bStop;
    });
    Images.clear();
    PartDays.clear();
    ulLine = ulReadLine;
  }

  // The entry's image, from the file opened when its line was read.
  void StoreImage(ReadEntry& e, ULONG ulRecord) {
    if (e.ulImage >= Images.size()) return;
    std::string why;
    LONG rc = 0;
    switch (exchange::StoreImage(&Images[e.ulImage], ulRecord, &why, &rc)) {
      case exchange::ImageStore::kStored: ++*usChkImgs; break;
      case exchange::ImageStore::kChanged: exchange::ReportImageRefused(*sink, why); break;
      case exchange::ImageStore::kFailed:
        Skipped.push_back(exchange::Refusal("line " + std::to_string(e.ulLine),
                                            "the image was not stored: " + StoreCodeText(rc),
                                            Images[e.ulImage].text));
        break;
    }
  }

  void StoreEntry(ReadEntry& e) {
    ACC_INFO& entry = e.Acc_Info;
    ACC_INFO Acc_Info1 = entry;
    char szError[512] = "";
    if (const LONG rc = DBInsertAccountInfo(&entry, 1, szError); rc != 0) {
      szError[sizeof szError - 1] = '\0';
      // The store refused this entry (one past the numbers it can give, a rule of the
      // database): it is named in the end report and the next one is tried.
      Skipped.push_back(exchange::Refusal("line " + std::to_string(e.ulLine),
                                          exchange::StoreRefusal(szError, rc), entry.Payee));
      return;
    }
    OpenEntry = entry;  // counted as stored once a commit keeps it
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
      StoreImage(e, entry.Record_Number);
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

  ULONG CategoryParent(const std::vector<std::string_view>& levels) override {
    ULONG parent = 0;
    if (bStop) return parent;
    for (std::string_view name : levels) {
      ULONG number = FindCategory(parent, name);
      if (number) parent = number;
    }
    return parent;
  }

  ULONG MemorizedCategory(std::string_view text) override {
    if (bStop) return 0;
    auto [parent, name] = SplitCategory(text);
    return FindCategory(parent, name);
  }

  void Category(exchange::QifCategory& c) override {
    if (bStop) return;
    CATEGORY& category = c.Category;
    bool bInserted = false;
    ULONG number = FindCategory(category.Parent, category.Name);
    if (!number) {
      CATEGORY inserted = category;
      if (DBInsertCategory(&inserted) == 0) bInserted = true;
      number = FindCategory(category.Parent, category.Name);
    }
    if (number && bInserted) {
      SHORT month = 0;
      for (BUDGET& b : c.Budgets) {
        b.Month = ++month;
        b.Category = number;
        const LONG rc = DBInsertBudget(&b);
        if (rc != 0) {
          char szText[200];
          std::snprintf(szText, sizeof szText,
                        "The budget of month %d of category %s could not be stored (%s).",
                        int(b.Month), category.Name, StoreCodeText(rc).c_str());
          Note(szText);
        }
      }
    }
    Commit();
  }

  void Account(ACCOUNT& a, bool bList) override {
    if (bStop) return;
    if (bList) {
      ACCOUNT found = a;
      if (DBSelectAccount(&found) != 0) {
        ACCOUNT inserted = a;
        inserted.Account_Balance = 0;
        TodayPadded(inserted.Active_From, sizeof inserted.Active_From);
        CopyText(inserted.Active_To, "01/01/2100");
        CopyText(inserted.Comments, "Auto Imported");
        DBInsertAccount(&inserted);
      }
    } else {
      // An account header: the entries after it go to that account.
      std::string holder = a.Account_Holder, name = a.Account_Name;
      ACCOUNT found;
      if (FindOrCreateAccount(a, holder, name, &found)) Target = found;
    }
    Commit();
  }

  void Memorized(MEMORIZED& m, QifEntry& e) override {
    if (bStop) return;
    ResolveSplitCategories(e);
    MEMORIZED found = m;
    if (DBSelectMemorized(&found) != 0 && DBInsertMemorized(&m) == 0) {
      for (SPLIT_INFO& s : e.Splits) {
        s.Account_Ref = m.Record_Number;
        s.Memorized = 1;
        DBInsertSplitInfo(&s);
      }
    }
    Commit();
  }

  void Class(CLASS& c) override {
    if (bStop) return;
    CLASS found = c;
    if (DBSelectClassName(&found) != 0) DBInsertClass(&c);
    Commit();
  }

  void Refused(const std::string& why) override { Skipped.push_back(why); }
};

}  // namespace

namespace exchange {

LONG ImportQIF(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ULONG* usChkImgs, ImportSink& sink, SHORT sCrossPost, SHORT sIgnoreDeposits) {
  StoredEntries counts;
  g_LastStoppedWords.clear();
  try {
    if (lDBConnected != 0 || !Account) return 0;
    if (DBSelectAccountRecNum(Account) != 0) return 0;
    FileLineReader lines;
    APIRET rc = lines.Open(pszFileName);
    if (rc) return -LONG(rc);

    ULONG usDummy[3] = {0, 0, 0};
    auto store = std::make_unique<QifStore>();
    QifStore& r = *store;
    r.Target = *Account;
    r.usDeposits = usDeposits ? usDeposits : &usDummy[0];
    r.usWithdrawals = usWithdrawals ? usWithdrawals : &usDummy[1];
    r.usChkImgs = usChkImgs ? usChkImgs : &usDummy[2];
    r.sink = &sink;
    r.sCrossPost = sCrossPost;
    r.sIgnoreDeposits = sIgnoreDeposits;
    std::memset(&r.QIFAccount_Types, 0, sizeof r.QIFAccount_Types);
    r.Folder = FolderOf(pszFileName ? pszFileName : "");
    r.Counts = &counts;
    *r.usDeposits = 0;
    *r.usWithdrawals = 0;
    auto parser = std::make_unique<QifParser>(r);

    std::string_view line;
    while (!r.Stopped() && lines.Next(&line)) {
      r.ulLine = lines.LineNumber();
      parser->Line(line, r.ulLine);
    }
    if (lines.Error() == 0) parser->End();
    counts.bAllRead = lines.Error() == 0 && !r.bEnd && !r.bEnded;
    if (!r.bStop) r.StorePending();
    r.Report();
    ReportRefused(sink, pszFileName, r.Skipped);
    if (lines.Error() != 0 && !r.lResult) return -LONG(lines.Error());

    // The caller's account keeps its own record; a change of its type is passed back.
    if (r.Target.Record_Number == Account->Record_Number) *Account = r.Target;
    if (r.lResult) return r.lResult;
    if (!parser->Recognised()) return -LONG(ERROR_OPEN_FAILED);
    return 0;
  } catch (...) {
    // What was stored before memory ran out is said with the failure (LastQifStoppedWords).
    try {
      g_LastStoppedWords = StoredEntriesWords(counts);
    } catch (...) {
      g_LastStoppedWords.clear();
    }
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

const std::string& LastQifStoppedWords() { return g_LastStoppedWords; }

}  // namespace exchange
