/*
 * Decodes a direct-colour X window dump, read whole into memory, into a surface of 0xRRGGBB pels.
 * The header's big-endian words give the size, byte order and colour masks; each pel is put
 * together from its bytes, then split by the masks. The header and length checks come before the
 * resize, so a refused dump leaves the surface untouched.
 */
#include "xwdpicture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace finance {

namespace {

uint32_t Big32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The lowest set bit of mask and the value of pel under it, scaled to 8 bits.
uint32_t Channel(uint32_t pel, uint32_t mask) {
  // A zero mask would give the loop below no bit to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  uint32_t max = mask >> shift;
  // With mask 0x7C00 the shift is 10 and max 31, so a field of 16 gives 16 * 255 / 31 = 131.
  return ((pel & mask) >> shift) * 255u / max;
}

}  // namespace

bool ReadXwdFile(const std::string& path, platform::gpi::Surface* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  // A file that did not open gives no bytes and ends here too.
  if (d.size() < 100) {
    *error = "no X window dump in " + path;
    return false;
  }
  auto field = [&](int k) { return Big32(d.data() + 4 * k); };
  const uint32_t headerSize = field(0), version = field(1), width = field(4), height = field(5),
                 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                 redMask = field(14), greenMask = field(15), blueMask = field(16),
                 ncolors = field(19);
  if (version != 7 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 ||
      height == 0 || width > 16384 || height > 16384) {
    *error = "an X window dump of another form: " + path;
    return false;
  }
  const size_t start = size_t(headerSize) + size_t(ncolors) * 12;
  if (start + size_t(bytesPerLine) * height > d.size()) {
    *error = "a truncated X window dump: " + path;
    return false;
  }
  const unsigned bytes = bitsPerPixel / 8;
  out->Resize(LONG(width), LONG(height));
  for (uint32_t row = 0; row < height; ++row) {
    // Rows advance by bytesPerLine because they may end in padding.
    const unsigned char* line = d.data() + start + size_t(row) * bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = line + size_t(x) * bytes;
      uint32_t pel = 0;
      // Bytes 11 22 33 (hex) make 0x332211 when byteOrder is 0, otherwise 0x112233.
      for (unsigned b = 0; b < bytes; ++b)
        pel |= uint32_t(p[b]) << (8 * (byteOrder == 0 ? b : bytes - 1 - b));
      const uint32_t rgb = Channel(pel, redMask) << 16 | Channel(pel, greenMask) << 8 |
                           Channel(pel, blueMask);
      out->SetPel(LONG(x), LONG(height - 1 - row), rgb);  // the dump runs top row first
    }
  }
  return true;
}

}  // namespace finance
