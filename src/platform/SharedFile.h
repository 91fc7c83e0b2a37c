#pragma once
// Files and folders in the installation folder, which several stations (and
// several user accounts) share. Such a file is never reached through a
// symbolic link: a link planted there could otherwise make us truncate or
// overwrite whatever it points to. And what one station creates must stay
// usable by the others whatever the creator's umask.

#include <string>

#include "platform/FileLock.h"

namespace platform {

// Opens `path` (flags as for open(2); O_NOFOLLOW and O_CLOEXEC are added). A
// symbolic link, a folder or any other non-regular file is refused with an
// EOSError that says so; other failures throw EOSError naming the path. A
// file this call creates is shared as ShareNewEntry says.
TFileDescriptor OpenSharedFile(const std::string& path, int flags);

// Gives a file or folder just created in `folder` the folder's group, and
// group read and write (and search, for a folder) when the folder itself is
// group-writable. Best effort: a change the system refuses is left undone, as
// the entry is still usable by its creator.
void ShareNewEntry(int fd, const std::string& folder);

// Creates `path` and any missing parents as shared folders (ShareNewEntry).
// Throws EOSError.
void CreateSharedFolders(const std::string& path);

}  // namespace platform
