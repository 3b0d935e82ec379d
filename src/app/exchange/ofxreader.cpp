#include "ofxreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "doserror.h"
#include "textfile.h"

// Set when a transaction's node or the credit-card statements' array could not be allocated
// during one ParseOFX (the block readers answer 0 whatever happens).
static thread_local bool bShortOfMemory = false;

namespace {

// Statements of one message set: counted in 32 bits (nothing stored depends on the count);
// the file's size limit keeps them far below this.
constexpr LONG kMaxStatements = 0x7FFFFFFF;

// A region of the file text: [p, p + n).
struct Region {
  PCSZ p;
  LONG n;
};

// The region between the first opening tag and the first closing tag of the region; with
// bInner it starts just after the opening tag. False when either is missing.
bool Aggregate(Region in, PCSZ pszOpen, PCSZ pszClose, bool bInner, Region* out) {
  PCSZ open = SearchFor(pszOpen, in.p, in.n, nullptr);
  if (!open) return false;
  PCSZ close = SearchFor(pszClose, in.p, in.n, nullptr);
  if (!close || close < open) return false;
  PCSZ start = open;
  if (bInner) start = open + std::strlen(pszOpen);
  if (start > close) return false;
  out->p = start;
  out->n = LONG(close - start);
  return true;
}

// Copies the value after the first occurrence of pszTag into the field of size bytes. The
// value ends at CR, LF or (unless bHeader) "<", and never runs past the region.
void Value(Region in, PCSZ pszTag, char* field, size_t size, bool bHeader = false) {
  PCSZ tag = SearchFor(pszTag, in.p, in.n, nullptr);
  if (!tag) return;
  PCSZ v = tag + std::strlen(pszTag);
  PCSZ end = in.p + in.n;
  size_t n = 0;
  while (v + n < end && n + 1 < size) {
    char c = v[n];
    if (c == '\r' || c == '\n' || c == '\0' || (!bHeader && c == '<')) break;
    ++n;
  }
  std::memcpy(field, v, n);
  field[n] = '\0';
}

template <size_t N>
void Value(Region in, PCSZ pszTag, char (&field)[N], bool bHeader = false) {
  Value(in, pszTag, field, N, bHeader);
}

// ---- the statement's characters ---------------------------------------------------------------

enum class Charset { AsItIs, Windows1252, Latin1 };

// The characters the header declares: CHARSET 1252 or ISO-8859-1, unless ENCODING says UTF-8.
// Anything else (NONE, an OFX 2 file's XML, no header) is kept as it is.
Charset DeclaredCharset(const OFX_FILE_STRUCT* f) {
  auto is = [](PCSZ value, std::initializer_list<std::string_view> names) {
    std::string_view v = value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    for (std::string_view name : names)
      if (v.size() == name.size() &&
          std::equal(v.begin(), v.end(), name.begin(),
                     [](char a, char b) { return std::toupper((unsigned char)a) == b; }))
        return true;
    return false;
  };
  if (is(f->Encoding, {"UTF-8", "UTF8"})) return Charset::AsItIs;
  if (is(f->CharSet, {"1252", "WINDOWS-1252", "CP1252"})) return Charset::Windows1252;
  if (is(f->CharSet, {"ISO-8859-1", "8859-1", "ISO8859-1", "LATIN1", "LATIN-1"}))
    return Charset::Latin1;
  return Charset::AsItIs;
}

// The characters 0x80 to 0x9F of code page 1252 (the rest of its upper half is Latin-1). The
// five bytes it leaves undefined keep their Latin-1 meaning.
constexpr char16_t k1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | (c >> 6)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xE0 | (c >> 12)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// The length of the UTF-8 sequence a lead byte starts (0 for a byte that starts none).
size_t Utf8Length(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// A text field (size bytes) in UTF-8: converted from the declared characters, then cut at a
// whole character to what the field holds. A field already in UTF-8 that its width cut inside
// a character loses the piece of that character.
void ConvertField(char* field, size_t size, Charset cs) {
  std::string text(field, strnlen(field, size));
  if (cs != Charset::AsItIs) {
    std::string out;
    for (unsigned char c : text) {
      if (c < 0x80)
        out.push_back(char(c));
      else
        AppendUtf8(&out, cs == Charset::Windows1252 && c < 0xA0 ? k1252[c - 0x80] : char32_t(c));
    }
    text = std::move(out);
  }
  size_t keep = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Length((unsigned char)text[i]);
    size_t have = 1;
    while (have < n && i + have < text.size() && ((unsigned char)text[i + have] & 0xC0) == 0x80)
      ++have;
    size_t step = n;
    if (n == 0 || have < n) {
      // The field's width ended inside this character: the piece goes.
      if (n > 1 && i + have == text.size() && text.size() + 1 == size) break;
      step = 1;  // a byte that starts no sequence is kept as it is
    }
    if (i + step > size - 1) break;
    i += step;
    keep = i;
  }
  std::memcpy(field, text.data(), keep);
  std::memset(field + keep, 0, size - keep);
}

template <size_t N>
void Convert(char (&field)[N], Charset cs) {
  ConvertField(field, N, cs);
}

void ConvertList(STMTTRN_STRUCT* t, Charset cs) {
  for (; t != nullptr; t = t->Next) {
    Convert(t->TRNTYPE, cs);
    Convert(t->FITID, cs);
    Convert(t->REFNUM, cs);
    Convert(t->CHECKNUM, cs);
    Convert(t->NAME, cs);
    Convert(t->MEMO, cs);
  }
}

// Every text the program shows or stores of the statement, in UTF-8.
void ConvertStatementText(OFX_FILE_STRUCT* f) {
  const Charset cs = DeclaredCharset(f);
  auto statement = [cs](STMTRS_STRUCT& s) {
    Convert(s.BankAcctFrom.AcctID, cs);
    ConvertList(s.BankTranList.StmtTrn, cs);
  };
  statement(f->OFX.BankMsgSrSV1.StmtTrnRS.StmTRS);
  for (LONG i = 0; f->OFX.CCMsgSrSV1 != nullptr && i < f->OFX.sCCMsgSrSV1Count; ++i)
    statement(f->OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS);
  for (LONG i = 0; f->OFX.BankMore != nullptr && i < f->OFX.lBankMoreCount; ++i)
    statement(f->OFX.BankMore[i].StmtTrnRS.StmTRS);
}

}  // namespace

