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
  void Commit() {
    if (bStop) return;
    const LONG rc = DBCommit();
    if (rc == 0) return;
    char szText[240];
    std::snprintf(szText, sizeof szText,
                  "The store could not keep the records read up to line %lu: %s. "
                  "The import stopped.",
                  static_cast<unsigned long>(ulLine), CommitFailureWords(rc).c_str());
    Note(szText);
    lResult = QIF_COMMIT_FAILED;
    bStop = true;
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

  bool Stopped() const override { return bStop || bEnd || bEnded; }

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
    std::memset(&QIFAccount_Types, 0, sizeof QIFAccount_Types);
    CopyText(QIFAccount_Types.Description, pszType);
    bTypeFound = DBSelectAccount_TypeByDescrip(&QIFAccount_Types) == 0;
  }

  // I line: the check image of the entry, a file inside the QIF file's folder.
  void Image(std::string_view value, QifEntry& e) override {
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
    info.Account_Ref = Target.Record_Number;
    if (!e.Category.empty()) {
      if (e.Category[0] == '[' && sCrossPost == 0 && !NamedAccount(e.Category)) {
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
    bool bStore = !(sIgnoreDeposits == 1 && !e.bBankOrCard && info.Amount > 0);
    if (bStore) QueueEntry(e);
    ++ulTotRecords;
    sink->Progress(ulTotRecords);
    if (Images.size() >= kMaxOpenImages) StorePending();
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
    if (Pending.empty() || EndAsked()) {
      Pending.Clear();
      Images.clear();
      return;
    }
    const ULONG ulReadLine = ulLine;
    Pending.Drain([&](exchange::DatedEntries::Entry& in) {
      if (EndAsked()) return false;
      Unpack(in, &Stored);
      ulLine = Stored.ulLine;
      StoreEntry(Stored);
      return !bStop;
    });
    Images.clear();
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
    for (std::string_view name : levels) {
      ULONG number = FindCategory(parent, name);
      if (number) parent = number;
    }
    return parent;
  }

  ULONG MemorizedCategory(std::string_view text) override {
    auto [parent, name] = SplitCategory(text);
    return FindCategory(parent, name);
  }

  void Category(exchange::QifCategory& c) override {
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
    *r.usDeposits = 0;
    *r.usWithdrawals = 0;
    auto parser = std::make_unique<QifParser>(r);

    std::string_view line;
    while (!r.Stopped() && lines.Next(&line)) {
      r.ulLine = lines.LineNumber();
      parser->Line(line, r.ulLine);
    }
    if (lines.Error() == 0) parser->End();
    if (!r.bStop) r.StorePending();
    ReportRefused(sink, pszFileName, r.Skipped);
    if (lines.Error() != 0 && !r.lResult) return -LONG(lines.Error());

    // The caller's account keeps its own record; a change of its type is passed back.
    if (r.Target.Record_Number == Account->Record_Number) *Account = r.Target;
    if (r.lResult) return r.lResult;
    if (!parser->Recognised()) return -LONG(ERROR_OPEN_FAILED);
    return 0;
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace exchange
