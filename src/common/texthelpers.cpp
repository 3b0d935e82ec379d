/*
 * Copies, splits, trims and searches NUL-terminated text in buffers the caller owns. No state is
 * kept between calls, and the functions work independently, except that the C-text CopyText
 * measures its input and hands it to the string_view one. Split, TrimTrailing and Trim write NULs
 * into the text itself, so it must be writable.
 */
#include "texthelpers.h"

#include <cstring>
#include <vector>

#include "dosmemory.h"

void CopyText(char* field, size_t size, std::string_view text) {
  if (field == nullptr || size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n > 0) {
    const void* nul = std::memchr(text.data(), '\0', n);
    if (nul != nullptr) n = size_t(static_cast<const char*>(nul) - text.data());
    // memmove rather than memcpy, so text may overlap field.
    std::memmove(field, text.data(), n);
  }
  field[n] = '\0';
}

void CopyText(char* field, size_t size, const char* text) {
  // Tested before the call below, where size - 1 would wrap to a huge limit for strnlen.
  if (size == 0) return;
  CopyText(field, size, std::string_view(text ? text : "", text ? strnlen(text, size - 1) : 0));
}

ULONG Split(PSZ pszSplit, PCSZ pszStr, PSZ** pszArray) {
  *pszArray = nullptr;
  const size_t textLength = std::strlen(pszSplit);
  const size_t sepLength = std::strlen(pszStr);
  std::vector<size_t> starts;
  if (sepLength > 0 && sepLength <= textLength)
    for (size_t pos = 0; pos + sepLength <= textLength; ++pos)
      if (std::memcmp(pszSplit + pos, pszStr, sepLength) == 0) starts.push_back(pos);

  const size_t pieces = starts.size() + 1;
  PVOID memory = nullptr;
  if (DosAllocMem(&memory, static_cast<ULONG>(pieces * sizeof(PSZ)), PAG_COMMIT | PAG_READ | PAG_WRITE) != 0)
    return 0;
  PSZ* array = static_cast<PSZ*>(memory);
  array[0] = pszSplit;
  // Each piece begins just after its separator; the separator's first character becomes
  // the NUL that ends the piece before it. Overlapping occurrences still give one piece
  // each, as the count promised.
  for (size_t i = 0; i < starts.size(); ++i) array[i + 1] = pszSplit + starts[i] + sepLength;
  // Cutting waits until the array exists, so a failed allocation leaves the text whole. Splitting
  // "aaa" at "aa" finds starts 0 and 1 and gives the pieces "", "a" and "".
  for (size_t start : starts) pszSplit[start] = '\0';
  *pszArray = array;
  return static_cast<ULONG>(pieces);
}

LONG TrimTrailing(PSZ pszData) {
  size_t length = std::strlen(pszData);
  if (length == 0) return 0;
  // The scan stops at index 0 without testing it: "ab  " becomes "ab", but "  " becomes " ".
  size_t last = length - 1;
  while (last > 0 && pszData[last] == ' ') --last;
  pszData[last + 1] = '\0';
  return 0;
}

LONG IndexOf(PCSZ pszStr, PCSZ pszFind) {
  // Without this, strstr would find an empty pszFind at 0 here too.
  if (pszStr[0] == '\0') return -1;
  const char* hit = std::strstr(pszStr, pszFind);
  return hit == nullptr ? -1 : static_cast<LONG>(hit - pszStr);
}

LONG GetDosError(LONG ErrNo, PSZ pszMessage) {
  static const struct {
    LONG code;
    const char* name;
  } kNames[] = {
      {0, "NO_ERROR"},
      {2, "ERROR_FILE_NOT_FOUND"},
      {3, "ERROR_PATH_NOT_FOUND"},
      {4, "ERROR_TOO_MANY_OPEN_FILES"},
      {5, "ERROR_ACCESS_DENIED"},
      {12, "ERROR_INVALID_ACCESS"},
      {26, "ERROR_NOT_DOS_DISK"},
      {32, "ERROR_SHARING_VIOLATION"},
      {36, "ERROR_SHARING_BUFFER_EXCEEDED"},
      {82, "ERROR_CANNOT_MAKE"},
      {87, "ERROR_INVALID_PARAMETER"},
      {99, "ERROR_DEVICE_IN_USE"},
      {108, "ERROR_DRIVE_LOCKED"},
      {110, "ERROR_OPEN_FAILED"},
      {112, "ERROR_DISK_FULL"},
      {206, "ERROR_FILENAME_EXCED_RANGE"},
      {231, "ERROR_PIPE_BUSY"},
  };
  for (const auto& entry : kNames)
    if (entry.code == ErrNo) {
      std::strcpy(pszMessage, entry.name);  // the longest name is 29 characters
      break;
    }
  // Unknown codes also return 0, so a caller can notice them only by presetting pszMessage.
  return 0;
}

SHORT Trim(PSZ pszTemp) {
  size_t length = std::strlen(pszTemp);
  size_t end = length;
  while (end > 0 && pszTemp[end - 1] == ' ') --end;
  // For blanks only, end reaches 0 and nothing is written.
  if (end > 0) pszTemp[end] = '\0';
  return 0;
}
