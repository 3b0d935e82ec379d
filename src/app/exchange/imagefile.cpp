#include "imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "doserror.h"
#include "outputfile.h"

namespace exchange {

namespace {

std::string FolderText(std::string_view whose) { return std::string(whose) + "'s folder"; }

// Whether path (resolved) lies in folder (resolved) or is folder itself.
bool Inside(const char* path, const char* folder) {
  const size_t n = std::strlen(folder);
  if (n == 1 && folder[0] == '/') return true;
  return std::strncmp(path, folder, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

}  // namespace

std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

ImageLookup FindImageInside(const std::string& folder, std::string_view relative,
                            std::string_view whose, ImageFile* out) {
  out->path.clear();
  out->size = 0;
  out->why.clear();
  auto refuse = [&](std::string why) {
    out->why = std::move(why);
    return ImageLookup::kRefused;
  };
  std::string text(relative);
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.find('\0') != std::string::npos || text.empty())
    return refuse("The image path names no file.");
  if (text[0] == '/' ||
      (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))))
    return refuse("The image path " + text + " is absolute; only a path inside " +
                  FolderText(whose) + " is taken.");
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    std::string part = text.substr(start, slash == std::string::npos ? std::string::npos
                                                                     : slash - start);
    if (part == "..") {
      if (parts.empty())
        return refuse("The image path " + text + " leaves " + FolderText(whose) + ".");
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string path = folder;
  for (const std::string& part : parts) path += "/" + part;
  if (parts.empty()) path += "/.";

  // Every link of the path followed: the file itself must lie inside the folder.
  char realFolder[PATH_MAX], realPath[PATH_MAX];
  if (::realpath(folder.c_str(), realFolder) == nullptr) return ImageLookup::kMissing;
  if (::realpath(path.c_str(), realPath) == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return ImageLookup::kMissing;
    return refuse("The image " + text + " cannot be looked at: " +
                  DosErrorWords(DosErrorFromErrno(errno)) + ".");
  }
  if (!Inside(realPath, realFolder))
    return refuse("The image path " + text + " leads out of " + FolderText(whose) + ".");

  // The resolved path holds no link; one put there since is not followed.
  const int fd = ::open(realPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ImageLookup::kMissing;
    if (errno == ELOOP) return refuse("The image path " + text + " changed while it was read.");
    return refuse("The image " + text + " cannot be opened: " +
                  DosErrorWords(DosErrorFromErrno(errno)) + ".");
  }
  struct stat st;
  const int statted = ::fstat(fd, &st);
  const int statErrno = errno;
  ::close(fd);
  if (statted != 0)
    return refuse("The image " + text + " cannot be looked at: " +
                  DosErrorWords(DosErrorFromErrno(statErrno)) + ".");
  if (!S_ISREG(st.st_mode))
    return refuse("Not a regular file: " + text + " is " + NotRegularFileKind(st.st_mode) + ".");
  if (st.st_size > off_t(kMaxImageBytes))
    return refuse("Not a regular file of at most 64 MB: " + text + " holds " +
                  std::to_string(st.st_size) + " bytes.");
  out->path = realPath;
  out->size = ULONG(st.st_size);
  return ImageLookup::kFound;
}

}  // namespace exchange
