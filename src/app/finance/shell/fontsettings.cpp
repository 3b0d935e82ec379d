/*
 * Converts the main window's fonts to and from a fixed byte layout and keeps that layout on disk.
 * Fonts and Boxes give the scattered members an index, so both directions walk them in one order,
 * through Writer and Reader cursors that move past each field. Loading decodes the file, or fills
 * in defaults and writes them when it is missing; saving reads the old file first to carry its
 * tail over. A change to the field order on one side needs the same change on the other.
 */
#include "fontsettings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "doserror.h"
#include "outputfile.h"
#include "searchfont.h"
#include "textfile.h"

namespace finance {

namespace {

// Appends values at a moving pointer without a bounds check, so the caller's buffer must hold
// everything written. Shifts put the low byte first whatever the machine's byte order: code page
// 437 (0x01B5) becomes B5 01.
class Writer {
 public:
  explicit Writer(unsigned char* p) : p_(p) {}
  void U16(USHORT v) {
    p_[0] = UCHAR(v);
    p_[1] = UCHAR(v >> 8);
    p_ += 2;
  }
  void U32(ULONG v) {
    for (int i = 0; i < 4; ++i) p_[i] = UCHAR(v >> (8 * i));
    p_ += 4;
  }
  void Bytes(const void* src, size_t n) {
    std::memcpy(p_, src, n);
    p_ += n;
  }

