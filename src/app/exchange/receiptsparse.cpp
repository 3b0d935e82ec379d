/*
 * Turns the text of a receipts CSV into register entries held in memory; the caller stores them. A
 * file is first recognised by its byte-order mark and 14 headings, then cut into one row of fixed
 * character fields per line after the heading. ReadReceiptRow checks a row's date and amounts
 * before it builds anything, and answers either a refusal or an item entry with optional head, tax
 * and correction entries. Money is compared and added in whole cents and becomes a double only
 * when it is put into an entry. No state is kept between calls.
 */
#include "receiptsparse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "datedentries.h"
#include "datehelpers.h"
#include "entryvalues.h"
#include "fieldtext.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

using exchange::CutAt;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The order is that of the fields in ParseRow, which assigns values by position and never looks at
// the headings.
const char* const pszSamsHeader[14] = {
    "Transaction number", "Purchase date", "Activity date", "Club Number", "Club Name",
    "Item number", "Name", "Quantity", "Price(includes savings)", "Tax flag", "Tax rate",
    "Sales tax(per entire order)", "SubTotal(per entire order)", "Total(per entire order)"};

// Cuts at either kind of slash; a path without one is already the bare name.
std::string_view BaseName(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The 14 values of a data row: values run over consecutive comma-separated pieces until a
// piece ends with a double quote.
void ParseRow(std::string_view line, SAMS_CLUB_STRUCT* row) {
  char* fields[14] = {row->szTransNumber, row->szPurchaseDate, row->szActivityDate,
                      row->szClubNumber,  row->szClubName,     row->szItemNumber,
                      row->szName,        row->szQuantity,     row->szPrice,
                      row->szTaxFlag,     row->szTaxRate,      row->szSalesTax,
                      row->szSubTotal,    row->szTotal};
  // Runs parallel to fields: the pointers no longer know their array sizes, so a field added or
  // moved in one list must be added or moved in the other.
  const size_t sizes[14] = {sizeof row->szTransNumber, sizeof row->szPurchaseDate,
                            sizeof row->szActivityDate, sizeof row->szClubNumber,
                            sizeof row->szClubName,    sizeof row->szItemNumber,
                            sizeof row->szName,        sizeof row->szQuantity,
                            sizeof row->szPrice,       sizeof row->szTaxFlag,
                            sizeof row->szTaxRate,     sizeof row->szSalesTax,
                            sizeof row->szSubTotal,    sizeof row->szTotal};
  std::memset(row, 0, sizeof *row);
  if (line.empty()) return;  // an empty line is an empty row
  std::vector<std::string_view> pieces = CutAt(line, ',');
  size_t next = 0;
  // A comma inside quotes also splits the line, so pieces are joined again. "Soap, 2 pack" arrives
  // as two pieces: the first has no closing quote, so it loses its opening quote and gets its
  // comma back, and the second ends the value. Fields the line has no values for stay empty, and
  // values after the fourteenth are dropped.
  for (int v = 0; v < 14 && next < pieces.size(); ++v) {
    std::string value;
    bool first = true;
    bool closed = false;
    while (next < pieces.size()) {
      std::string_view piece = pieces[next++];
      const bool closes = !piece.empty() && piece.back() == '"';
      if (!closes) {
        if (first && !piece.empty() && piece.front() == '"') piece.remove_prefix(1);
        value.append(piece);
        value.push_back(',');
        first = false;
        continue;
      }
      if (first && piece.size() >= 2 && piece.front() == '"') {
        value.append(piece.substr(1, piece.size() - 2));
      } else if (first && piece.size() == 1) {
        // a lone quote: an empty value
      } else {
        value.append(piece.substr(0, piece.size() - 1));
      }
      closed = true;
      break;
    }
    // Each unclosed piece was given a comma in the expectation of another one; the last of them
    // was not in the line.
    if (!closed && !value.empty()) value.pop_back();  // the line ended inside the value
    CopyText(fields[v], sizes[v], value);
  }
}

bool Digits(std::string_view s);

// The money text without its thousands separators, when each comma stands between groups of
// three digits before the decimal point ("1,299.99", "12,345"); any other comma ("1,2",
// "1,2345", "12.3,4") leaves the text as it is, for the amount rule to refuse.
std::string WithoutThousands(std::string_view t) {
  // "-1,299.99" is checked as the groups "1" and "299" and comes out as "-1299.99": the minus sign
  // is left out of the check only, since the result is built from t.
  if (t.find(',') == std::string_view::npos) return std::string(t);
  const size_t point = t.find('.');
  std::string_view whole = t.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : t.substr(point);
  if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
  if (fraction.find(',') != std::string_view::npos) return std::string(t);
  const std::vector<std::string_view> groups = CutAt(whole, ',');
  for (size_t i = 0; i < groups.size(); ++i) {
    const bool fits = i == 0 ? groups[i].size() >= 1 && groups[i].size() <= 3
                             : groups[i].size() == 3;
    if (!fits || !Digits(groups[i])) return std::string(t);
  }
  std::string out;
  for (char c : t)
    if (c != ',') out.push_back(c);
  return out;
}

// A money text of the file: "(...)" marks the other direction; leading '$' are skipped;
// thousands separators are taken out; an empty text is 0. Sets the value in cents and whether it was in parentheses; answers what
// the amount rule says of the rest.
AmountCheck Cents(const char* text, long long* cents, bool* parenthesised) {
  // "($5.00)" gives 500 cents with parenthesised set. The parenthesis is looked for before the
  // '$', so it counts only as the very first character.
  std::string_view t(text);
  *parenthesised = !t.empty() && t.front() == '(';
  if (*parenthesised) {
    t.remove_prefix(1);
    if (!t.empty()) t.remove_suffix(1);
  }
  while (!t.empty() && t.front() == '$') t.remove_prefix(1);
  double amount = 0;
  // The result is rounded, not cut off, because a decimal amount is rarely exact in binary: 0.29 *
  // 100 comes out just below 29.
  const AmountCheck check = ReadAmount(WithoutThousands(t), &amount);
  *cents = std::llround(amount * 100.0);  // within the stores' range: no overflow
  return check;
}

// Allows only ASCII letters, digits, '-' and '_', so a text that passes can add no folder
// separator or dot to a file name.
bool SafeNamePart(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// An empty text is not a number here; this refuses empty groups such as "1,,234" and missing date
// parts.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Part(const char* text, size_t from, size_t count) {
  std::string_view t(text);
  // substr throws when it starts beyond the end, and ReceiptDay calls this on dates that nobody
  // has checked yet.
  if (from >= t.size()) return "";
  return std::string(t.substr(from, count));
}

}  // namespace

