#include "doserror.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(DosErrorFromErrno, MapsToOs2Codes) {
  const std::pair<int, APIRET> cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EACCES, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_ACCESS_DENIED},     {ENOSPC, ERROR_DISK_FULL},
      {EDQUOT, ERROR_DISK_FULL},        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EINVAL, ERROR_INVALID_PARAMETER}, {EEXIST, ERROR_CANNOT_MAKE},
      {EIO, ERROR_OPEN_FAILED},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(DosErrorFromErrno(err), code) << err;
}

TEST(DosErrorFromErrno, NeverSuccessOrNotFound) {
  for (int err = 0; err < 200; ++err) {
    APIRET code = DosErrorFromErrno(err);
    EXPECT_NE(code, 0u) << err;
    EXPECT_NE(code, 100u) << err;
  }
}

}  // namespace