PSZ SearchFor(PCSZ pszSearch, PCSZ pszData, LONG iDataLen, PSZ /*pszResult*/) {
  if (!pszSearch || !pszData || iDataLen <= 0 || !pszSearch[0]) return nullptr;
  const char first = pszSearch[0];
  const char* rest = pszSearch + 1;
  const char* p = pszData;
  const char* end = pszData + iDataLen;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, first, size_t(end - p)));
    if (!p) return nullptr;
    size_t i = 0;
    while (rest[i] && p[1 + i] == rest[i]) ++i;
    if (!rest[i]) return const_cast<PSZ>(p);
    ++p;
  }
  return nullptr;
}

LONG GetOFXHeader(PCSZ pszData, LONG lDataLen, OFX_FILE_STRUCT* f) {
  Region r{pszData, lDataLen};
  Value(r, "OFXHEADER:", f->OFXHeader, true);
  Value(r, "DATA:", f->DATA, true);
  Value(r, "VERSION:", f->Version, true);
  Value(r, "SECURITY:", f->Security, true);
  Value(r, "ENCODING:", f->Encoding, true);
  Value(r, "CHARSET:", f->CharSet, true);
  Value(r, "COMPRESSION:", f->Compression, true);
  Value(r, "OLDFILEUID:", f->OLDFILEUID, true);
  Value(r, "NEWFILEUID:", f->NEWFILEUID, true);
  return 0;
}

