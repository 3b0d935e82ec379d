#include "batchimport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "doserror.h"
#include "fieldtext.h"
#include "importsink.h"
#include "pmsignals.h"
#include "qifreader.h"
#include "store.h"
#include "storewords.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

// The lines of the list as they stand between line ends (CR LF, LF or CR alone), including
// the empty piece after a final line end.
std::vector<std::string_view> ListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

// Passes a reader's messages on, counting them.
class CountingSink : public exchange::ImportSink {
 public:
  explicit CountingSink(exchange::ImportSink& next) : next_(next) {}
  void Progress(ULONG records) override { next_.Progress(records); }
  void Status(const std::string& text) override { next_.Status(text); }
  void Note(const std::string& text, const std::string& title,
            exchange::NoteKind kind) override {
    ++notes_;
    next_.Note(text, title, kind);
  }
  bool Ask(const std::string& text, const std::string& title) override {
    return next_.Ask(text, title);
  }
  void Tell(const std::string& text, const std::string& title, exchange::NoteKind kind) override {
    ++notes_;
    next_.Tell(text, title, kind);
  }
  ULONG Notes() const { return notes_; }

 private:
  exchange::ImportSink& next_;
  ULONG notes_ = 0;
};

// "Batch import of <file> failed: <reason>" (on standard error: no window system runs yet);
// a line that names no file says "a line without a file name".
void ReportFailure(exchange::ImportSink& sink, std::string_view file, const std::string& reason) {
  std::string text = "Batch import of ";
  if (file.empty()) text += "a line without a file name";
  text.append(file.data(), file.size());
  text += " failed: " + reason;
  sink.Note(text, "Import Error", exchange::NoteKind::kError);
}

// Words for a QIF reader result that is not 0.
std::string ImportFailureReason(LONG lResult) {
  if (lResult == 100) return "the account of a transfer could not be created";
  // An import that stopped says how many of the file's entries are stored and which.
  const std::string& stored = exchange::LastQifStoppedWords();
  if (lResult == QIF_COMMIT_FAILED)
    return "imported in part: the store stopped taking entries" +
           (stored.empty() ? std::string() : "; " + stored);
  if (lResult == QIF_INTERRUPTED)
    return "imported in part: the program was asked to end during the file; the entries "
           "stored before stay";
  if (lResult == -LONG(ERROR_NOT_ENOUGH_MEMORY))
    return "not enough memory" + (stored.empty() ? std::string() : "; " + stored);
  if (lResult == -LONG(ERROR_OPEN_FAILED)) return "the file holds nothing a QIF file holds";
  if (lResult < 0) return exchange::FileErrorText(APIRET(-lResult));
  return "the store answered " + std::to_string(lResult);
}

