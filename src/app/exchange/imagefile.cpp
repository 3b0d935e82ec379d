/*
 * Finds an image by its relative path below a folder and hands its contents to the store.
 * FindImageInside reduces the path to parts, opens them one folder at a time without following
 * links, and keeps the open descriptor in the ImageFile. StoreImage comes later: it walks the path
 * again through ChangedTo and passes the descriptor on only if the path still leads to the same
 * file. The ImageFile owns the descriptor until it is closed or moved from.
 */
#include "imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>

#include "doserror.h"
#include "outputfile.h"
#include "store.h"

namespace exchange {

namespace {

std::string FolderText(std::string_view whose) { return std::string(whose) + "'s folder"; }

// How a walk down the path went.
enum class Walk { kOpen, kMissing, kLink, kFailed };

// Closes a descriptor when it goes out of scope.
struct Fd {
  // Negative means no descriptor is held.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether name in folder dir is a link (looked at without following it).
bool IsLink(int dir, const std::string& name) {
  struct stat st;
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens folder, then every part but the last below it, refusing a link in any of them:
// *dir becomes the folder that holds the last part. *err keeps errno of a failure.
Walk OpenParent(const std::string& folder, const std::vector<std::string>& parts, Fd* dir,
                int* err) {
  // Opened without O_NOFOLLOW: the folder itself may be a link, and only the parts below it are
  // held to the rule.
  dir->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir->fd < 0) {
    *err = errno;
    return errno == ENOENT || errno == ENOTDIR ? Walk::kMissing : Walk::kFailed;
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next =
        ::openat(dir->fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      *err = errno;
      // With O_DIRECTORY and O_NOFOLLOW a link can fail as ENOTDIR instead of ELOOP, so the name
      // itself is looked at too; otherwise a link would be told as missing.
      if (errno == ELOOP || IsLink(dir->fd, parts[i])) return Walk::kLink;
      return errno == ENOENT || errno == ENOTDIR ? Walk::kMissing : Walk::kFailed;
    }
    ::close(dir->fd);
    // The parent was closed just before, so one folder is held at a time and dir closes the last
    // one.
    dir->fd = next;
  }
  return Walk::kOpen;
}

// The parts of text below the folder, ".." taken away lexically (no link is ever followed,
// so that is where they lead); false when they climb out of it.
bool PathParts(const std::string& text, std::vector<std::string>* parts) {
  // "a/./b//../c" gives the parts a and c; "a/../../c" is refused at the second "..", when no part
  // is left to take away.
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    std::string part = text.substr(start, slash == std::string::npos ? std::string::npos
                                                                     : slash - start);
    if (part == "..") {
      if (parts->empty()) return false;
      parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->push_back(std::move(part));
    }
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Opens the file the parts lead to, refusing links: kOpen with *fd set.
Walk OpenImageFile(const std::string& folder, const std::vector<std::string>& parts, int* fd,
                   int* err) {
  // The parts must not be empty, as the last one is opened here. O_NONBLOCK keeps the open from
  // waiting when the name is a pipe without a writer; what kind of file it is gets checked by the
  // caller on the descriptor.
  Fd dir;
  const Walk walk = OpenParent(folder, parts, &dir, err);
  if (walk != Walk::kOpen) return walk;
  *fd = ::openat(dir.fd, parts.back().c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd >= 0) return Walk::kOpen;
  *err = errno;
  if (errno == ELOOP || IsLink(dir.fd, parts.back())) return Walk::kLink;
  return errno == ENOENT || errno == ENOTDIR ? Walk::kMissing : Walk::kFailed;
}

std::string ErrnoWords(int err) { return DosErrorWords(DosErrorFromErrno(err)); }

// What lies at the path now, when it is not the opened file: empty when it still is.
std::string ChangedTo(const ImageFile& image) {
  struct stat opened;
  if (::fstat(image.fd, &opened) != 0) return "cannot be looked at any more";
  Fd dir;
  int err = 0;
  switch (OpenParent(image.folder, image.parts, &dir, &err)) {
    case Walk::kOpen: break;
    case Walk::kLink: return "now goes through a link";
    case Walk::kMissing: return "is gone";
    case Walk::kFailed: return "cannot be looked at any more: " + ErrnoWords(err);
  }
  struct stat now;
  // Looks at the name without following it, so a link put in its place is told as a link and not
  // as its target.
  if (::fstatat(dir.fd, image.parts.back().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return "is gone";
  if (S_ISLNK(now.st_mode)) return "is now a link";
  if (!S_ISREG(now.st_mode)) return std::string("is now ") + NotRegularFileKind(now.st_mode);
  // Device and inode together identify a file. The open descriptor keeps its inode from being
  // reused, so equal numbers mean the same file, while one renamed into its place differs.
  if (now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) return "is now another file";
  return "";
}

}  // namespace

ImageFile::~ImageFile() { Close(); }

// The assignment closes this object's descriptor first, so fd must already be negative from its
// initial value.
ImageFile::ImageFile(ImageFile&& other) noexcept { *this = std::move(other); }

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with -1, so just one of the two objects closes the descriptor.
    fd = std::exchange(other.fd, -1);
    size = other.size;
    folder = std::move(other.folder);
    parts = std::move(other.parts);
    text = std::move(other.text);
    why = std::move(other.why);
  }
  return *this;
}

void ImageFile::Close() {
  if (fd >= 0) ::close(fd);
  // Makes a second Close, such as the destructor's, do nothing.
  fd = -1;
}

std::string FolderOf(std::string_view path) {
  // Either separator counts, the last one wins: "in/a\b.qif" gives "in/a". A bare name gives "."
  // and "/b.qif" gives "/".
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// On kFound, out holds the open file and its size. On kMissing, why stays empty and text keeps the
// path for the caller's own message; on kRefused, why says the reason and nothing is open.
// relative must not point into *out, which is emptied first.
ImageLookup FindImageInside(const std::string& folder, std::string_view relative,
                            std::string_view whose, ImageFile* out) {
  *out = ImageFile();
  auto refuse = [&](std::string why) {
    out->Close();
    out->why = std::move(why);
    return ImageLookup::kRefused;
  };
  std::string& text = out->text;
  text.assign(relative);
  // Done before the checks, so "..\x" and "\x" are judged just like "../x" and "/x".
  for (char& c : text)
    if (c == '\\') c = '/';
  // The system calls end a name at a NUL, so the path opened would not be the path checked.
  if (text.find('\0') != std::string::npos || text.empty())
    return refuse("The image path names no file.");
  // A drive letter counts as absolute even without a slash after it, as in "C:x.png".
  if (text[0] == '/' ||
      (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))))
    return refuse("The image path " + text + " is absolute; only a path inside " +
                  FolderText(whose) + " is taken.");
  if (!PathParts(text, &out->parts))
    return refuse("The image path " + text + " leaves " + FolderText(whose) + ".");
  // Paths such as "." or "a/.." leave no part; the calls below need a last one.
  if (out->parts.empty()) return refuse("Not a regular file: " + text + " is a folder.");
  out->folder = folder;

