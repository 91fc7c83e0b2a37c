#pragma once
// One open file of a Fileblock. Every failure becomes the engine's numbered
// error (TEngineFault): a short read 10070, a short write 10075 (with DOS error
// 112 when the disk or the file size limit is full), an invalid handle 9904,
// anything else 10140 with the DOS-style operation code and error. Files are
// opened as shared installation files (platform/SharedFile.h): a symbolic
// link or anything but a regular file is refused with 9908.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileLock.h"

namespace store {

class TEngineFile {
 public:
  TEngineFile() = default;

  // Opens an existing file (or creates it with `create`). Failures map to 9903,
  // 9900, 9901, 9908 or 10140.
  void Open(const std::string& path, bool readOnly, bool create);
  void Close() noexcept { fd_.Reset(); }
  bool IsOpen() const { return fd_.IsOpen(); }
  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }

  // Reads exactly `size` bytes at `offset` (10070 when the file ends before).
  void ReadAt(int64_t offset, void* data, std::size_t size) const;
  // Reads up to `size` bytes; returns how many were there.
  std::size_t ReadSomeAt(int64_t offset, void* data, std::size_t size) const;
  void WriteAt(int64_t offset, const void* data, std::size_t size) const;
  int64_t Size() const;
  // Grows the file to `size` bytes (zero-filled); never shrinks it.
  void GrowTo(int64_t size) const;
  void Truncate(int64_t size) const;
  // Makes written data durable (fdatasync).
  void Flush() const;

 private:
  platform::TFileDescriptor fd_;
  std::string path_;
};

// The file, system error and text of the engine's last failed open or write,
// for messages that name them (an empty Path: none since ClearFileProblem).
struct TFileProblem {
  std::string Path;
  int Errno = 0;
  std::string Text;
};
const TFileProblem& LastFileProblem();
void NoteFileProblem(const std::string& path, int err, const std::string& text = {});
void ClearFileProblem();
// A sentence for the user about `problem` that names the file and, for a
// permission problem, this process's user and whether the folder holding the
// file is writable; a full disk says so.
std::string FileProblemMessage(const TFileProblem& problem);

// Maps an errno of an open to the engine's number (9903, 9900, 9901, 9908, 10140).
int OpenErrorNumber(int err);
bool FileExists(const std::string& path);
// True when anything at all is at `path` (a link is not followed): opening it
// then either works or says what is wrong with it.
bool EntryExists(const std::string& path);
// Removes a file when it exists (ENOENT is no failure).
void RemoveFileIfPresent(const std::string& path);

}  // namespace store
