/*
 * Maps errno values to the DOS-style codes and defines EOSError, which keeps the errno it was
 * built with. ThrowOSError is how other code raises it. Several errno values share one code:
 * EACCES, EPERM, EROFS and EISDIR all give kDosAccessDenied. Any errno not listed gives
 * kDosGeneralFailure.
 */
#include "platform/OsError.h"

#include <cerrno>
#include <cstring>

namespace platform {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kDosSuccess;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case EAGAIN:
      return kDosLockViolation;
    case EBUSY:
    case ETXTBSY:
      return kDosSharingViolation;
    case EEXIST:
      return kDosFileExists;
    case EINVAL:
      return kDosInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case ENAMETOOLONG:
      return kDosInvalidName;
    case EIO:
      return kDosWriteFault;
    default:
      return kDosGeneralFailure;
  }
}

EOSError::EOSError(int err, const std::string& context)
    : std::runtime_error(context + ": " + std::strerror(err)), errno_(err) {}

void ThrowOSError(int err, const std::string& context) {
  throw EOSError(err, context);
}

}  // namespace platform
