// The font settings file cvlft.dat in the current directory: the main window's five fonts,
// exactly 320 bytes, little-endian, no header. Five FATTRS of 56 bytes (accounts list text,
// accounts type tabs, register text, accounts heading, register heading), then the five
// character boxes (SIZEF, 8 bytes each) in the same order.
#pragma once

#include "mainwindowdata.h"

#define FONT_SETTINGS_FILE "cvlft.dat"
#define FONT_SETTINGS_SIZE 320

// The fonts of pmwd as the file's 320 bytes, field by field.
void FontSettingsToBytes(const MAINWINDOWDATA* pmwd, unsigned char* pbOut);
// The fonts of pmwd from the first cb bytes of a file (the rest stays zero when cb is
// short; bytes past 320 are ignored). Each face name is cut to end in a NUL.
void FontSettingsFromBytes(MAINWINDOWDATA* pmwd, const unsigned char* pbIn, ULONG cb);

// At creation: opens cvlft.dat for reading and writing, creating it when missing. An
// existing file is read; a new one gets five copies of one record for "WarpSans Bold"
// (looked up in hps) and zero character boxes, and is written. When the file cannot be
// opened the fonts stay zero. Answers whether the file could be opened.
BOOL LoadFontSettings(MAINWINDOWDATA* pmwd, HPS hps);
// At destruction: writes the 320 bytes at the start of cvlft.dat (a longer file keeps its
// tail). A failure is ignored; answers whether the bytes were written.
BOOL SaveFontSettings(const MAINWINDOWDATA* pmwd);
