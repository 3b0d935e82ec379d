/*
 * Checks the two steps from a failed system call to a message: DosErrorFromErrno turns an errno
 * into an OS/2 code, and DosErrorWords turns that code into words. The first tests pin single
 * mappings and sweep a range of errno values; the last one chains both functions, so a code added
 * to the map without words of its own makes it fail.
 */
#include "doserror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace {

TEST(DosErrorFromErrno, MapsToOs2Codes) {
  const std::pair<int, APIRET> cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EACCES, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_ACCESS_DENIED},     {ENOSPC, ERROR_DISK_FULL},
      {EDQUOT, ERROR_DISK_FULL},        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EINVAL, ERROR_INVALID_PARAMETER}, {EEXIST, ERROR_CANNOT_MAKE},
      {EIO, ERROR_OPEN_FAILED},         {EFBIG, ERROR_FILE_TOO_LARGE},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(DosErrorFromErrno(err), code) << err;
}

TEST(DosErrorFromErrno, NeverSuccessOrNotFound) {
  // Starts at 0 on purpose: a failure whose errno was never set must still not read as success.
  // The range also takes in numbers with no errno name, which reach the fallback.
  for (int err = 0; err < 200; ++err) {
    APIRET code = DosErrorFromErrno(err);
    EXPECT_NE(code, 0u) << err;
    EXPECT_NE(code, 100u) << err;
  }
}

}  // namespace

// Every code the map gives, and every code of the table the text helpers name, reads as words
// for the user; only a code from elsewhere is called an unexpected failure, with its number.
TEST(DosErrorWords, EveryCodeOfTheMapReadsAsWords) {
  // Starts at 1, unlike the sweep above. The fallback text contains both "unexpected" and the
  // code's number, so either a digit or that word gives away a code without words.
  for (int err = 1; err < 200; ++err) {
    const std::string words = DosErrorWords(DosErrorFromErrno(err));
    EXPECT_EQ(words.find("unexpected"), std::string::npos) << err << ": " << words;
    EXPECT_EQ(words.find_first_of("0123456789"), std::string::npos) << err << ": " << words;
  }
  const std::pair<APIRET, const char*> table[] = {
      {ERROR_FILE_NOT_FOUND, "a file is missing"},
      {ERROR_INVALID_HANDLE, "the file is not open"},
      {ERROR_INVALID_ACCESS, "the file is too short"},
      {ERROR_NOT_DOS_DISK, "the data is damaged"},
      {ERROR_SHARING_BUFFER_EXCEEDED, "too many files are shared"},
      {ERROR_DRIVE_LOCKED, "the drive is locked"},
      {ERROR_DISK_FULL, "the disk is full"},
      {ERROR_FILENAME_EXCED_RANGE, "a name is too long"},
      {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
      {ERROR_FILE_TOO_LARGE, "the file has reached the largest size allowed"},
      {ERROR_OUT_OF_STRUCTURES, "the database holds the most records it can number"},
  };
  for (const auto& [code, words] : table) EXPECT_STREQ(DosErrorWords(code), words) << code;
  // These codes only have to avoid the fallback; the exact wording is fixed by the table above for
  // the codes listed there.
  for (APIRET code : {2, 3, 4, 5, 6, 8, 12, 26, 32, 36, 82, 87, 99, 108, 110, 112, 206, 231})
    EXPECT_EQ(std::string(DosErrorWords(code)).find("unexpected"), std::string::npos) << code;
  EXPECT_STREQ(DosErrorWords(4242), "an unexpected failure (code 4242)");
}
