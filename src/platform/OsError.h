#pragma once
// Operating-system errors in the form the rest of the program reports them:
// the errno of the failed call, and the DOS-style code that stored formats
// and messages use.

#include <stdexcept>
#include <string>

namespace platform {

// DOS-style error codes.
enum DosError : int {
  kDosSuccess = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosFileExists = 80,
  kDosInvalidParameter = 87,
  kDosDiskFull = 112,
  kDosInvalidName = 123,
};

// Maps an errno value to its DOS-style code (kDosGeneralFailure when none fits).
int DosErrorFromErrno(int err);

// An operating-system call failed. what() reads "<context>: <strerror>".
class EOSError : public std::runtime_error {
 public:
  EOSError(int err, const std::string& context);
  int Errno() const { return errno_; }
  int DosCode() const { return DosErrorFromErrno(errno_); }

 private:
  int errno_;
};

// Throws EOSError for `err` (an errno value).
[[noreturn]] void ThrowOSError(int err, const std::string& context);

}  // namespace platform
