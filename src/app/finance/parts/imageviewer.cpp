#include "imageviewer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "doserror.h"
#include "dosprocess.h"
#include "globals.h"
#include "importui.h"
#include "outputfile.h"
#include "pmdlg.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

// The folder made by ImageFolder, empty until then.
std::string& Folder() {
  static std::string folder;
  return folder;
}

// The first bytes of a file, as many as tell the image formats apart.
std::string HeadOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return std::string(head, size_t(std::max<std::streamsize>(in.gcount(), 0)));
}

}  // namespace

const char* ImageExtension(std::string_view head) {
  const struct {
    std::string_view magic;
    const char* ext;
  } kinds[] = {{std::string_view("\x89PNG\r\n\x1A\n", 8), ".png"},
               {"\xFF\xD8\xFF", ".jpg"},
               {"GIF87a", ".gif"},
               {"GIF89a", ".gif"},
               {std::string_view("II*\0", 4), ".tif"},
               {std::string_view("MM\0*", 4), ".tif"},
               {"BM", ".bmp"}};
  for (const auto& k : kinds)
    if (head.substr(0, k.magic.size()) == k.magic) return k.ext;
  return ".jpg";
}

std::string ImageFileName(const char* pszChkNum, std::string_view head) {
  std::string name;
  std::string chk = pszChkNum != nullptr ? pszChkNum : "";
  while (!chk.empty() && chk.back() == ' ') chk.pop_back();
  for (char c : chk) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (safe && name.size() < 20) name += c;
  }
  if (name.empty()) name = "$temp";
  return name + ImageExtension(head);
}

std::string ImageViewerProgram() {
  const char* viewer = std::getenv("CVL_IMAGE_VIEWER");
  return viewer != nullptr && viewer[0] != '\0' ? viewer : "xdg-open";
}

std::string ImageFolder(std::string* pszWhy) {
  std::string& folder = Folder();
  if (!folder.empty()) return folder;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                        "/cvl-images.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700: no other user reads or replaces the images.
  if (mkdtemp(name.data()) == nullptr) {
    if (pszWhy != nullptr) *pszWhy = std::strerror(errno);
    return {};
  }
  folder = name.data();
  return folder;
}

void RemoveImageFolder() {
  std::string& folder = Folder();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  folder.clear();
}

namespace {

void ImageErrorBox(HWND hwnd, const std::string& text) {
  WinMessageBox(hwndFrame, hwnd, text.c_str(), "Image Error", 0,
                MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

// Writes entry `number`'s image into the image folder under the name its content calls for;
// the path, or empty after a box owned by hwnd said why not.
std::string WriteImage(HWND hwnd, const ACC_INFO& e, ULONG number) {
  std::string why;
  const std::string folder = ImageFolder(&why);
  if (folder.empty()) {
    ImageErrorBox(hwnd, "No folder could be made for the image: " + why + ".");
    return {};
  }
  // Written under a name of its own first: the extension follows from what the store wrote.
  const std::string staged = folder + "/" + ImageFileName(e.Chk_Num, "") + ".part";
  exchange::OutputFile out;
  LONG rc = 0;
  APIRET written = out.Open(staged.c_str());
  if (written == 0)
    written = out.CommitFilledBy([&](PSZ temp) { return DBGetChkImg(number, temp); }, &rc);
  if (written != 0) {
    ImageErrorBox(hwnd, "The image could not be written to " + staged + ": " +
                            (rc != 0 ? StoreCodeText(rc)
                                     : exchange::FileErrorReason(written, staged.c_str())) +
                            ".");
    return {};
  }
  const std::string file = folder + "/" + ImageFileName(e.Chk_Num, HeadOf(staged));
  std::error_code ec;
  std::filesystem::rename(staged, file, ec);
  if (ec) {
    ImageErrorBox(hwnd, "The image could not be written to " + file + ": " + ec.message() + ".");
    return {};
  }
  return file;
}

}  // namespace

BOOL ViewEntryImage(HWND hwnd, const ACC_INFO& e) {
  const ULONG number = e.CrossRec != 0 ? e.CrossNum : e.Record_Number;
  const std::string file = WriteImage(hwnd, e, number);
  if (file.empty()) return FALSE;
  const std::string viewer = ImageViewerProgram();
  const APIRET started = platform::dos::StartProgram({viewer, file});
  if (started != 0) {
    // The reason in words first: "error 2" alone tells the user nothing.
    char text[512];
    std::snprintf(text, sizeof text, "The image viewer %s could not be started: %s (error %lu).",
                  viewer.c_str(), DosErrorWords(started), static_cast<unsigned long>(started));
    ImageErrorBox(hwnd, text);
    return FALSE;
  }
  return TRUE;
}

}  // namespace finance