 private:
  unsigned char* p_;
};

// The mirror of Writer, likewise unchecked: the buffer must cover every field asked for.
class Reader {
 public:
  explicit Reader(const unsigned char* p) : p_(p) {}
  USHORT U16() {
    USHORT v = USHORT(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  ULONG U32() {
    ULONG v = 0;
    for (int i = 0; i < 4; ++i) v |= ULONG(p_[i]) << (8 * i);
    p_ += 4;
    return v;
  }
  void Bytes(void* dst, size_t n) {
    std::memcpy(dst, p_, n);
    p_ += n;
  }

 private:
  const unsigned char* p_;
};

// The index is a font's position in the file, so reordering this table changes the format; i must
// be 0 to 4. Boxes must keep the same order.
FATTRS* Fonts(MAINWINDOWDATA* p, int i) {
  FATTRS* all[5] = {&p->fatDisplayFontAccount, &p->fatDisplayFontAccountTabs,
                    &p->fatDisplayFontRegister, &p->fatHeadingTextAccount,
                    &p->fatHeadingTextRegister};
  return all[i];
}

SIZEF* Boxes(MAINWINDOWDATA* p, int i) {
  SIZEF* all[5] = {&p->sfDisplayFontAccount, &p->sfDisplayFontAccountTabs,
                   &p->sfDisplayFontRegister, &p->sfHeadingTextAccount, &p->sfHeadingTextRegister};
  return all[i];
}

// Fields go out one by one, so struct padding never reaches the file: 24 bytes of numbers and 32
// of face name make 56.
void WriteFattrs(Writer& w, const FATTRS& f) {
  w.U16(f.usRecordLength);
  w.U16(f.fsSelection);
  w.U32(ULONG(f.lMatch));
  w.Bytes(f.szFacename, FACESIZE);
  w.U16(f.idRegistry);
  w.U16(f.usCodePage);
  w.U32(ULONG(f.lMaxBaselineExt));
  w.U32(ULONG(f.lAveCharWidth));
  w.U16(f.fsType);
  w.U16(f.fsFontUse);
}

void ReadFattrs(Reader& r, FATTRS& f) {
  f.usRecordLength = r.U16();
  f.fsSelection = r.U16();
  f.lMatch = LONG(r.U32());
  r.Bytes(f.szFacename, FACESIZE);
  // A damaged file may fill all the bytes; later string calls need the NUL.
  f.szFacename[FACESIZE - 1] = '\0';
  f.idRegistry = r.U16();
  f.usCodePage = r.U16();
  f.lMaxBaselineExt = LONG(r.U32());
  f.lAveCharWidth = LONG(r.U32());
  f.fsType = r.U16();
  f.fsFontUse = r.U16();
}

// The record written for every font of a new settings file.
FATTRS DefaultFont(HPS hps) {
  return FontAttrsByName(hps, "WarpSans Bold");
}

// Writes the fonts of pmwd as the first 320 bytes of the file, followed by tail, through a
// file renamed into place: the old file stays whole until the new one is.
BOOL WriteSettings(const MAINWINDOWDATA* pmwd, std::string_view tail) {
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(pmwd, bytes);
  exchange::OutputFile file;
  if (file.Open(FONT_SETTINGS_FILE) != 0) return FALSE;
  file.Write(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  file.Write(tail);
  return file.Commit() == 0;
}

}  // namespace

void FontSettingsToBytes(const MAINWINDOWDATA* pmwd, unsigned char* pbOut) {
  // The cast only lets the const caller share Fonts and Boxes; nothing is modified through p.
  auto* p = const_cast<MAINWINDOWDATA*>(pmwd);
  Writer w(pbOut);
  for (int i = 0; i < 5; ++i) WriteFattrs(w, *Fonts(p, i));
  for (int i = 0; i < 5; ++i) {
    w.U32(ULONG(Boxes(p, i)->cx));
    w.U32(ULONG(Boxes(p, i)->cy));
  }
}

void FontSettingsFromBytes(MAINWINDOWDATA* pmwd, const unsigned char* pbIn, ULONG cb) {
  unsigned char bytes[FONT_SETTINGS_SIZE] = {};
  // Copying into a zeroed full-size buffer lets Reader run unchecked. A 300-byte file yields five
  // fonts, two boxes and the third's cx; the rest is zero.
  std::memcpy(bytes, pbIn, cb < FONT_SETTINGS_SIZE ? cb : FONT_SETTINGS_SIZE);
  Reader r(bytes);
  for (int i = 0; i < 5; ++i) ReadFattrs(r, *Fonts(pmwd, i));
  for (int i = 0; i < 5; ++i) {
    Boxes(pmwd, i)->cx = FIXED(r.U32());
    Boxes(pmwd, i)->cy = FIXED(r.U32());
  }
}

BOOL LoadFontSettings(MAINWINDOWDATA* pmwd, HPS hps) {
  std::string text;
  const APIRET rc = exchange::ReadFileBytes(FONT_SETTINGS_FILE, &text);
  if (rc == ERROR_FILE_NOT_FOUND) {
    const FATTRS f = DefaultFont(hps);
    for (int i = 0; i < 5; ++i) *Fonts(pmwd, i) = f;
    for (int i = 0; i < 5; ++i) *Boxes(pmwd, i) = SIZEF{0, 0};
    // The result is ignored because the fonts in memory are already set.
    WriteSettings(pmwd, "");
    return TRUE;
  }
  // Only a regular file is read: a pipe or a device would hold the window up.
  if (rc != 0) return FALSE;
  FontSettingsFromBytes(pmwd, reinterpret_cast<const unsigned char*>(text.data()),
                        ULONG(text.size()));
  return TRUE;
}

BOOL SaveFontSettings(const MAINWINDOWDATA* pmwd) {
  // A longer file keeps what lies behind the 320 bytes.
  std::string text;
  const APIRET rc = exchange::ReadFileBytes(FONT_SETTINGS_FILE, &text);
  // Stops before writing, since replacing a file that could not be read would lose its tail.
  if (rc != 0 && rc != ERROR_FILE_NOT_FOUND) return FALSE;
  // A 330-byte file passes on its last 10 bytes. The view points into text, which outlives the
  // call.
  return WriteSettings(pmwd, text.size() > FONT_SETTINGS_SIZE
                                 ? std::string_view(text).substr(FONT_SETTINGS_SIZE)
                                 : std::string_view());
}

}  // namespace finance
