// Check and receipt images named by an imported file (a QIF image line, a check number
// beside an OFX statement, a receipt beside a receipts file): found inside that file's folder
// only, and only as a regular file of at most 64 MiB.
//
// The path is taken relative to the folder; an absolute path and one whose ".." parts climb
// out of it are refused. The folder is opened, then each part of the path below it with
// openat, refusing a link in any part, and the file itself read-only and without waiting (a
// pipe never holds the import up): what is checked is the open file, and the store takes its
// bytes from that same open file (DBInsertChkImgFile), never by its name again. Right before
// the store call the path is walked once more: when it no longer leads, without a link, to
// the file that was opened (it was swapped for a link, a pipe, a folder or another file), the
// image is not stored and the reason is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"

namespace exchange {

// The largest image a store is handed.
constexpr ULONG kMaxImageBytes = 64u * 1024u * 1024u;

enum class ImageLookup {
  kFound,    // the image is open
  kMissing,  // nothing lies at the path: no image, nothing to report
  kRefused,  // why says why, in words
};

// An image found and opened inside a folder; owns its open file.
struct ImageFile {
  ImageFile() = default;
  ~ImageFile();
  ImageFile(ImageFile&& other) noexcept;
  ImageFile& operator=(ImageFile&& other) noexcept;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  bool IsOpen() const { return fd >= 0; }
  void Close();

  int fd = -1;               // the open file (read-only), -1 when none
  ULONG size = 0;            // its size when it was checked
  std::string folder;        // the folder it was found in
  std::vector<std::string> parts;  // the path below the folder, ".." resolved
  std::string text;          // the path as the imported file wrote it ('\' as '/')
  std::string why;           // why it was refused
};

// Looks for the image at relative (a path inside folder; '\' counts as '/') and opens it.
// whose names the imported file in the reasons ("the QIF file" gives "... leaves the QIF
// file's folder").
ImageLookup FindImageInside(const std::string& folder, std::string_view relative,
                            std::string_view whose, ImageFile* out);

enum class ImageStore {
  kStored,   // the store took the open file's bytes
  kChanged,  // the path no longer leads to the opened file: not stored, *why says why
  kFailed,   // the store refused it: *rc holds its code
};

// Stores the opened image as the image of entry ulRecord, once its path is seen to lead,
// without a link, to the very file that was opened. The image is closed afterwards.
ImageStore StoreImage(ImageFile* image, ULONG ulRecord, std::string* why, LONG* rc);

// The folder of a file's path ("." for a bare name, "/" for a file at the root); '\' counts
// as a separator too.
std::string FolderOf(std::string_view path);

}  // namespace exchange
