/*
 * Runs the file calls against real files in a temporary directory and checks return codes, the
 * action reported, positions and sizes. Each test has its own TempDir, so none depends on files
 * left by another. Within a test the order matters, because later steps build on the size,
 * position or names that earlier ones left.
 */
#include "dosfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "doserror.h"
#include "tempdir.h"

namespace {

const ULONG kReadWrite = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE;

TEST(DosOpen, ActionsAndResults) {
  TempDir dir;
  std::string existing = dir.File("cvlft.dat");
  // The temporary stream is destroyed at the end of the statement, so the ten bytes are in the
  // file before it is opened below.
  std::ofstream(existing) << "0123456789";
  std::string missing = dir.File("missing.dat");
  struct Case {
    const char* name;
    std::string path;
    ULONG flags;
    ULONG mode;
    APIRET rc;
    ULONG action;
    ULONG sizeAfter;
  };
  // The rows run in order on the same files: "open existing" needs the ten bytes that "replace
  // existing" then cuts to 0. In the rows that fail, action and size are fillers and are not
  // compared.
  const Case cases[] = {
      {"open existing", existing, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
       kReadWrite, NO_ERROR, FILE_EXISTED, 10},
      {"create missing", missing, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
       kReadWrite, NO_ERROR, FILE_CREATED, 0},
      {"replace existing", existing, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
       kReadWrite, NO_ERROR, FILE_TRUNCATED, 0},
      {"fail if exists", existing, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
       kReadWrite, ERROR_OPEN_FAILED, 0, 0},
      {"fail if new", dir.File("nothing"), OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
       OPEN_ACCESS_READONLY, ERROR_OPEN_FAILED, 0, 0},
      {"missing directory", dir.File("no/such/file"),
       OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, kReadWrite, ERROR_FILE_NOT_FOUND, 0,
       0},
      {"a directory", dir.Path(), OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY,
       ERROR_ACCESS_DENIED, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HFILE hf = 0;
    // Preset to a value no row expects, so a successful open that leaves it unwritten is noticed.
    ULONG action = 99;
    APIRET rc = DosOpen(c.path.c_str(), &hf, &action, 0, FILE_NORMAL, c.flags, c.mode, nullptr);
    EXPECT_EQ(rc, c.rc);
    // A failed open gives no handle to query or close.
    if (rc != NO_ERROR) continue;
    EXPECT_EQ(action, c.action);
    FILESTATUS3 st{};
    EXPECT_EQ(DosQueryFileInfo(hf, FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_EQ(st.cbFile, c.sizeAfter);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
  }
}

TEST(DosFile, WriteReadSeekAndSize) {
  TempDir dir;
  std::string path = dir.File("data.bin");
  HFILE hf = 0;
  ULONG action = 0;
  ASSERT_EQ(DosOpen(path.c_str(), &hf, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, kReadWrite, nullptr),
            NO_ERROR);
  char data[320];
  // Byte i holds i modulo 256, so a byte read back shows which offset it came from.
  for (int i = 0; i < 320; ++i) data[i] = static_cast<char>(i);
  ULONG done = 0;
  EXPECT_EQ(DosWrite(hf, data, sizeof data, &done), NO_ERROR);
  EXPECT_EQ(done, 320u);
  ULONG pos = 1;
  // 280 of 320 bytes leaves 40 to read, although 100 are asked for; the first of them is 280 - 256
  // = 24.
  EXPECT_EQ(DosSetFilePtr(hf, 280, FILE_BEGIN, &pos), NO_ERROR);
  EXPECT_EQ(pos, 280u);
  char back[100];
  EXPECT_EQ(DosRead(hf, back, sizeof back, &done), NO_ERROR);
  EXPECT_EQ(done, 40u);  // a short read at the end of the file
  EXPECT_EQ(back[0], static_cast<char>(280 % 256));
  // Reading at the end is a success with a count of 0, so callers have to look at the count and
  // not just the return code.
  EXPECT_EQ(DosRead(hf, back, sizeof back, &done), NO_ERROR);
  EXPECT_EQ(done, 0u);
  // 320 - 10 = 310. The next seek would land at 310 - 1000 = -690, before the start, and is
  // refused.
  EXPECT_EQ(DosSetFilePtr(hf, -10, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(pos, 310u);
  EXPECT_EQ(DosSetFilePtr(hf, -1000, FILE_CURRENT, &pos), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosSetFileSize(hf, 56), NO_ERROR);
  FILESTATUS3 st{};
  // Asked by path while the handle is still open: the new size must be visible without closing the
  // file first.
  EXPECT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
  EXPECT_EQ(st.cbFile, 56u);
  EXPECT_EQ(DosClose(hf), NO_ERROR);
  EXPECT_EQ(DosClose(hf), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosRead(hf, back, sizeof back, &done), ERROR_INVALID_HANDLE);
}

TEST(DosFile, ReadOnlyFilesRefuseWritesAndPathCalls) {
  TempDir dir;
  std::string path = dir.File("ro.txt");
  std::ofstream(path) << "abc";
  HFILE hf = 0;
  ULONG action = 0;
  ASSERT_EQ(DosOpen(path.c_str(), &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr),
            NO_ERROR);
  // Preset to 5 to show that a refused write resets the count to 0.
  ULONG done = 5;
  EXPECT_EQ(DosWrite(hf, "x", 1, &done), ERROR_ACCESS_DENIED);  // opened for reading only
  EXPECT_EQ(done, 0u);
  DosClose(hf);
  FILESTATUS3 st{};
  EXPECT_EQ(DosQueryPathInfo(dir.File("none").c_str(), FIL_STANDARD, &st, sizeof st),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosQueryPathInfo(dir.Path().c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
  EXPECT_TRUE(st.attrFile & FILE_DIRECTORY);
  EXPECT_EQ(DosMove(path.c_str(), dir.File("moved.txt").c_str()), NO_ERROR);
  // The move took the old name away, so deleting it reports a missing file; the new name can then
  // be deleted.
  EXPECT_EQ(DosDelete(path.c_str()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosDelete(dir.File("moved.txt").c_str()), NO_ERROR);
  // DosDelete is for files: a directory is refused, even though by now it is empty.
  EXPECT_EQ(DosDelete(dir.Path().c_str()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir(dir.File("FLATDB").c_str(), nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir(dir.File("FLATDB").c_str(), nullptr), ERROR_CANNOT_MAKE);
}

}  // namespace
