#pragma once
// What a folder holds, to show that a refused or failed command changed
// nothing: every entry below it (links not followed) with its kind and its
// content, compared before and after.

#include <map>
#include <string>

namespace testsupport {

// Relative path -> a description of the entry: a file's bytes (a file larger
// than 1 MiB by its size only, so a sparse giant is never read), a link's
// target, or "folder". Permissions are not part of it.
using TFolderState = std::map<std::string, std::string>;

// The state of the folder `path`, or of the single file or link at `path`
// (under the key "."); empty when nothing is there.
TFolderState CaptureState(const std::string& path);

// One line per entry added, removed or changed between `before` and
// `after`, e.g. "added out.bin.tmp-Ab12Cd", "changed DATABASE.DAT"; "" when
// nothing changed.
std::string DescribeChanges(const TFolderState& before, const TFolderState& after);

}  // namespace testsupport