// A file that cannot be read, or any exception, gives the same answer as a file of another kind.
USHORT CheckForSamsClubCSV(PCSZ pszFileName) {
  try {
    std::string text;
    if (exchange::ReadFileBytes(pszFileName, &text) != 0) return 0;
    return exchange::ReceiptsHeading(text) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// pszMemberNum must have room for 100 characters. It is emptied first, so a name of another form
// leaves an empty number, not an old one.
PSZ SamsClubMemberNumCSV(PCSZ pszFileName, PSZ pszMemberNum) {
  pszMemberNum[0] = '\0';
  if (!pszFileName) return pszMemberNum;
  std::string_view name = BaseName(pszFileName);
  if (name.size() <= 16 || name.substr(0, 16) != "inclub-purchases") return pszMemberNum;
  std::vector<std::string_view> parts = CutAt(name, '-');
  if (parts.size() == 5) CopyText(pszMemberNum, 100, parts[2]);
  return pszMemberNum;
}

std::vector<SAMS_CLUB_STRUCT> ImportSamsClubCSV(PCSZ pszFileName, ULONG* ulCount) {
  *ulCount = 0;
  std::string text;
  if (exchange::ReadFileBytes(pszFileName, &text) != 0) return {};
  // The rows hold copies of the characters, so they outlive text.
  return exchange::ReceiptRows(text, ulCount);
}

namespace exchange {

bool ReceiptsHeading(std::string_view text) {
  if (text.substr(0, kBom.size()) != kBom) return false;
  std::string_view line;
  LineReader lines(text);
  if (!lines.Next(&line)) return false;
  std::vector<std::string_view> values = CutAt(line, ',');
  if (values.size() != 14) return false;
  for (size_t i = 0; i < 14; ++i) {
    // The reader is given the text with its mark, so the first value has four characters before
    // its heading and the others have one. The size test must come first, as substr throws past
    // the end.
    const size_t skip = i == 0 ? kBom.size() + 1 : 1;  // the mark, the opening quote
    std::string_view heading = pszSamsHeader[i];
    if (values[i].size() < skip || values[i].substr(skip, heading.size()) != heading)
      return false;
  }
  return true;
}

std::vector<SAMS_CLUB_STRUCT> ReceiptRows(std::string_view text, ULONG* ulCount) {
  std::vector<SAMS_CLUB_STRUCT> rows;
  *ulCount = 0;
  if (text.substr(0, kBom.size()) != kBom) return rows;
  LineReader lines(text.substr(kBom.size()));
  std::string_view line;
  bool heading = true;
  while (lines.Next(&line)) {
    // Counts the heading too, so the count is of lines, not of returned rows.
    ++*ulCount;
    if (heading) {
      heading = false;
      continue;
    }
    SAMS_CLUB_STRUCT row;
    ParseRow(line, &row);
    rows.push_back(row);
  }
  return rows;
}

bool BlankReceiptRow(const SAMS_CLUB_STRUCT& row) {
  for (size_t i = 0; i < sizeof row; ++i)
    if (reinterpret_cast<const char*>(&row)[i] != '\0') return false;
  return true;
}

ULONG ReceiptDay(const SAMS_CLUB_STRUCT& row) {
  // Rearranges "2024-03-15" to "03-15-2024". It runs on every row for sorting, before
  // ReadReceiptRow has checked the date.
  return SortableDay(Part(row.szPurchaseDate, 5, 2) + "-" + Part(row.szPurchaseDate, 8, 2) +
                     "-" + Part(row.szPurchaseDate, 0, 4));
}

ReceiptEntries ReadReceiptRow(const SAMS_CLUB_STRUCT& row, ULONG line, USHORT account) {
  ReceiptEntries out;
  const std::string where = "line " + std::to_string(line);

  // The whole row is refused, storing nothing, when its date or one of its amounts is.
  const std::string year = Part(row.szPurchaseDate, 0, 4);
  const std::string month = Part(row.szPurchaseDate, 5, 2);
  const std::string day = Part(row.szPurchaseDate, 8, 2);
  // The order of the tests matters: the length makes the positions 4 and 7 valid, and the digit
  // tests keep std::stol from throwing. Anything after the tenth character is ignored.
  if (std::strlen(row.szPurchaseDate) < 10 || row.szPurchaseDate[4] != '-' ||
      row.szPurchaseDate[7] != '-' || !Digits(year) || !Digits(month) || !Digits(day) ||
      !CalendarDate(std::stol(year), std::stol(month), std::stol(day))) {
    out.Refusal = Refusal(where, DATE_REFUSAL, row.szPurchaseDate);
    return out;
  }
  bool refund = false, taxIn = false, subtotalIn = false, totalIn = false;
  long long price = 0, tax = 0, subtotal = 0, total = 0;
  const struct {
    AmountCheck check;
    const char* text;
  } money[] = {{Cents(row.szPrice, &price, &refund), row.szPrice},
               {Cents(row.szSalesTax, &tax, &taxIn), row.szSalesTax},
               {Cents(row.szSubTotal, &subtotal, &subtotalIn), row.szSubTotal},
               {Cents(row.szTotal, &total, &totalIn), row.szTotal}};
  // All four amounts have been read by now; the first refused one, in the order price, tax,
  // subtotal, total, is the one named.
  const auto bad = std::find_if(std::begin(money), std::end(money),
                                [](const auto& m) { return AmountRefused(m.check); });
  if (bad != std::end(money)) {
    out.Refusal = Refusal(where, AmountRefusal(bad->check), bad->text);
    return out;
  }

  const std::string date = month + "-" + day + "-" + year;
  auto fresh = [&](ACC_INFO* e) {
    std::memset(e, 0, sizeof *e);
    e->Account_Ref = account;
    CopyText(e->Acc_Date, date);
  };

  fresh(&out.Head);
  // Only a row with a transaction number gets a head entry. The number's first character is left
  // out of both the check number and the image name; when nothing remains, no image is looked for.
  if (row.szTransNumber[0] != '\0') {
    out.bHead = true;
    CopyText(out.Head.Payee, std::string(row.szClubNumber) + " - " + row.szClubName);
    const std::string trans = row.szTransNumber + 1;
    CopyText(out.Head.Chk_Num, trans);
    if (SafeNamePart(trans)) out.Image = "receipt-" + trans + "-" + year + month + day + ".png";
  }

  fresh(&out.Item);
  CopyText(out.Item.Payee, std::string(row.szName) + (refund ? " - Refund" : ""));
  if (!refund) {
    std::string memo = row.szItemNumber;
    if (std::strcmp(row.szQuantity, "1") != 0) memo += std::string(", ") + row.szQuantity;
    CopyText(out.Item.Memo, memo);
  }
  // A purchase lowers the account and a refund raises it: "12.98" is stored as -12.98, "(12.98)"
  // as 12.98.
  out.Item.Amount = double(refund ? price : -price) / 100.0;

  long long taxStored = 0;
  fresh(&out.Tax);
  if (row.szSalesTax[0] != '\0') {
    out.bTax = true;
    CopyText(out.Tax.Payee, std::string("Sales Tax ") + row.szTaxRate);
    CopyText(out.Tax.Memo,
             std::string("SubTotal: ") + row.szSubTotal + " - Total: " + row.szTotal);
    // Same sign rule as for the item. Without a sales tax text it stays 0, and so does its share
    // in the comparison below.
    taxStored = taxIn ? tax : -tax;
    out.Tax.Amount = double(taxStored) / 100.0;
  }
  if (subtotalIn) subtotal = -subtotal;
  if (totalIn) total = -total;
  fresh(&out.Correction);
  // Subtotal and total count purchases as positive, while taxStored already has the register's
  // sign, hence the minus. With subtotal 10.00, tax 0.80 and total 10.79, 1080 differs from 1079
  // and the correction is 0.01, so that -10.00 - 0.80 + 0.01 makes -10.79.
  if (-taxStored + subtotal != total) {
    out.bCorrection = true;
    CopyText(out.Correction.Payee, "Sales Tax");
    out.Correction.Amount = double(subtotal - taxStored - total) / 100.0;
  }
  return out;
}

}  // namespace exchange
