// The QIF parser: the lines of a QIF file into the records they describe, without a store or
// a window. It keeps the reading state (the section, the record being read, the entry's
// refusal) and hands each record to a handler when its end line ("^") comes; the handler
// (the QIF reader's storing step, a test, a fuzz target) finds categories and accounts and
// stores. A record's texts are cut to their fields; amounts, dates and category paths that
// no store keeps refuse the record, in words, with the number of its line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"
#include "records.h"

namespace exchange {

// Sections of a QIF file.
enum QifSection : SHORT {
  kQifNone = 0,
  kQifRegister = 1,
  kQifCategories = 2,
  kQifAccountList = 3,
  kQifAccountHeader = 4,
  kQifMemorized = 6,
  kQifClasses = 7,
};

// The register entry (or the splits of the memorized transaction) being read.
struct QifEntry {
  // Date, amount, cleared mark, check number, payee and memo as read; the store's fields
  // (Account_Ref, Category, CrossAcc ...) are left to the handler.
  ACC_INFO Acc_Info;
  std::string Category;  // the L line: a category path, or "[holder:name]" for a transfer
  std::vector<std::string> Addresses;  // A lines, each cut to 60 characters
  std::vector<SPLIT_INFO> Splits;      // memo and amount of each split
  std::vector<std::string> SplitCategories;  // the S line of each split
  // The image of the entry's first I line, as the handler found it (QifHandler::Image):
  // ulImage is the handler's own number for the image it opened.
  bool bImageSeen = false;
  bool bImage = false;
  ULONG ulImage = 0;
  // Why the entry is refused ("line 7: not an amount: 12abc"), empty when it is not.
  std::string Refusal;
  bool bBankOrCard = false;  // a bank or credit-card register header came before
  ULONG ulLine = 0;          // the line that ended the entry
  // Set by the handler when a transfer's account lookup took the place of the account
  // record being read (an account header's left unfinished): that record is then dropped.
  bool bAccountUsed = false;
};

// A category record.
struct QifCategory {
  CATEGORY Category;  // Parent (CategoryParent's answer), Name, Descrip, Cat_Type, Budget
  std::vector<BUDGET> Budgets;  // amounts of the B lines, in their order
};

// What the parser hands out, in the order of the file.
class QifHandler {
 public:
  virtual ~QifHandler() = default;
  // Whether the reading stops: no line after this one is read (and, when it comes from
  // SectionEnds, the header is not read; from Entry, the entry is left as it is).
  virtual bool Stopped() const = 0;
  // A "!" line: the section before it ends.
  virtual void SectionEnds() = 0;
  // A register header: the account type it names ("CHECKING", "CREDIT CARD" ...).
  virtual void RegisterType(const char* pszType) = 0;
  // The first I line of an entry: the handler looks for the image and sets e's image.
  virtual void Image(std::string_view value, QifEntry& e) = 0;
  // Numbers of categories, asked when their line is read (what is stored later does not
  // change the answer): the parent of a category's N line path (its levels above the name,
  // from the top), and the category of a memorized transaction's L line ("parent:name"; 0
  // when there is none, which keeps the one an earlier L line found).
  virtual ULONG CategoryParent(const std::vector<std::string_view>& levels) = 0;
  virtual ULONG MemorizedCategory(std::string_view text) = 0;
  // A register entry that is not refused.
  virtual void Entry(QifEntry& e) = 0;
  virtual void Category(QifCategory& c) = 0;
  // An account of an account list (bList) or an account header.
  virtual void Account(ACCOUNT& a, bool bList) = 0;
  // A memorized transaction that is not refused; its splits and their categories are in e.
  virtual void Memorized(MEMORIZED& m, QifEntry& e) = 0;
  virtual void Class(CLASS& c) = 0;
  // A record that was refused and stores nothing: the refusal in words.
  virtual void Refused(const std::string& why) = 0;
};

class QifParser {
 public:
  explicit QifParser(QifHandler& handler);
  QifParser(const QifParser&) = delete;
  QifParser& operator=(const QifParser&) = delete;

  // One line of the file, without its line end; number counts from 1.
  void Line(std::string_view line, ULONG number);
  // The end of the file: a record it cut off (lines read since the last "^") is taken as if
  // "^" closed it.
  void End();
  // Whether a section header or a record end was seen: the text is a QIF file.
  bool Recognised() const { return bRecognised_; }

 private:
  void ClearEntry();
  void Refuse(const std::string& why, std::string_view text);
  double Amount(std::string_view v, std::string_view drop = ",");
  void OpenSplit(std::string_view value);
  bool AddressOrSplitLine(char letter, std::string_view v);
  void Header(std::string_view h);
  void EndRegisterEntry();
  void RegisterLine(char letter, std::string_view v);
  void CategoryPath(std::string_view value);
  void EndCategory();
  void CategoryLine(char letter, std::string_view v);
  void AccountLine(char letter, std::string_view v);
  void EndMemorized();
  void MemorizedLine(char letter, std::string_view v);
  void ClassLine(char letter, std::string_view v);
  void UnreadLine(char letter);
  void EndUnreadRecord(ULONG ulLast);

  QifHandler& handler_;
  QifEntry entry_;
  QifCategory category_;
  ACCOUNT account_;
  MEMORIZED memorized_;
  CLASS class_;
  SHORT section_ = kQifNone;
  bool bOption_ = false;
  bool bRecognised_ = false;
  bool bOpenRecord_ = false;  // a line of a record was read since its last "^"
  // Records outside every section this program reads (before the first header, after an
  // unknown or damaged one): each is named as skipped. unread_ says where they stand ("before
  // any section header", "in the section !Type:Bogus of line 3"); bUnreadRecord_: a line of
  // such a record was read since its last "^".
  std::string unread_ = "before any section header";
  bool bUnreadRecord_ = false;
  ULONG ulUnreadFirst_ = 0;   // the first line of that record
  bool bHeaderSeen_ = false;  // a "!" line was read
  ULONG ulLine_ = 0;
};

// Parses a whole QIF text (lines ended by CR LF, LF or CR, a UTF-8 byte-order mark at the
// start dropped) into handler; stops where the handler asks. Answers whether the text is a QIF file (QifParser::Recognised).
bool ParseQif(std::string_view text, QifHandler& handler);

}  // namespace exchange
