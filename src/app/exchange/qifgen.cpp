/*
 * Fills tables with random categories, accounts and register entries, then writes them as one QIF
 * file. Generate opens the output, seeds the generator, sizes the tables, draws them and writes
 * them. Drawing has to finish before writing starts, because drawing an entry marks the categories
 * and accounts it uses and the heading lists hold only marked ones. The draws share one generator,
 * so adding, removing or reordering a draw changes what a given seed produces.
 */
#include "qifgen.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "datehelpers.h"
#include "dosclock.h"
#include "doserror.h"
#include "outputfile.h"
#include "qifwriter.h"
#include "rand15.h"
#include "records.h"

namespace {

// The largest tables a run builds; more would not fit in memory anyway.
constexpr LONG kMaxEntries = 10'000'000;
constexpr LONG kMaxTable = 1'000'000;

// Longest names the tables hold (their fields less the NUL).
constexpr LONG kCatNameMax = sizeof(CATEGORY1_STRUCT::sName) - 1;
constexpr LONG kAccNameMax = sizeof(ACCOUNT_STRUCT::sName) - 1;

// One draw: a uniform value in [0, 1).
double Draw() { return double(Rand15()) / 32768.0; }

// Reads at most size characters, so a field without a NUL is fine. Blanks are skipped by hand
// because from_chars does not skip them. Text after the digits is ignored ("12ab" gives 12); no
// digits, or a number too large for LONG, leaves 0.
LONG Number(const char* text, size_t size) {
  std::string_view s(text, strnlen(text, size));
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  LONG value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value;
}
template <size_t N>
LONG Number(const char (&field)[N]) {
  return Number(field, N);
}

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A length between min and max (one draw), kept within 0..cap.
LONG DrawLength(LONG min, LONG max, LONG cap) {
  min = Clamp(min, 0, cap);
  max = Clamp(max, 0, cap);
  // A draw stays below 1, so min 3 and max 8 give 3 to 7, while equal bounds give exactly that
  // length.
  return Clamp(LONG(Draw() * double(max - min) + double(min)), 0, cap);
}

// length letters 'A'..'Y', one draw each, into field (size bytes, NUL-terminated).
void DrawLetters(char* field, size_t size, LONG length) {
  // Keeps the last byte for the NUL. The length must not be negative, since it also indexes the
  // terminator.
  if (length > LONG(size) - 1) length = LONG(size) - 1;
  for (LONG i = 0; i < length; ++i) field[i] = char('A' + int(Draw() * 25));
  field[length] = '\0';
}

template <size_t N>
std::string_view Trimmed(const char (&field)[N]) {
  std::string_view s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string Fixed2(double value) {
  // Even the largest double needs only 309 digits, a sign, a point and two decimals, so the
  // conversion cannot run out of room.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return std::string(buf, res.ptr);
}

template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

void GetCatParentName(const CATEGORY1_STRUCT* Cat, LONG x, std::string* pszParentName) {
  if (Cat == nullptr || x < 0 || pszParentName == nullptr) return;
  // Walks back to the nearest category that is no subcategory, then appends names forward from
  // there. With A, B and C in a row, B and C flagged bParent, x = 2 appends "A:B:C". The string is
  // not cleared, so callers can put a prefix in it first.
  LONG first = x;
  while (first > 0 && Cat[first].bParent) --first;
  for (LONG k = first; k <= x; ++k) {
    if (k > first) *pszParentName += ':';
    *pszParentName += Trimmed(Cat[k].sName);
  }
}

namespace {

// The tables a run draws and writes.
struct Tables {
  std::vector<CATEGORY1_STRUCT> Cat;
  std::vector<ACCOUNT_STRUCT> Acc;
  std::vector<ENTRY_STRUCT> Entry;
  LONG iMainAccount = 0;  // the account whose register the file holds
};

void DrawCategories(const GENERATE_STRUCT* Gen, Tables* t) {
  // The value is dropped, but the call still advances the generator; without it the later values
  // for a seed would shift.
  Draw();
  const LONG lMin = Number(Gen->Cat.szNameMinLen), lMax = Number(Gen->Cat.szNameMaxLen);
  for (size_t i = 0; i < t->Cat.size(); ++i) {
    CATEGORY1_STRUCT& c = t->Cat[i];
    CopyText(c.sDescrip, "QIF Added");
    Draw();
    CopyText(c.sType, Draw() > 0.35 ? "E" : "I");
    DrawLetters(c.sName, sizeof c.sName, DrawLength(lMin, lMax, kCatNameMax));
    // u runs from 1 to 99, so 7 values in 99 make a subcategory. The first category has none
    // before it to belong to.
    const int u = int(Draw() * 99 + 1);
    c.bParent = i > 0 && u > 92;
  }
}

void DrawAccounts(const GENERATE_STRUCT* Gen, Tables* t) {
  std::vector<ACCOUNT_STRUCT>& Acc = t->Acc;
  const LONG iAccAmt = LONG(Acc.size());
  Draw();
  // Relies on Generate sizing this table to at least one account; with none the upper bound would
  // be -1.
  t->iMainAccount = Clamp(LONG(Draw() * double(iAccAmt)), 0, iAccAmt - 1);
  const LONG lMin = Number(Gen->Acc.szNameMinLen), lMax = Number(Gen->Acc.szNameMaxLen);
  for (LONG i = 0; i < iAccAmt; ++i) {
    ACCOUNT_STRUCT& a = Acc[size_t(i)];
    CopyText(a.sDescrip, "QIF Added");
    Draw();
    DrawLetters(a.szHolder, sizeof a.szHolder, DrawLength(lMin, lMax, kAccNameMax));
    DrawLetters(a.sName, sizeof a.sName, DrawLength(lMin, lMax, kAccNameMax));
    a.dAmount = Draw() * 30000 - 15000;
    a.iType = LONG(Draw() * 11 + 1);
    const int u = int(Draw() * 99 + 1);
    if (u > 50 && i > 0) {
      // Looks for the nearest earlier account with a holder of its own, so a run of flagged
      // accounts shares one holder. Account 1 can only reach index 0 and therefore keeps its own.
      LONG j = i - 1;
      while (j > 0 && Acc[size_t(j)].bParent) --j;
      if (j > 0) {
        a.bParent = 1;
        std::memcpy(a.szHolder, Acc[size_t(j)].szHolder, sizeof a.szHolder);
      }
    }
  }
  // The register's account belongs in the account list even when no entry transfers to it.
  Acc[size_t(t->iMainAccount)].bUsed = 1;
}

// The entry's category or transfer account, if it gets one; marks what it uses.
void DrawEntryTarget(ENTRY_STRUCT& e, Tables* t) {
  const LONG iCatAmt = LONG(t->Cat.size()), iAccAmt = LONG(t->Acc.size());
  // About 47% of entries draw a category and 25% a transfer account; the rest get neither. The
  // category table may be empty, hence the count test, but the account table may not.
  if (Draw() > 0.27) {
    if (Draw() > 0.35 && iCatAmt > 0) {
      e.iCat = Clamp(LONG(Draw() * double(iCatAmt)), 0, iCatAmt - 1);
      // The category and every category above it, so each path written has its parents
      // in the heading.
      LONG k = e.iCat;
      t->Cat[size_t(k)].bUsed = 1;
      while (k > 0 && t->Cat[size_t(k)].bParent) t->Cat[size_t(--k)].bUsed = 1;
    }
  } else if (Draw() > 0.08) {
    e.iAcc = Clamp(LONG(Draw() * double(iAccAmt)), 0, iAccAmt - 1);
    t->Acc[size_t(e.iAcc)].bUsed = 1;
  }
}

void DrawEntries(const GENERATE_STRUCT* Gen, Tables* t) {
  // One byte longer than the 15-character settings fields, so a full field still gets its NUL.
  char start[16], end[16];
  CopyText(start, Trimmed(Gen->szStartDate));
  CopyText(end, Trimmed(Gen->szEndDate));
  const LONG lStartDate = NumberDate(start);
  const LONG lDaysMax = NumberDate(end) - lStartDate;
  for (ENTRY_STRUCT& e : t->Entry) {
    // With start day 100 and end day 110 the draws give 100 to 109.
    e.CurDate = LONG(Draw() * double(lDaysMax) + double(lStartDate));
    e.cCleared = Draw() > 0.15 ? 'X' : 0;
    DrawLetters(e.Payee, sizeof e.Payee, LONG(Draw() * 26 + 3));
    e.dAmount = Draw() * 2000 - 1000;
    // Drawn even when no memo follows, so the length takes one draw from each entry. Both this and
    // the payee's length run from 3 to 28, within their fields.
    const LONG lMemo = LONG(Draw() * 26 + 3);
    if (Draw() > 0.82) DrawLetters(e.Memo, sizeof e.Memo, lMemo);
    DrawEntryTarget(e, t);
  }
}

void WriteCategoryList(exchange::OutputFile& file, const Tables& t) {
  std::string path;
  file.Line("!Type:Cat");
  for (size_t i = 0; i < t.Cat.size(); ++i) {
    const CATEGORY1_STRUCT& c = t.Cat[i];
    if (!c.bUsed) continue;
    if (!Trimmed(c.sName).empty()) {
      path = "N";
      GetCatParentName(t.Cat.data(), LONG(i), &path);
      file.Line(path);
    }
    std::string_view d = Trimmed(c.sDescrip);
    if (!d.empty()) file.Line("D" + std::string(d));
    // The stored type, "E" or "I", is itself the whole QIF line.
    file.Line(Trimmed(c.sType));
    file.Line("^");
  }
}

void WriteAccountList(exchange::OutputFile& file, const Tables& t) {
  // With AutoSwitch on, QifParser takes the records after "!Account" as a list of accounts rather
  // than as the header of a register.
  file.Write("!Option:AutoSwitch\r\n!Account\r\n");
  for (const ACCOUNT_STRUCT& a : t.Acc) {
    if (!a.bUsed) continue;
    ACCOUNT rec;
    std::memset(&rec, 0, sizeof rec);
    CopyText(rec.Account_Holder, Trimmed(a.szHolder));
    CopyText(rec.Account_Name, Trimmed(a.sName));
    rec.Account_Type = USHORT(a.iType);
    rec.Account_Limit = a.dAmount;
    WriteQIFAccount(&file, &rec);
  }
}

// The register account's header names it as the account list does, so its entries go to
// that account when the file is read back.
void WriteRegisterHeader(exchange::OutputFile& file, const Tables& t) {
  const ACCOUNT_STRUCT& m = t.Acc[size_t(t.iMainAccount)];
  std::string_view holder = Trimmed(m.szHolder), acct = Trimmed(m.sName);
  // Switches the list mode off again, so QifParser reads this "!Account" as the register's own
  // header.
  file.Write("!Clear:AutoSwitch\r\n!Account\r\n");
  std::string n = "N" + std::string(holder);
  if (!acct.empty()) n += ":" + std::string(acct);
  file.Line(n);
  file.Line("D" + std::string(acct));
  file.Line("T" + std::string(QIFTypeWord(ULONG(m.iType))));
  if (m.iType == 3) file.Line("L" + Fixed2(m.dAmount));
  file.Line("^");
  // This line opens the register section; entries written before it would be read as account
  // lines.
  file.Line("!Type:" + std::string(QIFTypeWord(ULONG(m.iType))));
}

// One entry's record, into rec (whose buffer serves every entry).
void AppendEntry(std::string& rec, const ENTRY_STRUCT& e, const Tables& t) {
  char date[11];
  rec = "D";
  rec += DateNumber(e.CurDate, date);
  const std::string amount = Fixed2(e.dAmount);
  // QifParser takes the amount from T and ignores U.
  rec += "\r\nU" + amount + "\r\nT" + amount + "\r\n";
  if (e.cCleared) rec += "CX\r\n";
  rec.append("P").append(Trimmed(e.Payee)).append("\r\n");
  std::string_view memo = Trimmed(e.Memo);
  if (!memo.empty()) rec.append("M").append(memo).append("\r\n");
  // DrawEntryTarget sets at most one of the two indexes. Brackets mark a transfer account, a bare
  // path a category, and index 0 writes no L line.
  if (e.iAcc > 0) {
    const ACCOUNT_STRUCT& a = t.Acc[size_t(e.iAcc)];
    rec.append("L[").append(Trimmed(a.szHolder));
    std::string_view an = Trimmed(a.sName);
    if (!an.empty()) rec.append(":").append(an);
    rec += "]\r\n";
  } else if (e.iCat > 0) {
    rec += "L";
    GetCatParentName(t.Cat.data(), e.iCat, &rec);
    rec += "\r\n";
  }
  rec += "^\r\n";
}

}  // namespace

LONG Generate(const GENERATE_STRUCT* Gen) {
  if (Gen == nullptr) return ERROR_INVALID_PARAMETER;
  exchange::OutputFile file;
  std::string name(Gen->szFileName, strnlen(Gen->szFileName, sizeof Gen->szFileName));
  APIRET rc = file.Open(name.c_str());
  if (rc != 0) return LONG(rc);

  DATETIME now;
  std::memset(&now, 0, sizeof now);
  DosGetDateTime(&now);
  // Has to come before the first draw. The product is the same for 10 min 6 s and 6 min 10 s, so
  // such runs share a seed.
  SeedRand15(ULONG(now.minutes) * ULONG(now.seconds));

  Tables t;
  try {
    // resize zeroes the new records, and the draws depend on it: bUsed, bParent, iCat, iAcc and
    // Memo are set only for some of them.
    t.Cat.resize(size_t(Clamp(Number(Gen->Cat.szNumMax), 0, kMaxTable)));
    t.Acc.resize(size_t(Clamp(Number(Gen->Acc.szNumMax), 1, kMaxTable)));
    t.Entry.resize(size_t(Clamp(Number(Gen->szNum), 0, kMaxEntries)));
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  DrawCategories(Gen, &t);
  DrawAccounts(Gen, &t);
  DrawEntries(Gen, &t);

  if (Gen->Cat.sHeader == 1) WriteCategoryList(file, t);
  if (Gen->Acc.sHeader == 1) WriteAccountList(file, t);
  WriteRegisterHeader(file, t);
  std::string rec;
  for (const ENTRY_STRUCT& e : t.Entry) {
    AppendEntry(rec, e, t);
    file.Write(rec);
  }
  // Results of the single writes are not looked at here; the code from Commit is what the caller
  // gets.
  return LONG(file.Commit());
}