// Imports line ulLine of the list; false when its file could not be imported (reported).
bool ImportLine(exchange::ImportSink& sink, std::string_view line, ULONG ulLine) {
  std::vector<std::string_view> f = exchange::CutAt(line, ',');
  if (f.size() < 2) {
    // An empty line (also the piece after the last line end) names nothing. Any other line
    // without a comma (fields cut by ';' or tabs, a stray word) names no account: it is
    // named with its number, and the batch fails.
    if (exchange::TrimBlanks(line).empty()) return true;
    std::string shown(line.substr(0, 80));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    sink.Note("Batch list line " + std::to_string(ulLine) + " was skipped: \"" + shown +
                  (line.size() > 80 ? "...\"" : "\"") +
                  " holds no comma. A line is five fields cut by commas: QIF file, account "
                  "holder, account name, no-cross-posting flag, ignore-deposits flag.",
              "Import Error", exchange::NoteKind::kError);
    return false;
  }
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
  // No account is made without a holder or a name (an account of a holder alone that the
  // store already keeps, as a QIF account header makes it, still takes the file).
  if (exchange::TrimBlanks(field(1)).empty()) {
    ReportFailure(sink, field(0), "the line names no account holder; no account was made");
    return false;
  }
  const bool bNamed = !exchange::TrimBlanks(field(2)).empty();

  ACCOUNT Account;
  std::memset(&Account, 0, sizeof Account);
  CopyText(Account.Account_Holder, field(1));
  CopyText(Account.Account_Name, field(2));
  if (DBSelectAccount(&Account) == 100) {
    if (!bNamed) {
      ReportFailure(sink, field(0), "the line names no account name; no account was made");
      return false;
    }
    std::memset(&Account, 0, sizeof Account);
    CopyText(Account.Account_Holder, field(1));
    CopyText(Account.Account_Name, field(2));
    const APIRET rc = DBInsertAccount(&Account);
    DBCommit();
    if (rc != 0 || DBSelectAccountRecNum(&Account) != 0) {
      ReportFailure(sink, field(0),
                    "the account could not be created (" + StoreCodeText(LONG(rc)) + ")");
      return false;
    }
  }
  std::string path(field(0));
  ULONG usDeposits = 0, usWithdrawals = 0, usChkImgs = 0;
  CountingSink counted(sink);
  const LONG lResult = exchange::ImportQIF(
      path.c_str(), &Account, &usDeposits, &usWithdrawals, &usChkImgs, counted,
      SHORT(exchange::LeadingInteger(field(3))), SHORT(exchange::LeadingInteger(field(4))));
  if (lResult != 0) {
    ReportFailure(sink, field(0), ImportFailureReason(lResult));
    return false;
  }
  // The reader reported records it left out (refused, or not kept by the store): the file went
  // in only in part.
  const ULONG ulReported = counted.Notes();
  if (ulReported == 0) return true;
  // The messages are counted, not the records they name (one report names every refused
  // record): the user is pointed at them.
  ReportFailure(sink, field(0), "imported only in part; see the " +
                              (ulReported == 1 ? std::string("message")
                                               : std::to_string(ulReported) + " messages") +
                              " above");
  return false;
}

}  // namespace

namespace exchange {

ULONG RunBatchImport(PCSZ pszListFile, ImportSink& sink) {
  ULONG ulFailed = 0;
  try {
    std::string text;
    const APIRET rc = exchange::ReadTextFile(pszListFile, &text);
    if (rc != 0) {
      ReportFailure(sink, pszListFile ? pszListFile : "", "the list cannot be read: " + exchange::FileErrorText(rc));
      return 1;
    }
    if (text.empty()) return 0;
    ULONG ulLine = 0;
    for (std::string_view line : ListLines(text)) {
      ++ulLine;
      // SIGTERM or SIGHUP: the files already read are kept, the rest is left.
      if (!line.empty() && platform::pm::EndRequested()) {
        ReportFailure(sink, pszListFile ? pszListFile : "",
                      "the program was asked to end; the rest of the list is left");
        ++ulFailed;
        break;
      }
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputs("\r\n", stdout);
      std::fflush(stdout);
      if (!ImportLine(sink, line, ulLine)) ++ulFailed;
      // A store that takes no more work (the program was interrupted) ends the list here:
      // the lines after it could store nothing.
      const LONG lStore = DBCommit();
      if (lStore != 0) {
        ReportFailure(sink, pszListFile ? pszListFile : "",
                      "the store stopped taking work (" + StoreCodeText(lStore) +
                          "); the rest of the list is left");
        ++ulFailed;
        break;
      }
      // A store without a server that closed itself after a write it could not finish (the
      // flat-file store at a file-size limit) takes nothing more: the failure was named with
      // the file; the lines after it are left, not each reported as a closed file.
      if (StoreClosedItself()) {
        ReportFailure(sink, pszListFile ? pszListFile : "",
                      "the store closed after the failure named above; the rest of the list "
                      "is left");
        ++ulFailed;
        break;
      }
    }
  } catch (...) {
    ReportFailure(sink, pszListFile ? pszListFile : "",
                  "not enough memory; the rest of the list is left");
    ++ulFailed;
  }
  return ulFailed;
}

}  // namespace exchange