LONG GetOFXSignonMsgSrsv1(PCSZ pszData, LONG lDataLen, SIGNONMSGSRSV1_STRUCT* SignOnMsg) {
  Region sub;
  if (Aggregate({pszData, lDataLen}, "<SIGNONMSGSRSV1>", "</SIGNONMSGSRSV1>", false, &sub))
    GetOFXSONRS(sub.p, sub.n, SignOnMsg);
  return 0;
}

LONG GetOFXSONRS(PCSZ pszData, LONG lDataLen, SIGNONMSGSRSV1_STRUCT* SignOnMsg) {
  Region sub;
  if (Aggregate({pszData, lDataLen}, "<SONRS>", "</SONRS>", false, &sub))
    GetOFXSONRSStruct(sub.p, sub.n, &SignOnMsg->SONRS);
  return 0;
}

LONG GetOFXSONRSStruct(PCSZ pszData, LONG lDataLen, SONRS_STRUCT* s) {
  Region r{pszData, lDataLen}, sub;
  if (Aggregate(r, "<STATUS>", "</STATUS>", false, &sub)) GetSONRSStatus(sub.p, sub.n, &s->Status);
  Value(r, "<DTSERVER>", s->DTServer);
  Value(r, "<LANGUAGE>", s->Language);
  Value(r, "<DTPROFUP>", s->DTPROFUP);
  if (Aggregate(r, "<FI>", "</FI>", false, &sub)) GetSONRSFI(sub.p, sub.n, &s->FI);
  Value(r, "<SESSCOOKIE>", s->SessCookie);
  return 0;
}

LONG GetSONRSStatus(PCSZ pszData, LONG lDataLen, STATUS_STRUCT* Status) {
  Region r{pszData, lDataLen};
  Value(r, "<CODE>", Status->Code);
  Value(r, "<SEVERITY>", Status->Severity);
  return 0;
}

LONG GetSONRSFI(PCSZ pszData, LONG lDataLen, FI_STRUCT* FI) {
  Region r{pszData, lDataLen};
  Value(r, "<ORG>", FI->Org);
  Value(r, "<FID>", FI->FID);
  return 0;
}

// Every "<open>" ... "</close>" statement response of a message set from the region's start,
// after the first ulSkip of them, appended to the array *list (count *plCount); bCC: a
// credit-card statement response.
static void StatementResponses(PCSZ pszData, LONG lDataLen, PCSZ kOpen, PCSZ kClose, bool bCC,
                               LONG lSkip, BANKMSGSRSV1_STRUCT** list, LONG* plCount) {
  const size_t openLen = std::strlen(kOpen), closeLen = std::strlen(kClose);
  *plCount = 0;
  size_t capacity = 0;
  PCSZ pos = pszData;
  PCSZ end = pszData + lDataLen;
  while (pos < end && *plCount < kMaxStatements) {
    PCSZ open = SearchFor(kOpen, pos, LONG(end - pos), nullptr);
    if (!open) break;
    PCSZ inner = open + openLen;
    if (inner > end) break;
    PCSZ close = SearchFor(kClose, inner, LONG(end - inner), nullptr);
    if (!close) break;
    pos = close + closeLen;
    if (lSkip > 0) {
      --lSkip;
      continue;
    }
    size_t count = size_t(*plCount);
    if (count == capacity) {
      size_t grown = capacity ? capacity * 2 : 4;
      void* p = std::realloc(*list, grown * sizeof(BANKMSGSRSV1_STRUCT));
      if (p) {
        *list = static_cast<BANKMSGSRSV1_STRUCT*>(p);
        capacity = grown;
      } else {
        bShortOfMemory = true;
      }
    }
    if (count < capacity) {
      BANKMSGSRSV1_STRUCT* s = &(*list)[count];
      std::memset(s, 0, sizeof *s);
      if (bCC)
        GetCCSTMTTrnRS(inner, LONG(close - inner), &s->StmtTrnRS);
      else
        GetBankSTMTTrnRS(inner, LONG(close - inner), &s->StmtTrnRS);
      ++*plCount;
    }
  }
}

