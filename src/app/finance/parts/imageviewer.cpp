#include "imageviewer.h"

#include <cstdio>
#include <cstdlib>

#include "doserror.h"
#include "dosprocess.h"
#include "globals.h"
#include "importui.h"
#include "outputfile.h"
#include "pmdlg.h"
#include "store.h"
#include "storewords.h"

std::string ImageFileName(const char* pszChkNum) {
  std::string name;
  std::string chk = pszChkNum != nullptr ? pszChkNum : "";
  while (!chk.empty() && chk.back() == ' ') chk.pop_back();
  for (char c : chk) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (safe && name.size() < 20) name += c;
  }
  if (name.empty()) name = "$temp";
  return name + ".jpg";
}

std::string ImageViewerProgram() {
  const char* viewer = std::getenv("CVL_IMAGE_VIEWER");
  return viewer != nullptr && viewer[0] != '\0' ? viewer : "xdg-open";
}

BOOL ViewEntryImage(HWND hwnd, const ACC_INFO& e) {
  std::string file = ImageFileName(e.Chk_Num);
  const ULONG number = e.CrossRec != 0 ? e.CrossNum : e.Record_Number;
  // The store writes a new file beside the name, which then takes the name: what lay there is
  // replaced whole, and a name taken by a folder, device or pipe (or a link to one) is left
  // alone.
  exchange::OutputFile out;
  LONG rc = 0;
  APIRET written = out.Open(file.c_str());
  if (written == 0)
    written = out.CommitFilledBy([&](PSZ temp) { return DBGetChkImg(number, temp); }, &rc);
  char text[256];
  if (written != 0) {
    // Starting the viewer anyway could show an older file of the same name.
    std::snprintf(text, sizeof text, "The image could not be written to %s: %s.", file.c_str(),
                  rc != 0 ? StoreCodeText(rc).c_str()
                          : exchange::FileErrorReason(written, file.c_str()).c_str());
    WinMessageBox(hwndFrame, hwnd, text, "Image Error", 0, MB_CANCEL | MB_ERROR | MB_MOVEABLE);
    return FALSE;
  }
  const std::string viewer = ImageViewerProgram();
  const APIRET started = platform::dos::StartProgram({viewer, file});
  if (started != 0) {
    // The reason in words first: "error 2" alone tells the user nothing.
    std::snprintf(text, sizeof text, "The image viewer %s could not be started: %s (error %lu).",
                  viewer.c_str(), DosErrorWords(started), static_cast<unsigned long>(started));
    WinMessageBox(hwndFrame, hwnd, text, "Image Error", 0, MB_CANCEL | MB_ERROR | MB_MOVEABLE);
    return FALSE;
  }
  return TRUE;
}
