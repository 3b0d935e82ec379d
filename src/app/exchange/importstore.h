// What the steps that store a parser's records share: the end of a file's unit of work and a
// store's refusal of one entry in words.
#pragma once

#include <string>

#include "importsink.h"
#include "os2types.h"

namespace exchange {

// Ends the unit of work of a file a reader has read into the store, ulEntries entries. A
// commit the store refuses undoes the whole unit and is reported with its cause and what that
// leaves ("The entries read from <file> could not be kept: .... None of its 1,200 entries is
// stored.", "Database Error"); answers whether they were kept.
bool KeepImportedEntries(ImportSink& sink, PCSZ pszFileName, ULONG ulEntries);

// A count with thousands separators: 100,000.
std::string GroupedCount(ULONG n);

// What a failed commit of a file's single unit leaves: " None of its 1,200 entries is
// stored." (with its leading blank; "" for no entries).
std::string NoneStoredWords(ULONG ulEntries);

// Why the store refused an entry: its own text (cut at the 512 bytes of its buffer, without
// its closing full stop) when it gave one, else the code's cause in words ("the disk is full (store code 112)"), or
// "the store refused it (store code n)" for a code without words.
std::string StoreRefusal(const char* pszStoreText, LONG rc);

}  // namespace exchange
