/*
 * Runs the settings form for the QIF generator. One table fills the entry fields at the start and
 * another lists the check boxes to tick. A press of the generate button first puts the numbers and
 * dates through one check, which also rewrites the dates in the form, and then copies the controls
 * as text into a zeroed structure for Generate. The controls themselves hold the settings between
 * runs, so each run reads them afresh.
 */
#include "qifgendlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogplace.h"
#include "dlg_generate.h"
#include "entryvalues.h"
#include "outputfile.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmwin.h"
#include "qifgen.h"

namespace finance {

namespace {

struct InitialText {
  ULONG id;
  const char* text;
  LONG limit;  // the width of the field it fills, less the NUL
};

// The file name's limit follows GEN_FILENAME_LEN; the other limits are literals and must change
// together with the width of the structure field they stand for. The dates get 14 characters, more
// than the ten of a normalised date, so there is room for a longer typed form.
constexpr InitialText kTexts[] = {
    {IDE_GEN_ENTRIES, "5000", 9},         {IDE_GEN_FILENAME, "Generate.QIF", GEN_FILENAME_LEN - 1},
    {IDE_GEN_PER_CATTRANS, "80", 9},      {IDE_GEN_PER_TRANS, "35", 9},
    {IDE_GEN_CAT_COUNT, "300", 9},        {IDE_GEN_CAT_MINLEN, "3", 9},
    {IDE_GEN_ACC_COUNT, "500", 9},        {IDE_GEN_ACC_MINLEN, "3", 9},
    {IDE_GEN_START, "01/01/1990", 14},    {IDE_GEN_END, "12/31/2009", 14},
    {IDE_GEN_MINAMT, "-1000", 9},         {IDE_GEN_MAXAMT, "2000", 9},
    {IDE_GEN_PER_SPLIT, "25", 9},         {IDE_GEN_MAXSPLITS, "7", 9},
    {IDE_GEN_MINSPLITS, "3", 9},
};

constexpr ULONG kChecks[] = {IDC_GEN_CAT_AUTO, IDC_GEN_CAT_HEADER, IDC_GEN_ACC_AUTO,
                             IDC_GEN_ACC_HEADER, IDC_GEN_SPLITS};

// N is deduced from the array itself, so the length passed is the real size of the destination and
// the query cannot write past it. A plain char pointer would not compile here, which keeps a wrong
// size from slipping in.
template <size_t N>
void Read(HWND hwndDlg, ULONG id, char (&field)[N]) {
  WinQueryDlgItemText(hwndDlg, id, LONG(N), field);
}

// Only an answer of 1 counts as checked; any other state, such as the 2 of an indeterminate
// button, becomes 0.
SHORT Checked(HWND hwndDlg, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1 ? 1 : 0;
}

// The fields that hold numbers, as their labels name them: the counts (whole numbers, not
// negative) and the amounts (the amount rule).
struct NumberField {
  ULONG id;
  const char* label;
  bool whole;
};
// The order matters: CheckFields walks the table from the top and stops at the first refusal, so
// it decides which of several bad fields is reported.
constexpr NumberField kNumbers[] = {
    {IDE_GEN_ENTRIES, "Number of Entries", true},
    {IDE_GEN_PER_CATTRANS, "% Entries w/Cat or Transfer", true},
    {IDE_GEN_PER_TRANS, "% Categories to Transfers", true},
    {IDE_GEN_CAT_COUNT, "Categories # Entries", true},
    {IDE_GEN_CAT_MINLEN, "Categories Minimum Name Length", true},
    {IDE_GEN_ACC_COUNT, "Accounts # Entries", true},
    {IDE_GEN_ACC_MINLEN, "Accounts Minimum Name Length", true},
    {IDE_GEN_MINAMT, "Min Entry Value", false},
    {IDE_GEN_MAXAMT, "Max Entry Value", false},
    {IDE_GEN_PER_SPLIT, "% Splits /wo Cat or Transfers", true},
    {IDE_GEN_MAXSPLITS, "Max Splits", true},
    {IDE_GEN_MINSPLITS, "Min Splits", true},
};

// The message box returns only once it is dismissed, so the focus is set afterwards and lands on
// the field to correct.
void Refuse(HWND hwndDlg, ULONG id, const std::string& text) {
  WinMessageBox(HWND_DESKTOP, hwndDlg, text.c_str(), "Entry Error", 0, MB_CANCEL | MB_ERROR);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, id));
}