LONG GetCCMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT** CCMsgSrSV1,
                   LONG* psCount) {
  StatementResponses(pszData, lDataLen, "<CCSTMTTRNRS>", "</CCSTMTTRNRS>", true, 0, CCMsgSrSV1,
                     psCount);
  return 0;
}

LONG GetBankMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT* BankMsgSrSV1) {
  Region sub;
  if (Aggregate({pszData, lDataLen}, "<STMTTRNRS>", "</STMTTRNRS>", true, &sub))
    GetBankSTMTTrnRS(sub.p, sub.n, &BankMsgSrSV1->StmtTrnRS);
  return 0;
}

LONG GetBankMsgSrsV1More(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT** BankMore,
                         LONG* plCount) {
  StatementResponses(pszData, lDataLen, "<STMTTRNRS>", "</STMTTRNRS>", false, 1, BankMore,
                     plCount);
  return 0;
}

static void StatementResponse(Region r, PCSZ pszOpen, PCSZ pszClose, bool bCC,
                              STMTTRNRS_STRUCT* s) {
  Region sub;
  Value(r, "<TRNUID>", s->TRNUID);
  if (Aggregate(r, "<STATUS>", "</STATUS>", false, &sub)) GetSONRSStatus(sub.p, sub.n, &s->Status);
  if (Aggregate(r, pszOpen, pszClose, false, &sub)) {
    if (bCC)
      GetCCSTMTRS(sub.p, sub.n, &s->StmTRS);
    else
      GetBankSTMTRS(sub.p, sub.n, &s->StmTRS);
  }
}

LONG GetCCSTMTTrnRS(PCSZ pszData, LONG lDataLen, STMTTRNRS_STRUCT* s) {
  StatementResponse({pszData, lDataLen}, "<CCSTMTRS>", "</CCSTMTRS>", true, s);
  return 0;
}

LONG GetBankSTMTTrnRS(PCSZ pszData, LONG lDataLen, STMTTRNRS_STRUCT* s) {
  StatementResponse({pszData, lDataLen}, "<STMTRS>", "</STMTRS>", false, s);
  return 0;
}

static void Statement(Region r, PCSZ pszOpen, PCSZ pszClose, STMTRS_STRUCT* s) {
  Region sub;
  Value(r, "<CURDEF>", s->CURDEF);
  if (Aggregate(r, pszOpen, pszClose, false, &sub))
    GetBankAcctFrom(sub.p, sub.n, &s->BankAcctFrom);
  if (Aggregate(r, "<BANKTRANLIST>", "</BANKTRANLIST>", false, &sub))
    GetBankTranList(sub.p, sub.n, &s->BankTranList);
  if (Aggregate(r, "<LEDGERBAL>", "</LEDGERBAL>", false, &sub))
    GetLedgerBal(sub.p, sub.n, &s->LedgerBal);
}

LONG GetCCSTMTRS(PCSZ pszData, LONG lDataLen, STMTRS_STRUCT* s) {
  Statement({pszData, lDataLen}, "<CCACCTFROM>", "</CCACCTFROM>", s);
  return 0;
}

LONG GetBankSTMTRS(PCSZ pszData, LONG lDataLen, STMTRS_STRUCT* s) {
  Statement({pszData, lDataLen}, "<BANKACCTFROM>", "</BANKACCTFROM>", s);
  return 0;
}

LONG GetBankAcctFrom(PCSZ pszData, LONG lDataLen, BANKACCTFROM_STRUCT* a) {
  Region r{pszData, lDataLen};
  Value(r, "<ACCTID>", a->AcctID);
  Value(r, "<BANKID>", a->BankID);
  Value(r, "<ACCTTYPE>", a->AcctType);
  return 0;
}

