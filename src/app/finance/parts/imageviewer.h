// Showing a register entry's check or receipt image in the outside image viewer: the store
// writes the image into a file of the current directory named after the check number, and
// the viewer (the setting CVL_IMAGE_VIEWER, default xdg-open) is started on that file.
#pragma once

#include <string>

#include "pmwin.h"
#include "records.h"

// The file name for an entry's image: the check number without trailing blanks, reduced to
// letters, digits, '-' and '_' and at most 20 of them, followed by ".jpg"; "$temp.jpg" when
// nothing is left. The name never holds a path separator, so the file stays in the current
// directory.
std::string ImageFileName(const char* pszChkNum);

// The viewer program: $CVL_IMAGE_VIEWER when set and not empty, else "xdg-open".
std::string ImageViewerProgram();

// Writes the image of entry e (for a mirror the first entry's image) and starts the viewer
// on it with an argument vector, never through a shell, without waiting for it. The file is
// written as every file the program writes: a new file replaces what lay at the name whole, and
// a name taken by a folder, device or pipe (or a link to one) is left alone. A file that cannot
// be written or a viewer that cannot start is reported in a box owned by hwnd. Answers whether
// the viewer was started.
BOOL ViewEntryImage(HWND hwnd, const ACC_INFO& e);
