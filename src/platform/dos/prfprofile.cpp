/*
 * Answers profile queries from one INI-style text file. Each query finds the path from the
 * environment, reads the whole file and scans it in Lookup, so an edit to the file shows at the
 * next query and nothing is cached. The query functions differ only in how they hand over the text
 * found and in what they do when there is none.
 */
#include "prfprofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <optional>

#include "../textcase.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

constexpr off_t kMaxProfileSize = 1024 * 1024;

// The profile's text: only a regular file of at most 1 MiB counts (a FIFO would block the
// start, a device such as /dev/zero would never end); anything else is no profile.
std::optional<std::string> ReadProfile(const std::string& path) {
  // O_NONBLOCK lets the open of a FIFO return without a writer. The checks below use the open
  // descriptor, so they apply to the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxProfileSize) {
    std::string buffer(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    // If the file shrank after fstat, the unread tail is cut off.
    buffer.resize(got);
    text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

// The value of pszKey in section pszApp, read fresh from the file each time.
std::optional<std::string> Lookup(HINI hini, PCSZ app, PCSZ key) {
  if (app == nullptr || key == nullptr) return std::nullopt;
  // The three handles are accepted alike and read the same file.
  if (hini != HINI_PROFILE && hini != HINI_USERPROFILE && hini != HINI_SYSTEMPROFILE)
    return std::nullopt;
  std::string path = platform::prf::ProfilePath();
  if (path.empty()) return std::nullopt;
  const std::optional<std::string> text = ReadProfile(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string line;
  bool inApp = false;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    // Comments count only at the start of a line: "a=1 ; x" has the value "1 ; x".
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      // A section may appear more than once; its parts are searched as one.
      inApp = platform::EqualIgnoringCase(Trim(t.substr(1, t.size() - 2)), app);
      continue;
    }
    if (!inApp) continue;
    // The first '=' divides the line, so "path=a=b" gives the value "a=b".
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // The scan goes on after a match, so the last of several equal keys wins.
    if (platform::EqualIgnoringCase(Trim(t.substr(0, eq)), key)) found = Trim(t.substr(eq + 1));
  }
  return found;
}

}  // namespace

namespace platform::prf {

std::string ProfilePath() {
  const char* explicitPath = std::getenv("CVL_PROFILE");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over and HOME is tried next.
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/cvl/os2.ini";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/cvl/os2.ini";
  return "";
}

}  // namespace platform::prf

// The size includes the NUL: "abc" needs 4. A key with an empty value gives 1 and TRUE, which sets
// it apart from a missing key.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (pulReqLen == nullptr) return FALSE;
  *pulReqLen = 0;
  auto v = Lookup(hini, pszApp, pszKey);
  if (!v) return FALSE;
  *pulReqLen = static_cast<ULONG>(v->size() + 1);
  return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferMax) {
  if (pulBufferMax == nullptr) return FALSE;
  auto v = Lookup(hini, pszApp, pszKey);
  if (!v || pBuffer == nullptr) {
    *pulBufferMax = 0;
    return FALSE;
  }
  // With room for 2 bytes, "abc" arrives as "ab" without a NUL and the answer is still TRUE; the
  // count tells how much was copied.
  size_t n = std::min<size_t>(v->size() + 1, *pulBufferMax);
  std::memcpy(pBuffer, v->c_str(), n);
  *pulBufferMax = static_cast<ULONG>(n);
  return TRUE;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
  auto v = Lookup(hini, pszApp, pszKey);
  if (!v || v->empty()) return sDefault;
  // strtoll sets errno only on failure, so an old ERANGE must be cleared first.
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(v->c_str(), &end, 10);
  // Text after the digits is ignored: "12abc" gives 12, while "abc" gives the default.
  if (end == v->c_str() || errno == ERANGE) return sDefault;
  return static_cast<LONG>(n);
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG ulBufferMax) {
  if (pBuffer == nullptr || ulBufferMax == 0) return 0;
  auto v = Lookup(hini, pszApp, pszKey);
  // The default stands in only for a missing key; a key with an empty value gives the empty text.
  std::string text = v ? *v : (pszDefault != nullptr ? pszDefault : "");
  size_t n = std::min<size_t>(text.size(), ulBufferMax - 1);
  std::memcpy(pBuffer, text.data(), n);
  static_cast<char*>(pBuffer)[n] = '\0';
  // The count includes the NUL: "abc" in a 3-byte buffer becomes "ab" and returns 3.
  return static_cast<ULONG>(n + 1);
}
