/*
 * Checks how DosErrorFromErrno maps errno values to DOS codes and how EOSError adds the system
 * error text to its message.
 */
#include "platform/OsError.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace platform;

TEST(OsError, ErrnoMapsToTheDosCodesMessagesAndFormatsUse) {
  const std::pair<int, int> cases[] = {
      {ENOENT, kDosFileNotFound}, {ENOTDIR, kDosPathNotFound}, {EMFILE, kDosTooManyOpenFiles},
      {EACCES, kDosAccessDenied}, {EPERM, kDosAccessDenied},   {EBADF, kDosInvalidHandle},
      {ENOSPC, kDosDiskFull},     {ELOOP, kDosGeneralFailure},
  };
  // Both EACCES and EPERM map to access denied, and ELOOP maps to the general-failure code.
  for (auto [err, dos] : cases) EXPECT_EQ(DosErrorFromErrno(err), dos) << err;
  const EOSError e(ENOENT, "Cannot open /x");
  EXPECT_EQ(e.DosCode(), kDosFileNotFound);
  EXPECT_STREQ(e.what(), "Cannot open /x: No such file or directory");
}
