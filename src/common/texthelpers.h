// Small text functions shared by the whole program. Texts are NUL-terminated single-byte
// strings; a blank is the character 0x20 only.
#pragma once

#include "os2types.h"

// Cuts pszSplit in place at every occurrence of the separator pszStr (occurrences of a
// separator of two or more characters may overlap; each counts; an empty separator occurs
// nowhere). Stores in *pszArray a new array of piece pointers, from DosAllocMem, which the
// caller gives back with DosFreeMem, and returns the number of pieces: occurrences plus one.
// When the array cannot be allocated it returns 0 and stores a null array.
ULONG Split(PSZ pszSplit, PCSZ pszStr, PSZ** pszArray);

// Strips trailing blanks in place, but a text of blanks only keeps its first blank.
LONG TrimTrailing(PSZ pszData);

// The position (from 0) of the first occurrence of pszFind in pszStr, case-sensitive, or -1.
// An empty pszFind is found at 0 of a non-empty text; an empty pszStr gives -1.
LONG IndexOf(PCSZ pszStr, PCSZ pszFind);

// Copies the name of an operating-system error code into pszMessage (at least 30 bytes); a
// code without a name leaves pszMessage unchanged. Returns 0.
LONG GetDosError(LONG ErrNo, PSZ pszMessage);

// The stores' trimmer: strips every blank after the last non-blank; a text of blanks only
// and an empty text are left unchanged. Returns 0.
SHORT Trim(PSZ pszTemp);
