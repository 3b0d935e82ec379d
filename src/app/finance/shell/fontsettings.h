// The font settings file cvlft.dat in the current directory: the main window's five fonts,
// exactly 320 bytes, little-endian, no header. Five FATTRS of 56 bytes (accounts list text,
// accounts type tabs, register text, accounts heading, register heading), then the five
// character boxes (SIZEF, 8 bytes each) in the same order.
#pragma once

#include "mainwindowdata.h"

namespace finance {

#define FONT_SETTINGS_FILE "cvlft.dat"
#define FONT_SETTINGS_SIZE 320

// The fonts of pmwd as the file's 320 bytes, field by field.
void FontSettingsToBytes(const MAINWINDOWDATA* pmwd, unsigned char* pbOut);
// The fonts of pmwd from the first cb bytes of a file (the rest stays zero when cb is
// short; bytes past 320 are ignored). Each face name is cut to end in a NUL.
void FontSettingsFromBytes(MAINWINDOWDATA* pmwd, const unsigned char* pbIn, ULONG cb);

// At creation: reads cvlft.dat, a regular file. A missing one is made: five copies of one
// record for "WarpSans Bold" (looked up in hps) and zero character boxes. When the file cannot
// be read, or is not a regular file (a folder, a pipe, a device), the fonts stay zero and it
// is left alone. Answers whether the fonts were read or made.
BOOL LoadFontSettings(MAINWINDOWDATA* pmwd, HPS hps);
// At destruction: writes the 320 bytes at the start of cvlft.dat (a longer file keeps its
// tail), through a new file that replaces the old one whole, as every file the program writes
// (a name taken by something that is not a regular file is left alone). A failure is ignored;
// answers whether the file was written.
BOOL SaveFontSettings(const MAINWINDOWDATA* pmwd);

}  // namespace finance
