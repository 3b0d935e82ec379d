// Showing a register entry's check or receipt image in the outside image viewer: the store
// writes the image into a file of the program's private image folder, named after the check
// number with the extension its content has, and the viewer (the setting CVL_IMAGE_VIEWER,
// default xdg-open) is started on that file. The folder goes when the program ends.
#pragma once

#include <string>
#include <string_view>

#include "pmwin.h"
#include "records.h"

namespace finance {

// The extension for an image whose file begins with `head`: ".png", ".jpg" (JPEG), ".gif",
// ".tif" or ".bmp" by their first bytes; ".jpg" for anything else.
const char* ImageExtension(std::string_view head);

// The file name for an entry's image: the check number without trailing blanks, reduced to
// letters, digits, '-' and '_' and at most 20 of them, followed by the extension of the
// image's first bytes `head` (ImageExtension); "$temp" before it when nothing is left. The
// name never holds a path separator, so the file stays in the image folder.
std::string ImageFileName(const char* pszChkNum, std::string_view head = {});

// The viewer program: $CVL_IMAGE_VIEWER when set and not empty, else "xdg-open".
std::string ImageViewerProgram();

// The program's image folder: made on first use under $TMPDIR (else /tmp) with mkdtemp,
// readable by its owner only (mode 0700). Empty, with *pszWhy set, when it cannot be made.
std::string ImageFolder(std::string* pszWhy = nullptr);

// Removes the image folder and what it holds, if one was made (at the program's end).
void RemoveImageFolder();

// Writes the image of entry e (for a mirror the first entry's image) into the image folder and
// starts the viewer on it with an argument vector, never through a shell, without waiting for
// it. A file that cannot be written or a viewer that cannot start is reported in a box owned by
// hwnd. Answers whether the viewer was started.
BOOL ViewEntryImage(HWND hwnd, const ACC_INFO& e);

}  // namespace finance