// Every number and date the run takes, checked before anything is written: numbers by the
// amount rule (counts whole and not negative), dates real dates from 1980 to 2079, which are
// shown normalised. The first field refused gets the "Entry Error" box and the focus; FALSE.
bool CheckFields(HWND hwndDlg) {
  for (const NumberField& n : kNumbers) {
    char text[100] = "";
    WinQueryDlgItemText(hwndDlg, n.id, sizeof text, text);
    double value = 0;
    AmountCheck check = ReadAmount(text, &value);
    // A count that is no number at all is not a whole number either.
    const bool notWhole = check == AMOUNT_NOT_A_NUMBER ||
                          (check == AMOUNT_OK && (value < 0 || value != double(LONG(value))));
    // This test comes before the general one so that a bad count gets the message about whole
    // numbers. With a value of 2.5, LONG gives 2 and the comparison fails; -5 fails on its sign;
    // 80 passes.
    if (n.whole && notWhole) {
      Refuse(hwndDlg, n.id,
             std::string(n.label) + ": \"" + text + "\" is not a whole number of 0 or more.");
      return false;
    }
    // Reached by the amounts, and by counts that ReadAmount refuses for a reason other than not
    // being a number.
    if (AmountRefused(check)) {
      Refuse(hwndDlg, n.id, AmountEntryError(n.label, text, check));
      return false;
    }
  }
  const struct {
    ULONG id;
    const char* label;
  } dates[] = {{IDE_GEN_START, "Beginning Date"}, {IDE_GEN_END, "Ending Date"}};
  for (const auto& d : dates) {
    // Eleven bytes hold a normalised date such as 01/01/1990, ten characters and the NUL.
    char text[100] = "", date[11];
    WinQueryDlgItemText(hwndDlg, d.id, sizeof text, text);
    if (!ReadDate(text, date)) {
      Refuse(hwndDlg, d.id, DateEntryError(d.label, text));
      return false;
    }
    // Written back because RunGenerate reads the dates from the controls again, and so hands over
    // the normalised text. A beginning date already rewritten stays so even when the ending date
    // is then refused.
    WinSetDlgItemText(hwndDlg, d.id, date);
  }
  return true;
}

