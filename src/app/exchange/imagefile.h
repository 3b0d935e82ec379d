// Check and receipt images named by an imported file (a QIF image line, a check number
// beside an OFX statement, a receipt beside a receipts file): found inside that file's folder
// only, and only as a regular file of at most 64 MiB.
//
// The path is taken relative to the folder; an absolute path, one whose ".." parts climb out
// of it, and one that a link leads out of it are refused. The path is resolved (every link
// followed) and checked to lie inside the folder's own resolved path; the resolved path,
// which holds no link, is then opened with links refused, read-only and without waiting (a
// pipe never holds the import up), and must be a regular file within the size limit. The
// store is handed the resolved path.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"

namespace exchange {

// The largest image a store is handed.
constexpr ULONG kMaxImageBytes = 64u * 1024u * 1024u;

enum class ImageLookup {
  kFound,    // *path and *size are set
  kMissing,  // nothing lies at the path: no image, nothing to report
  kRefused,  // *why says why, in words
};

struct ImageFile {
  std::string path;  // the resolved path to hand to the store
  ULONG size = 0;
  std::string why;   // why it was refused
};

// Looks for the image at relative (a path inside folder; '\' counts as '/'). whose names the
// imported file in the reasons ("the QIF file" gives "... leaves the QIF file's folder").
ImageLookup FindImageInside(const std::string& folder, std::string_view relative,
                            std::string_view whose, ImageFile* out);

// The folder of a file's path ("." for a bare name, "/" for a file at the root); '\' counts
// as a separator too.
std::string FolderOf(std::string_view path);

}  // namespace exchange
