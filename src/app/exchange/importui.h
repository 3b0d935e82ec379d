// What the readers show: the progress text in a dialog item and their message boxes, and a
// store's failure code in words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"
#include "pmtypes.h"

namespace exchange {

// Writes "Records = n" into item sID of hWnd; a null hWnd shows nothing.
void ShowRecordCount(HWND hWnd, SHORT sID, ULONG ulRecords);

// A message box owned by the main frame (on standard error while no window system runs).
void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle);

// Ends the unit of work of a file a reader has read into the store. A commit the store
// refuses is shown with its cause ("The entries read from <file> could not be kept: ...",
// "Database Error"); answers whether they were kept.
bool KeepImportedEntries(PCSZ pszFileName);

// How many boxes ShowImportMessage raised since the program started. The readers raise one
// for everything they leave out (a refused record, an image, a store that stopped), so a
// caller that compares it before and after an import tells a whole import from a partial one.
ULONG ImportMessagesShown();

// One refused record of a file, for the report: "<where>: <why>: <value>", the value cut to
// 80 characters ("line 12: not an amount: 12abc").
std::string Refusal(std::string_view where, std::string_view why, std::string_view value);

// Why the store refused an entry: its own text (cut at the 512 bytes of its buffer, without
// its closing full stop) when it gave one, else the code's cause in words ("the disk is full (store code 112)"), or
// "the store refused it (store code n)" for a code without words.
std::string StoreRefusal(const char* pszStoreText, LONG rc);

// One box ("Import Error") for every record of the file that was refused and stored nothing:
// how many, and the first ten of them. Nothing is shown for an empty list.
void ReportRefused(PCSZ pszFileName, const std::vector<std::string>& refused);

}  // namespace exchange
