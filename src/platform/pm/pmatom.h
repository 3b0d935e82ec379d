// The system atom table: short texts stored once and named by a number. The graphics layer
// files long font face names here (FONTMETRICS.FaceNameAtom) and the program reads them back.
//
// The table belongs to the process and outlives WinInitialize / WinTerminate. Names are
// compared without regard to case, as the window system did; an atom counts its additions and
// goes away when WinDeleteAtom has been called as often.
#pragma once

#include "pmtypes.h"

typedef ULONG ATOM;
typedef LHANDLE HATOMTBL;

HATOMTBL WinQuerySystemAtomTable(VOID);
// The atom of pszAtomName, added when new (0 for an empty or null name).
ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);  // 0 when absent
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom);       // 0 when done, else the atom
// Length of the name without the NUL; 0 for an unknown atom.
ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom);
// Copies at most cchBufferMax - 1 characters and a NUL; answers the number copied.
ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax);
