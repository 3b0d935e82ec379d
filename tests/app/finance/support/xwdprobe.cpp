// xwdprobe X Y RRGGBB [ne]: reads an xwd screen dump (24-bit TrueColor) from standard input
// and answers 0 when the pel at X, Y (top-left origin) has the colour (or, with "ne", has
// another one), 1 otherwise, 2 for a dump it cannot read. The end-to-end tests wait with it
// until the screen shows what the next input needs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {
uint32_t Be32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const long x = std::strtol(argv[1], nullptr, 10), y = std::strtol(argv[2], nullptr, 10);
  const uint32_t want = uint32_t(std::strtoul(argv[3], nullptr, 16));
  const bool differ = argc > 4 && std::strcmp(argv[4], "ne") == 0;
  std::string d((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (d.size() < 100 || Be32(d, 8) != 2 || Be32(d, 44) != 32) return 2;
  const uint32_t width = Be32(d, 16), height = Be32(d, 20), order = Be32(d, 28);
  const size_t start = size_t(Be32(d, 0)) + size_t(Be32(d, 76)) * 12;
  const size_t line = Be32(d, 48);
  if (x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height) return 2;
  const size_t at = start + size_t(y) * line + size_t(x) * 4;
  if (d.size() < at + 4) return 2;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data() + at);
  const uint32_t rgb = order == 0 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                  : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
  return (rgb == want) != differ ? 0 : 1;
}
