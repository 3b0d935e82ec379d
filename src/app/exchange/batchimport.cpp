#include "batchimport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fieldtext.h"
#include "qifreader.h"
#include "store.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

// The lines of the list as they stand between line ends (CR LF or LF), including the empty
// piece after a final line end.
std::vector<std::string_view> ListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) return lines;
    start = lf + 1;
  }
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

void ImportLine(std::string_view line) {
  std::vector<std::string_view> f = Fields(line);
  if (f.size() < 2) return;
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };

  ACCOUNT Account;
  std::memset(&Account, 0, sizeof Account);
  CopyText(Account.Account_Holder, field(1));
  CopyText(Account.Account_Name, field(2));
  if (DBSelectAccount(&Account) == 100) {
    std::memset(&Account, 0, sizeof Account);
    CopyText(Account.Account_Holder, field(1));
    CopyText(Account.Account_Name, field(2));
    DBInsertAccount(&Account);
    DBSelectAccountRecNum(&Account);
  }
  std::string path(field(0));
  USHORT usDeposits = 0, usWithdrawals = 0, usChkImgs = 0;
  ImportQIF(path.c_str(), &Account, &usDeposits, &usWithdrawals, &usChkImgs, NULLHANDLE, 0,
            SHORT(exchange::LeadingInteger(field(3))), SHORT(exchange::LeadingInteger(field(4))));
}

}  // namespace

void RunBatchImport(PCSZ pszListFile) {
  try {
    std::string text;
    if (exchange::ReadTextFile(pszListFile, &text) != 0 || text.empty()) return;
    for (std::string_view line : ListLines(text)) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputs("\r\n", stdout);
      std::fflush(stdout);
      ImportLine(line);
    }
  } catch (...) {
    // Out of memory: the rest of the list is left.
  }
}
