// What the steps that store a parser's records share: the end of a file's unit of work and a
// store's refusal of one entry in words.
#pragma once

#include <string>

#include "importsink.h"
#include "os2types.h"

namespace exchange {

// Ends the unit of work of a file a reader has read into the store. A commit the store
// refuses is reported with its cause ("The entries read from <file> could not be kept: ...",
// "Database Error"); answers whether they were kept.
bool KeepImportedEntries(ImportSink& sink, PCSZ pszFileName);

// Why the store refused an entry: its own text (cut at the 512 bytes of its buffer, without
// its closing full stop) when it gave one, else the code's cause in words ("the disk is full (store code 112)"), or
// "the store refused it (store code n)" for a code without words.
std::string StoreRefusal(const char* pszStoreText, LONG rc);

}  // namespace exchange
