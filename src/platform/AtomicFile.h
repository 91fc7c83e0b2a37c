#pragma once
// Whole-file reads and writes. A write goes to a temporary file in the same
// folder, is flushed to disk and renamed over the target, so readers and a
// crash see the old content or the new one, never a part.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole file, or nullopt when it does not exist (ENOENT, ENOTDIR). Any
// other failure throws EOSError: a file that exists but cannot be read is not
// the same as an empty one.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The same for a file the program reads from its installation and that must be
// an ordinary file of at most `maxBytes`: anything else (a folder, a device, a
// pipe, a larger file) throws EOSError naming it, so a link to /dev/zero or a
// runaway file can never be read without end.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// What is left to read on the open file `fd` (named `path` in errors). A file
// that grows past `maxBytes` while it is read fails with EFBIG, so a caller
// that checked the size first never holds more than it allowed. Throws
// EOSError.
std::string ReadToEnd(int fd, const std::string& path,
                      std::size_t maxBytes = static_cast<std::size_t>(-1));

// Replaces (or creates) `path` with `contents`. An existing file keeps its
// permission bits; a new one is shared with its folder's group as
// ShareNewEntry says. A `path` that is a symbolic link (or a chain of them)
// keeps being one: the file it finally names is replaced, through a temporary
// file beside that file. Throws EOSError; on failure the target is untouched
// and the temporary file is gone.
void WriteFileAtomic(const std::string& path, std::string_view contents);

// The file a chain of symbolic links at `path` ends at (`path` itself when it
// is no link); the last one need not exist. Throws EOSError (ELOOP for a loop).
std::string FollowLinks(const std::string& path);

// Tests use this to make writes fail like a full disk would: when set, every
// WriteFileAtomic asks it with the target path, and a non-zero errno result
// fails that write after part of the data has reached the temporary file.
using TWriteFault = std::function<int(const std::string& path)>;
void SetWriteFaultForTesting(TWriteFault fault);
// The errno that fault asks a write of `path` to fail with (0: none). Writers
// that do not go through WriteFileAtomic ask it too, so one seam covers all.
int WriteFaultForTesting(const std::string& path);

}  // namespace platform
