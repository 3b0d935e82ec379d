/*
 * Keeps the main window's five fonts and character boxes in a small binary file. Loading and
 * saving share one open routine, and both directions go field by field through a byte writer or
 * reader, so the layout does not depend on how the compiler lays out the structures. Fonts and
 * Boxes fix the order for both directions.
 */
#include "fontsettings.h"

#include <cstring>

#include "dosfile.h"
#include "searchfont.h"

namespace {

// Writes at a moving pointer, low byte first: 0x1234 becomes 34 12. It checks no bounds, so the
// caller must supply room for everything written.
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

// The counterpart of Writer, equally without a bounds check; the buffer must hold all that is
// read.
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

// The index is the font's place in the file, 0 to 4, and must name the same text as that index in
// Boxes. Reordering the array changes the meaning of existing files.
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

// The fields add up to 56 bytes with a 32-byte face name: 8 before the name and 16 after it. Five
// of these and five 8-byte boxes make 280 + 40 = 320. ReadFattrs must keep the same order.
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

// Opens the file or creates it when missing; the action tells the caller which of the two
// happened.
APIRET OpenSettings(HFILE* phf, ULONG* pulAction) {
  return DosOpen(FONT_SETTINGS_FILE, phf, pulAction, 0, FILE_NORMAL,
                 OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                 OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
}

BOOL WriteAll(HFILE hf, const MAINWINDOWDATA* pmwd) {
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(pmwd, bytes);
  ULONG pos = 0, written = 0;
  if (DosSetFilePtr(hf, 0, FILE_BEGIN, &pos) != 0) return FALSE;
  // A short write counts as a failure even when DosWrite itself reports none.
  return DosWrite(hf, bytes, FONT_SETTINGS_SIZE, &written) == 0 && written == FONT_SETTINGS_SIZE;
}

}  // namespace

void FontSettingsToBytes(const MAINWINDOWDATA* pmwd, unsigned char* pbOut) {
  // Fonts and Boxes take a non-const pointer because the reading side fills through them; here
  // they are only read.
  auto* p = const_cast<MAINWINDOWDATA*>(pmwd);
  Writer w(pbOut);
  for (int i = 0; i < 5; ++i) WriteFattrs(w, *Fonts(p, i));
  for (int i = 0; i < 5; ++i) {
    w.U32(ULONG(Boxes(p, i)->cx));
    w.U32(ULONG(Boxes(p, i)->cy));
  }
}

void FontSettingsFromBytes(MAINWINDOWDATA* pmwd, const unsigned char* pbIn, ULONG cb) {
  // The zeroed copy gives Reader a full 320 bytes whatever cb is. With cb at 100, the first font
  // is complete, the second gets 44 bytes and the rest is zero.
  unsigned char bytes[FONT_SETTINGS_SIZE] = {};
  std::memcpy(bytes, pbIn, cb < FONT_SETTINGS_SIZE ? cb : FONT_SETTINGS_SIZE);
  Reader r(bytes);
  for (int i = 0; i < 5; ++i) ReadFattrs(r, *Fonts(pmwd, i));
  for (int i = 0; i < 5; ++i) {
    Boxes(pmwd, i)->cx = FIXED(r.U32());
    Boxes(pmwd, i)->cy = FIXED(r.U32());
  }
}

BOOL LoadFontSettings(MAINWINDOWDATA* pmwd, HPS hps) {
  HFILE hf = 0;
  ULONG action = 0;
  if (OpenSettings(&hf, &action) != 0) return FALSE;
  if (action == FILE_CREATED) {
    const FATTRS f = DefaultFont(hps);
    for (int i = 0; i < 5; ++i) *Fonts(pmwd, i) = f;
    for (int i = 0; i < 5; ++i) *Boxes(pmwd, i) = SIZEF{0, 0};
    WriteAll(hf, pmwd);
  } else {
    unsigned char bytes[FONT_SETTINGS_SIZE] = {};
    ULONG total = 0;
    // A read may return less than asked, so it repeats until the record is full, the file ends
    // (got is 0) or an error occurs; what arrived until then is still used.
    while (total < FONT_SETTINGS_SIZE) {
      ULONG got = 0;
      if (DosRead(hf, bytes + total, FONT_SETTINGS_SIZE - total, &got) != 0 || got == 0) break;
      total += got;
    }
    FontSettingsFromBytes(pmwd, bytes, total);
  }
  DosClose(hf);
  return TRUE;
}

BOOL SaveFontSettings(const MAINWINDOWDATA* pmwd) {
  HFILE hf = 0;
  ULONG action = 0;
  if (OpenSettings(&hf, &action) != 0) return FALSE;
  // The result is held so that the file is closed whether or not the write succeeded.
  const BOOL ok = WriteAll(hf, pmwd);
  DosClose(hf);
  return ok;
}
