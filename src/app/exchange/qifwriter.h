// The QIF writer: one account's register as a QIF file that the QIF reader reads back.
//
// The file holds the whole category tree ("!Type:Cat", depth first, each category by its
// full name), the account list ("!Option:AutoSwitch", "!Account": the exported account and
// every account its transfers name, "!Clear:AutoSwitch"), then the exported account's own
// header and its register entries within a date range, transfers named "[holder:name]" and
// categories by full name. Lines end in CR LF; texts lose their trailing blanks.
#pragma once

#include "os2types.h"
#include "outputfile.h"
#include "records.h"

// Where the writer's pieces put their lines.
typedef exchange::OutputFile* HQIFFILE;

// Writes the account numbered Account->Record_Number as pszFileName (a relative name is taken
// from the current directory; an existing file is replaced only once the whole file was
// written). *Account is refilled from the store. With pszStart empty every entry is written,
// otherwise those dated from pszStart to pszEnd, both included.
// Returns 0, DB_NOT_FOUND (100) when the account cannot be read (no file is written), or the
// operating-system code (never 0 or 100) when the file cannot be written.
LONG ExportQIF(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd);

// Writes the children of category ulParent and, after each, its own subtree, each named
// pszParent + its name; the top level (ulParent 0) starts with "!Type:Cat". Returns 0.
LONG WriteCategories(HQIFFILE hFile, ULONG ulParent, PCSZ pszParent);

// Writes "!Account" and the account list: the account numbered Account->Record_Number (read
// into *Account) and each account linked to it by transfers. Returns 0, or the store's code
// when the account cannot be read (then nothing is written).
LONG WriteAccounts(HQIFFILE hFile, ACCOUNT* Account);

// Writes one account record of an account list: N holder:name, T type word, L credit limit
// (credit-card accounts only, "%6.2f"), "^". Returns 0.
LONG WriteQIFAccount(HQIFFILE hFile, const ACCOUNT* Account);

// Writes the account header ("!Account", the record with its limit as "%4.2f"), the register
// header and the account's entries in register order within the range. Returns 0.
LONG WriteAccount_Info(HQIFFILE hFile, const ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd);

// The QIF type word of an account type ("Bank", "CCard", "Cash", "Invst", "Oth L",
// "Oth A"); "Bank" for a type outside 1..12.
PCSZ QIFTypeWord(ULONG ulAccountType);
