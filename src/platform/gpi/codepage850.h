// Code page 850, the window system's code page: the characters of its bytes 0x80-0xFF (the
// bytes below 0x80 are ASCII). 0xFF is a no-break space, a blank.
#pragma once

#include <cstdint>

namespace platform::gpi {

// The Unicode character of a byte.
uint32_t Cp850ToUnicode(unsigned char byte);
// The byte of a Unicode character, or -1 when the code page has none.
int UnicodeToCp850(uint32_t code);

}  // namespace platform::gpi
