#include "ofxreader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "doserror.h"
#include "textfile.h"

namespace {

constexpr SHORT kMaxCCStatements = 0x7FFF;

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

LONG GetCCMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT** CCMsgSrSV1,
                   SHORT* psCount) {
  static const char kOpen[] = "<CCSTMTTRNRS>";
  static const char kClose[] = "</CCSTMTTRNRS>";
  *psCount = 0;
  size_t capacity = 0;
  PCSZ pos = pszData;
  PCSZ end = pszData + lDataLen;
  while (pos < end && *psCount < kMaxCCStatements) {
    PCSZ open = SearchFor(kOpen, pos, LONG(end - pos), nullptr);
    if (!open) break;
    PCSZ inner = open + sizeof kOpen - 1;
    if (inner > end) break;
    PCSZ close = SearchFor(kClose, inner, LONG(end - inner), nullptr);
    if (!close) break;
    size_t count = size_t(*psCount);
    if (count == capacity) {
      size_t grown = capacity ? capacity * 2 : 4;
      void* p = std::realloc(*CCMsgSrSV1, grown * sizeof(BANKMSGSRSV1_STRUCT));
      if (p) {
        *CCMsgSrSV1 = static_cast<BANKMSGSRSV1_STRUCT*>(p);
        capacity = grown;
      }
    }
    if (count < capacity) {
      BANKMSGSRSV1_STRUCT* s = &(*CCMsgSrSV1)[count];
      std::memset(s, 0, sizeof *s);
      GetCCSTMTTrnRS(inner, LONG(close - inner), &s->StmtTrnRS);
      ++*psCount;
    }
    pos = close + sizeof kClose - 1;
  }
  return 0;
}

LONG GetBankMsgSrsV1(PCSZ pszData, LONG lDataLen, BANKMSGSRSV1_STRUCT* BankMsgSrSV1) {
  Region sub;
  if (Aggregate({pszData, lDataLen}, "<STMTTRNRS>", "</STMTTRNRS>", true, &sub))
    GetBankSTMTTrnRS(sub.p, sub.n, &BankMsgSrSV1->StmtTrnRS);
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
  for (SHORT i = 0; f->OFX.CCMsgSrSV1 && i < f->OFX.sCCMsgSrSV1Count; ++i)
    FreeList(f->OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS.BankTranList.StmtTrn);
  std::free(f->OFX.CCMsgSrSV1);
  std::memset(f, 0, sizeof *f);
}

LONG ImportOFX(PCSZ pszFileName, OFX_FILE_STRUCT* OFX_File) {
  if (!OFX_File) return 0;
  std::string text;
  try {
    APIRET rc = exchange::ReadTextFile(pszFileName, &text);
    if (rc) return -LONG(rc);
    if (text.size() > 0x7FFFFF00u) return -LONG(ERROR_NOT_ENOUGH_MEMORY);
    // The padding ends every comparison that runs past the text.
    text.append(128, '\0');
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  const LONG len = LONG(text.size() - 128);
  PCSZ data = text.data();
  PCSZ ofx = SearchFor("<OFX>", data, len, nullptr);
  if (!ofx) return -LONG(ERROR_OPEN_FAILED);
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
  if (Aggregate(r, "<BANKMSGSRSV1>", "</BANKMSGSRSV1>", true, &sub))
    GetBankMsgSrsV1(sub.p, sub.n, &OFX_File->OFX.BankMsgSrSV1);
  return 0;
}