  int err = 0;
  switch (OpenImageFile(folder, out->parts, &out->fd, &err)) {
    case Walk::kOpen: break;
    case Walk::kMissing: return ImageLookup::kMissing;
    case Walk::kLink:
      return refuse("The image path " + text + " goes through a link; only a file inside " +
                    FolderText(whose) + " reached without a link is taken.");
    case Walk::kFailed:
      return refuse("The image " + text + " cannot be opened: " + ErrnoWords(err) + ".");
  }
  struct stat st;
  // Asks the open descriptor, not the path, so kind and size belong to the very file that will be
  // stored.
  if (::fstat(out->fd, &st) != 0)
    return refuse("The image " + text + " cannot be looked at: " + ErrnoWords(errno) + ".");
  if (!S_ISREG(st.st_mode))
    return refuse("Not a regular file: " + text + " is " + NotRegularFileKind(st.st_mode) + ".");
  // Must come before the size is narrowed to ULONG below.
  if (st.st_size > off_t(kMaxImageBytes))
    return refuse("Not a regular file of at most 64 MB: " + text + " holds " +
                  std::to_string(st.st_size) + " bytes.");
  out->size = ULONG(st.st_size);
  return ImageLookup::kFound;
}

// why is filled only for kChanged and *rc is nonzero only for kFailed, so the caller must look at
// the result to know which one to report.
ImageStore StoreImage(ImageFile* image, ULONG ulRecord, std::string* why, LONG* rc) {
  *rc = 0;
  why->clear();
  if (!image->IsOpen()) {
    *why = "The image " + image->text + " is not open.";
    return ImageStore::kChanged;
  }
  const std::string changed = ChangedTo(*image);
  if (!changed.empty()) {
    image->Close();
    *why = "The image " + image->text + " " + changed +
           " since it was checked; the entry was stored without it.";
    return ImageStore::kChanged;
  }
  *rc = DBInsertChkImgFile(image->text.data(), image->fd, image->size, ulRecord);
  // Closed whether or not the store took it; calling again with the same image answers kChanged.
  image->Close();
  return *rc == 0 ? ImageStore::kStored : ImageStore::kFailed;
}

}  // namespace exchange
