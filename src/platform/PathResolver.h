#pragma once
// Turns the program's own path spellings ("System\\PRG*.*", "LOCDATA.us") into
// real paths. Separators may be '\' or '/'; every component is matched against
// the folder's entries without regard to ASCII case. Nothing else in the program
// builds paths from such spellings by hand.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when `name` matches `mask` ('*' any run, '?' one character), ignoring ASCII case.
bool MatchesMask(std::string_view mask, std::string_view name);

// Resolves `specPath` under `base` (ignored when specPath is absolute). Each
// component that exists in some letter case takes the spelling found on disk
// (an exact-case entry wins over others; among several others, the first by
// byte order); the first component that does not exist, and all after it, keep
// the given spelling, so a file created through the result gets that spelling.
std::string ResolvePath(const std::string& base, std::string_view specPath);

// As ResolvePath, but only when the whole path exists.
std::optional<std::string> FindExisting(const std::string& base, std::string_view specPath);

// Every regular file matching `specMask`, whose last component may hold '*' and
// '?' (folders before it are resolved as by ResolvePath), sorted by file name.
std::vector<std::string> FindFiles(const std::string& base, std::string_view specMask);

// `a` and `b` joined by exactly one '/'.
std::string JoinPath(std::string_view a, std::string_view b);

// `path` with the extension of its last component replaced by `extension`
// (which includes its dot, e.g. ".LOK"); added when there was none.
std::string ChangeExtension(std::string_view path, std::string_view extension);

// The folder part of `path` ("." when it has none).
std::string DirectoryOf(std::string_view path);

}  // namespace platform
