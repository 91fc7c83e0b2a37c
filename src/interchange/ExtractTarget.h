#pragma once
// The folder an archive is extracted into, written as one job: all or nothing.
//
// Every file first goes to a temporary file beside its target ("NAME.tmp-"
// and six characters); only when all of them are written does Commit put them
// in place. Until then the folder keeps all its old files. A failure at any
// step, and a job that is never committed, leaves the folder as it was: the
// temporary files and the folders the job created are removed again, and a
// failure while putting files in place puts the replaced files back.
//
// No folder below the root is ever reached through a symbolic link, and a
// target that is a link, a folder or another non-regular file is refused:
// the walk holds each folder open (without following links) and works from
// it, so a link planted while the job runs is refused too. The root itself is
// the caller's choice and may be a link.
//
// Files and folders the job creates are shared with the group of the folder
// they are made in, as platform::ShareNewEntry says; a replaced file keeps its
// permission bits.
//
// Refusals throw ECompressError, failures of the system platform::EOSError;
// either message names the path below the root.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "interchange/CoderProgress.h"

namespace Compress {

class TExtractTarget {
 public:
  // `root` ("" = the current folder) is created with its missing parents
  // when `makeFolders`; so are the folders below it that entries need.
  // Without `overwrite` an existing file is never replaced, even one that
  // appears while the job runs.
  TExtractTarget(std::string root, bool makeFolders, bool overwrite);
  ~TExtractTarget();
  TExtractTarget(const TExtractTarget&) = delete;
  TExtractTarget& operator=(const TExtractTarget&) = delete;

  // Checks, changing nothing, that `relative` (a safe '/'-separated path, see
  // SafeEntryPath) could be written now.
  void Check(const std::string& relative) const;

  // Free bytes on the file system the files would go to.
  uint64_t FreeSpace() const;

  // Writes a temporary file for `relative` with what `produce` sends to the
  // sink it is given, dated `modified`. Zero-filled stretches are left as
  // holes where the file system allows.
  void Write(const std::string& relative, std::time_t modified,
             const std::function<void(const TCoderSink&)>& produce);

  // Puts every written file in place, in the order written. On a failure the
  // files already put in place are taken back (the replaced ones restored)
  // and the error is thrown; a file that could not be restored is named in
  // the message, with where its old content is kept.
  void Commit();

  // Undoes everything now rather than at destruction (never throws).
  void Abandon() noexcept { Undo(); }

  // After a failed Commit: the files that could not be put back as they
  // were, each with why or where its old content is; empty when the folder
  // is as it was.
  const std::vector<std::string>& NotUndone() const { return notUndone_; }

  // The path of `relative` as shown in messages.
  std::string Shown(const std::string& relative) const;

 private:
  struct TWritten {
    std::string Relative;
    std::string Temp;          // its temporary file, beside the target
    std::string Backup;        // while committing: the replaced file's old content
    bool BackupMoved = false;  // the old file itself was moved (no hard links)
    bool Placed = false;
  };

  int OpenRoot(bool create);
  void Undo() noexcept;

  std::string root_;
  bool makeFolders_;
  bool overwrite_;
  std::vector<std::string> createdRoots_;    // absolute folders made above the root's content
  std::vector<std::string> createdFolders_;  // relative to the root, in creation order
  std::vector<TWritten> written_;
  std::vector<std::string> notUndone_;
  bool committed_ = false;
};

}  // namespace Compress
