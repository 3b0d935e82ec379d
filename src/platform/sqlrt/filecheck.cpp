// The check of a database file before it is trusted, and the clean-close mark (filecheck.h).
#include "filecheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <vector>

#include "sqlrt.h"

namespace sqlrt {

void SetMessage(sqlca& ca, const std::string& text);  // runtime.cpp

namespace {

constexpr const char* kMarkSuffix = "-check";
constexpr const char* kMarkMagic = "cvl-sqlrt-check 1";

// A 64-bit digest in four independent lanes (the rounds of xxHash64), fast enough to read a
// file at memory speed; a changed byte changes it but for a chance of 2^-64.
constexpr uint64_t kP1 = 11400714785092282877ULL;
constexpr uint64_t kP2 = 14029467366897019727ULL;
constexpr uint64_t kP3 = 1609587929392840161ULL;
constexpr uint64_t kP4 = 9650029242287828579ULL;
constexpr uint64_t kP5 = 2870177450012600261ULL;

inline uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
inline uint64_t Round(uint64_t acc, uint64_t in) { return Rotl(acc + in * kP2, 31) * kP1; }
inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

struct Digest {
  uint64_t lane[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
  uint64_t length = 0;

  // n a multiple of 32.
  void Stripes(const unsigned char* p, size_t n) {
    uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
    for (size_t i = 0; i < n; i += 32) {
      a = Round(a, Load64(p + i));
      b = Round(b, Load64(p + i + 8));
      c = Round(c, Load64(p + i + 16));
      d = Round(d, Load64(p + i + 24));
    }
    lane[0] = a, lane[1] = b, lane[2] = c, lane[3] = d;
    length += n;
  }
  uint64_t Finish(const unsigned char* tail, size_t n) {
    uint64_t h = Rotl(lane[0], 1) + Rotl(lane[1], 7) + Rotl(lane[2], 12) + Rotl(lane[3], 18);
    for (uint64_t v : lane) h = (h ^ Round(0, v)) * kP1 + kP4;
    h += length + n;
    for (size_t i = 0; i < n; ++i) h = Rotl(h ^ (tail[i] * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
  }
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

struct Mark {
  uint64_t size = 0;
  uint32_t counter = 0;
  uint64_t digest = 0;
};

std::string MarkPath(const std::string& path) { return path + kMarkSuffix; }

bool Exists(const std::string& path, off_t* size = nullptr) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (size != nullptr) *size = st.st_size;
  return true;
}

bool ReadMark(const std::string& path, Mark* mark) {
  FILE* f = std::fopen(MarkPath(path).c_str(), "r");
  if (f == nullptr) return false;
  char magic[32] = "";
  unsigned long long size = 0, digest = 0;
  unsigned long counter = 0;
  const int n = std::fscanf(f, "%31[^\n]\nsize %llu\ncounter %lu\ndigest %llx\n", magic, &size,
                            &counter, &digest);
  std::fclose(f);
  if (n != 4 || std::strcmp(magic, kMarkMagic) != 0) return false;
  mark->size = size;
  mark->counter = static_cast<uint32_t>(counter);
  mark->digest = digest;
  return true;
}

uint32_t Get32(const unsigned char* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// The file's header: its first 100 bytes, or as many as the file holds (none when it cannot
// be read).
struct Header {
  unsigned char b[100];
  size_t got = 0;

  explicit Header(const std::string& path) {
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = fd.fd < 0 ? -1 : pread(fd.fd, b, sizeof b, 0);
    got = n < 0 ? 0 : size_t(n);
  }
  // The change counter (bytes 24..27, big-endian); false when the file is shorter.
  bool Counter(uint32_t* counter) const {
    if (got < 28) return false;
    *counter = Get32(b + 24);
    return true;
  }
};

// Whether a file with no journal beside it is as long as its header says: a whole number of
// pages, and all the pages the header counts when that count is valid (bytes 92..95 equal to
// the change counter). SQLite reads a missing page as zeros, which its check may not see.
const char* LengthFault(const Header& header, off_t size) {
  if (header.got != sizeof header.b) return nullptr;
  const unsigned char* h = header.b;
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return nullptr;  // SQLite says what it is
  const uint32_t page = h[16] == 0 && h[17] == 1 ? 65536u : (uint32_t(h[16]) << 8) | h[17];
  if (page < 512 || (page & (page - 1)) != 0) return nullptr;
  if (size % page != 0) return "its length is not a whole number of pages";
  const uint32_t pages = Get32(h + 28);
  if (Get32(h + 92) == Get32(h + 24) && pages != 0 && uint64_t(size) < uint64_t(pages) * page) {
    return "it is shorter than its header says";
  }
  return nullptr;
}

// A journal or a log beside the file: the last writer did not end cleanly.
bool JournalBeside(const std::string& path) {
  off_t size = 0;
  if (Exists(path + "-journal")) return true;
  return Exists(path + "-wal", &size) && size > 0;
}


// The file is digested in pieces of kPiece bytes, each on its own, and the pieces' digests
// then in order (the form the marks keep).
constexpr size_t kPiece = size_t(4) << 20;
constexpr size_t kBuffer = size_t(256) << 10;  // a multiple of 32, held in a core's cache

// The digest of bytes [from, from + length) of the file; false when they cannot be read.
bool DigestPiece(int fd, uint64_t from, size_t length, unsigned char* buffer, uint64_t* out) {
  Digest d;
  size_t done = 0;
  while (done < length) {
    const size_t want = std::min(kBuffer, length - done);
    size_t got = 0;
    while (got < want) {
      const ssize_t n = pread(fd, buffer + got, want - got, off_t(from + done + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file shrank meanwhile
      got += size_t(n);
    }
    done += want;
    if (done < length) {
      d.Stripes(buffer, want);  // want is kBuffer here, a multiple of 32
    } else {
      const size_t whole = want & ~size_t(31);
      d.Stripes(buffer, whole);
      *out = d.Finish(buffer + whole, want - whole);
    }
  }
  if (length == 0) *out = d.Finish(buffer, 0);
  return true;
}

// The database file named by its absolute path (as given when that cannot be had).
std::string NamedPath(const std::string& path) {
  std::error_code ec;
  std::string named = std::filesystem::absolute(path, ec).lexically_normal().string();
  return ec || named.empty() ? path : named;
}

}  // namespace

bool DigestFile(const std::string& path, uint64_t* digest, uint64_t* size) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.fd < 0 || fstat(fd.fd, &st) != 0) return false;
  posix_fadvise(fd.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  const size_t pieces = std::max<size_t>(1, size_t((length + kPiece - 1) / kPiece));
  std::vector<uint64_t> sums(pieces, 0);
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kBuffer]);
  if (!buffer) return false;
  for (size_t i = 0; i < pieces; ++i) {
    const uint64_t from = uint64_t(i) * kPiece;
    const size_t n = size_t(std::min<uint64_t>(kPiece, length - std::min(length, from)));
    if (!DigestPiece(fd.fd, from, n, buffer.get(), &sums[i])) return false;
  }
  // The file may not have grown meanwhile either.
  unsigned char probe;
  if (pread(fd.fd, &probe, 1, off_t(length)) != 0) return false;
  Digest d;
  const size_t whole = (pieces * 8) & ~size_t(31);
  d.Stripes(reinterpret_cast<const unsigned char*>(sums.data()), whole);
  *digest = d.Finish(reinterpret_cast<const unsigned char*>(sums.data()) + whole,
                     pieces * 8 - whole) ^ length;
  *size = length;
  return true;
}

std::string DamagedWords(const std::string& path, const char* detail) {
  std::string words = "the database file " + NamedPath(path) + " is damaged";
  if (detail != nullptr && *detail != '\0') words += std::string(": ") + detail;
  return words;
}

int32_t JudgeFile(const std::string& path, FileTrust* trust, sqlca& ca) {
  *trust = FileTrust::kCheck;
  off_t size = 0;
  if (!Exists(path, &size)) {
    // The program closed a database here: a file gone since is lost data, not a first start.
    // The mark stays until the user puts the file back or removes the mark to start anew.
    struct stat st;
    if (lstat(MarkPath(path).c_str(), &st) == 0) {
      const std::string named = NamedPath(path);
      SetMessage(ca, "the database file " + named +
                         " is missing, though the program closed it there; to start a new "
                         "database, remove " + named + kMarkSuffix);
      return SQL_RC_DAMAGED;
    }
    *trust = FileTrust::kNew;
    return SQL_RC_OK;
  }
  Mark mark;
  const bool marked = ReadMark(path, &mark);
  const bool journal = JournalBeside(path);
  if (size == 0 && !journal) {
    if (marked) {  // the program left a database here: emptied since
      SetMessage(ca, DamagedWords(path, "it is empty"));
      return SQL_RC_DAMAGED;
    }
    *trust = FileTrust::kNew;
    return SQL_RC_OK;
  }
  if (journal) return SQL_RC_OK;  // SQLite finishes or undoes the last write first
  const Header header(path);
  if (const char* fault = LengthFault(header, size)) {
    SetMessage(ca, DamagedWords(path, fault));
    return SQL_RC_DAMAGED;
  }
  if (!marked) return SQL_RC_OK;
  uint32_t counter = 0;
  if (!header.Counter(&counter)) {
    SetMessage(ca, DamagedWords(path, "it is shorter than its header"));
    return SQL_RC_DAMAGED;
  }
  // Another program wrote the file through SQLite since (or the counter itself was hit):
  // only the full check can tell.
  if (counter != mark.counter) return SQL_RC_OK;
  uint64_t digest = 0, read_size = 0;
  if (!DigestFile(path, &digest, &read_size)) {
    SetMessage(ca, "the database file " + path + " cannot be read");
    return SQL_RC_IO;
  }
  if (read_size != mark.size || digest != mark.digest) {
    SetMessage(ca, DamagedWords(path, read_size < mark.size
                                          ? "it is shorter than the program left it"
                                          : "it changed after the program last closed it"));
    return SQL_RC_DAMAGED;
  }
  *trust = FileTrust::kTrusted;
  return SQL_RC_OK;
}

int32_t DropCloseMark(const std::string& path, sqlca& ca) {
  // The removal need not be synced: the connect's first write (the change to the write-ahead
  // log, made in rollback-journal mode and synced before any other) moves the file's change
  // counter, so a mark that a power cut brings back no longer applies to the file.
  const std::string mark = MarkPath(path);
  if (unlink(mark.c_str()) != 0 && errno != ENOENT) {
    SetMessage(ca, "the file " + mark + " cannot be removed: " + std::strerror(errno));
    return SQL_RC_IO;
  }
  return SQL_RC_OK;
}

void WriteCloseMark(const std::string& path) {
  if (JournalBeside(path)) return;
  uint64_t digest = 0, size = 0;
  uint32_t counter = 0;
  if (!Header(path).Counter(&counter) || !DigestFile(path, &digest, &size)) return;
  const std::string mark = MarkPath(path);
  const std::string temp = mark + ".tmp";
  char text[128];
  const int n = std::snprintf(text, sizeof text,
                              "%s\nsize %" PRIu64 "\ncounter %" PRIu32 "\ndigest %016" PRIx64 "\n",
                              kMarkMagic, size, counter, digest);
  // Not synced: a mark a power cut loses or leaves empty only means a full check at the next
  // connect; the database file itself was synced by its close.
  bool ok = false;
  {
    Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ok = fd.fd >= 0 && write(fd.fd, text, size_t(n)) == n;
  }
  if (!ok || rename(temp.c_str(), mark.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace sqlrt
