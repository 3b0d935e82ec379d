// The bytes of an image the caller has open, as every store reads them for
// DBInsertChkImgFile.
#pragma once

#include <string>

#include "os2types.h"

// The largest image a store takes.
#define IMAGE_MAX_BYTES (64u * 1024u * 1024u)

// Reads up to ulLen bytes from the start of the open file lFile (pread: its position stays)
// into *bytes. Answers 0, ERROR_ACCESS_DENIED when it is not a regular file,
// ERROR_INVALID_PARAMETER when it holds more than IMAGE_MAX_BYTES, ERROR_NOT_ENOUGH_MEMORY,
// or the operating system's code of a failed read. A file that got shorter since gives what
// it holds now.
APIRET ReadImageBytes(LONG lFile, ULONG ulLen, std::string* bytes);
