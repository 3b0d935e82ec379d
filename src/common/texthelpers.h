// Small text functions shared by the whole program. Texts are NUL-terminated single-byte
// strings; a blank is the character 0x20 only.
#pragma once

#include <cstddef>
#include <string_view>

#include "os2types.h"

// Copies text into the fixed record field of size bytes: at most size - 1 characters, ended
// by a NUL. The copy stops early at a NUL inside text, so text read from a file cannot carry
// one into the field. A null text copies as empty; a null field or a size of 0 is left alone.
// The bytes behind the NUL are not touched.
void CopyText(char* field, size_t size, std::string_view text);
// The same for a C text, read no further than the field can take (it need not be ended by a
// NUL within that length, as a full fixed field is not).
void CopyText(char* field, size_t size, const char* text);
template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  CopyText(field, N, text);
}
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  CopyText(field, N, text);
}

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