LONG GetBankTranList(PCSZ pszData, LONG lDataLen, BANKTRANLIST_STRUCT* list) {
  static const char kOpen[] = "<STMTTRN>";
  static const char kClose[] = "</STMTTRN>";
  Region r{pszData, lDataLen};
  list->StmtTrn = nullptr;
  Value(r, "<DTSTART>", list->DTSTART);
  Value(r, "<DTEND>", list->DTEND);
  STMTTRN_STRUCT* tail = nullptr;
  PCSZ pos = pszData;
  PCSZ end = pszData + lDataLen;
  while (pos < end) {
    PCSZ open = SearchFor(kOpen, pos, LONG(end - pos), nullptr);
    if (!open) break;
    PCSZ close = SearchFor(kClose, open, LONG(end - open), nullptr);
    if (!close) break;
    PCSZ inner = open + sizeof kOpen - 1;
    auto* node = static_cast<STMTTRN_STRUCT*>(std::calloc(1, sizeof(STMTTRN_STRUCT)));
    if (!node) bShortOfMemory = true;
    if (node) {
      if (inner < close) GetStmtTrn(inner, LONG(close - inner), node);
      if (tail)
        tail->Next = node;
      else
        list->StmtTrn = node;
      tail = node;
    }
    pos = close + sizeof kClose - 1;
  }
  return 0;
}

LONG GetStmtTrn(PCSZ pszData, LONG lDataLen, STMTTRN_STRUCT* t) {
  Region r{pszData, lDataLen};
  Value(r, "<TRNTYPE>", t->TRNTYPE);
  Value(r, "<DTPOSTED>", t->DTPOSTED);
  Value(r, "<TRNAMT>", t->TRNAMT);
  Value(r, "<FITID>", t->FITID);
  Value(r, "<REFNUM>", t->REFNUM);
  Value(r, "<CHECKNUM>", t->CHECKNUM);
  Value(r, "<NAME>", t->NAME);
  Value(r, "<MEMO>", t->MEMO);
  return 0;
}

LONG GetLedgerBal(PCSZ pszData, LONG lDataLen, LEDGERBAL_STRUCT* b) {
  Region r{pszData, lDataLen};
  Value(r, "<BALAMT>", b->BALAMT);
  Value(r, "<DTASOF>", b->DTASOF);
  return 0;
}

static void FreeList(STMTTRN_STRUCT* node) {
  while (node) {
    STMTTRN_STRUCT* next = node->Next;
    std::free(node);
    node = next;
  }
}

void FreeOFXStatement(OFX_FILE_STRUCT* f) {
  if (!f) return;
  FreeList(f->OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn);
  for (LONG i = 0; f->OFX.CCMsgSrSV1 && i < f->OFX.sCCMsgSrSV1Count; ++i)
    FreeList(f->OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS.BankTranList.StmtTrn);
  std::free(f->OFX.CCMsgSrSV1);
  for (LONG i = 0; f->OFX.BankMore && i < f->OFX.lBankMoreCount; ++i)
    FreeList(f->OFX.BankMore[i].StmtTrnRS.StmTRS.BankTranList.StmtTrn);
  std::free(f->OFX.BankMore);
  std::memset(f, 0, sizeof *f);
}

// Whether the statement text ends before "</OFX>", or with a transaction list opened and not
// closed before the next one opens or the text ends.
static bool EndsInsideStatement(PCSZ data, LONG len) {
  static const char kOpen[] = "<BANKTRANLIST>";
  static const char kClose[] = "</BANKTRANLIST>";
  PCSZ ofx = SearchFor("<OFX>", data, len, nullptr);
  PCSZ end = data + len;
  if (!ofx || !SearchFor("</OFX>", ofx, LONG(end - ofx), nullptr)) return true;
  PCSZ pos = data;
  while (pos < end) {
    PCSZ open = SearchFor(kOpen, pos, LONG(end - pos), nullptr);
    if (!open) return false;
    PCSZ after = open + sizeof kOpen - 1;
    if (after >= end) return true;
    PCSZ close = SearchFor(kClose, after, LONG(end - after), nullptr);
    if (!close) return true;
    PCSZ next = SearchFor(kOpen, after, LONG(end - after), nullptr);
    if (next && next < close) return true;
    pos = close + sizeof kClose - 1;
  }
  return false;
}