// CheckFields must come first: the reads below copy text without judging it, and a refusal there
// has already told the user, so this returns silently.
void RunGenerate(HWND hwndDlg) {
  if (!CheckFields(hwndDlg)) return;
  GENERATE_STRUCT Gen;
  std::memset(&Gen, 0, sizeof Gen);
  Read(hwndDlg, IDE_GEN_ENTRIES, Gen.szNum);
  Read(hwndDlg, IDE_GEN_FILENAME, Gen.szFileName);
  Read(hwndDlg, IDE_GEN_PER_CATTRANS, Gen.szPerCatTrans);
  Read(hwndDlg, IDE_GEN_PER_TRANS, Gen.szPerTrans);
  Read(hwndDlg, IDE_GEN_CAT_COUNT, Gen.Cat.szNumMax);
  Read(hwndDlg, IDE_GEN_CAT_MINLEN, Gen.Cat.szNameMinLen);
  Gen.Cat.sHeader = Checked(hwndDlg, IDC_GEN_CAT_HEADER);
  Gen.Cat.sAutoGen = Checked(hwndDlg, IDC_GEN_CAT_AUTO);
  Read(hwndDlg, IDE_GEN_ACC_COUNT, Gen.Acc.szNumMax);
  Read(hwndDlg, IDE_GEN_ACC_MINLEN, Gen.Acc.szNameMinLen);
  Gen.Acc.sHeader = Checked(hwndDlg, IDC_GEN_ACC_HEADER);
  Gen.Acc.sAutoGen = Checked(hwndDlg, IDC_GEN_ACC_AUTO);
  Read(hwndDlg, IDE_GEN_START, Gen.szStartDate);
  Read(hwndDlg, IDE_GEN_END, Gen.szEndDate);
  Read(hwndDlg, IDE_GEN_MINAMT, Gen.szMinAmt);
  Read(hwndDlg, IDE_GEN_MAXAMT, Gen.szMaxAmt);
  Read(hwndDlg, IDE_GEN_PER_SPLIT, Gen.Split.szPerSplit);
  Read(hwndDlg, IDE_GEN_MAXSPLITS, Gen.Split.szMaxSplits);
  Read(hwndDlg, IDE_GEN_MINSPLITS, Gen.Split.szMinSplits);
  Gen.Split.sSplits = Checked(hwndDlg, IDC_GEN_SPLITS);
  // The longest name length has no control in the dialog; both lists get a fixed 26. The copies
  // must stay after the memset, which would wipe them.
  std::strcpy(Gen.Cat.szNameMaxLen, "26");
  std::strcpy(Gen.Acc.szNameMaxLen, "26");

  // Zero means success; any other result is taken as a system error code and turned into words by
  // FileErrorReason.
  const LONG rc = Generate(&Gen);
  if (rc == 0) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Complete!", "Generation is complete", 0, MB_OK);
    return;
  }
  const std::string text = std::string("The file ") + Gen.szFileName +
                           " could not be written.\r\nREASON: " +
                           exchange::FileErrorReason(APIRET(rc), Gen.szFileName);
  WinMessageBox(HWND_DESKTOP, hwndDlg, text.c_str(), "File Error", 0, MB_CANCEL | MB_ERROR);
}

// A date field that lost the focus: normalised when it is a date, else left as typed (the
// run refuses it).
void NormaliseDate(HWND hwndDlg, ULONG id) {
  char text[100] = "", date[11];
  WinQueryDlgItemText(hwndDlg, id, sizeof text, text);
  // The text is replaced only after ReadDate succeeds, so half-typed input survives. No box
  // appears here, as the user may only be moving to another field.
  if (ReadDate(text, date)) WinSetDlgItemText(hwndDlg, id, date);
}

}  // namespace

MRESULT QIFGenDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      for (const InitialText& t : kTexts) {
        // The limit goes in before the text and keeps typing within what Read can copy whole into
        // the structure.
        WinSendDlgItemMsg(hwndDlg, t.id, EM_SETTEXTLIMIT, MPFROMSHORT(t.limit), MPVOID);
        WinSetDlgItemText(hwndDlg, t.id, t.text);
      }
      for (ULONG id : kChecks) WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      // Over the main window, which it would otherwise overhang.
      CentreDialog(hwndDlg, WinQueryWindow(hwndDlg, QW_OWNER));
      // Zero from WM_INITDLG tells the system that the focus was not set here, so it picks the
      // first control itself.
      return 0;
    case WM_CONTROL: {
      // The low half of mp1 is the control's id and the high half its notification code; only a
      // date field losing the focus is acted on.
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if ((id == IDE_GEN_START || id == IDE_GEN_END) && code == EN_KILLFOCUS)
        NormaliseDate(hwndDlg, id);
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_GEN_GENERATE:
          RunGenerate(hwndDlg);
          break;
        case DID_OK:
          WinDismissDlg(hwndDlg, 1);
          break;
        case DID_CANCEL:
          WinDismissDlg(hwndDlg, 0);
          break;
        default:  // "~Help" does nothing
          break;
      }
      // Commands end here and do not go on to WinDefDlgProc, whose default for WM_COMMAND is to
      // dismiss the dialog. That is what keeps it open after a generation or a press of Help.
      return 0;
    default:
      return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
  }
}

}  // namespace finance