std::string OfxOpenFailureText(LONG rc) {
  if (rc == -LONG(OFX_INCOMPLETE))
    return "It ends before its statement does (its transaction list is cut off): the file is "
           "incomplete.";
  if (rc == -LONG(ERROR_OPEN_FAILED)) return "It holds no OFX statement.";
  if (rc == -LONG(ERROR_NOT_ENOUGH_MEMORY))
    return "It is larger than " + std::to_string(OFX_MAX_FILE_SIZE >> 20) +
           " MB, or there is not enough memory to read it.";
  return std::string(DosErrorWords(APIRET(-rc))) + ".";
}

LONG ImportOFX(PCSZ pszFileName, OFX_FILE_STRUCT* OFX_File) {
  if (!OFX_File) return 0;
  std::string text;
  try {
    // The size is checked before anything is read.
    APIRET rc = exchange::ReadTextFile(pszFileName, &text, OFX_MAX_FILE_SIZE);
    if (rc) return -LONG(rc);
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  return ParseOFX(std::move(text), OFX_File);
}

LONG ParseOFX(std::string text, OFX_FILE_STRUCT* OFX_File) {
  if (!OFX_File) return 0;
  try {
    // The padding ends every comparison that runs past the text.
    text.append(128, '\0');
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  const LONG len = LONG(text.size() - 128);
  PCSZ data = text.data();
  PCSZ ofx = SearchFor("<OFX>", data, len, nullptr);
  if (!ofx) return -LONG(ERROR_OPEN_FAILED);
  bShortOfMemory = false;
  // A file cut short (a download that broke off) is refused whole: a statement read up to
  // the cut would show, and import, only some of its transactions.
  if (EndsInsideStatement(data, len)) return -LONG(OFX_INCOMPLETE);
  GetOFXHeader(data, LONG(ofx - data), OFX_File);
  PCSZ ofxEnd = SearchFor("</OFX>", data, len, nullptr);
  if (!ofxEnd || ofxEnd < ofx) return 0;
  Region r{ofx, LONG(ofxEnd - ofx)}, sub;
  GetOFXSignonMsgSrsv1(r.p, r.n, &OFX_File->OFX.SignOnMsg);
  if (Aggregate(r, "<CREDITCARDMSGSRSV1>", "</CREDITCARDMSGSRSV1>", true, &sub)) {
    OFX_File->OFX.CCMsgSrSV1 = nullptr;
    OFX_File->OFX.sCCMsgSrSV1Count = 0;
    GetCCMsgSrsV1(sub.p, sub.n, &OFX_File->OFX.CCMsgSrSV1, &OFX_File->OFX.sCCMsgSrSV1Count);
  }
  if (Aggregate(r, "<BANKMSGSRSV1>", "</BANKMSGSRSV1>", true, &sub)) {
    GetBankMsgSrsV1(sub.p, sub.n, &OFX_File->OFX.BankMsgSrSV1);
    // The statements after the first are kept too: the preview posts or names each.
    OFX_File->OFX.BankMore = nullptr;
    OFX_File->OFX.lBankMoreCount = 0;
    GetBankMsgSrsV1More(sub.p, sub.n, &OFX_File->OFX.BankMore, &OFX_File->OFX.lBankMoreCount);
  }
  // A transaction or statement left out for want of memory: the statement is not shown
  // without it.
  if (std::exchange(bShortOfMemory, false)) {
    FreeOFXStatement(OFX_File);
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  try {
    ConvertStatementText(OFX_File);
  } catch (...) {
    FreeOFXStatement(OFX_File);
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  return 0;
}
