/*
 * Maps case-insensitive path spellings onto the entries that exist on disk. Resolve splits the
 * spelling with Components, then walks the components, asking MatchEntry for each one in the
 * folder reached so far. Once a component is missing, it stops reading folders and keeps the rest
 * as given. ResolvePath and FindExisting return parts of that result. FindFiles resolves only the
 * folder part of a mask, lists that folder with Entries and filters the names with MatchesMask.
 * Case is folded for ASCII letters only.
 */
#include "platform/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {
namespace {

char AsciiUpper(char c) {
  // Only a to z change, so non-ASCII bytes, including those of UTF-8 names, must match exactly.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

// The spelling's components, split at '\' and '/', empty ones and "." dropped.
std::vector<std::string> Components(std::string_view spec) {
  // For example "a\\.\\b//c" gives a, b, c. A ".." is kept as a component.
  std::vector<std::string> parts;
  std::string current;
  for (char c : spec) {
    if (c == '\\' || c == '/') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() && current != ".") parts.push_back(current);
  return parts;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder string stands for the root. A folder that cannot be opened gives an empty
  // list, which to callers looks like a folder with no match.
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  // Sorting by bytes makes "the first match" the same on every run, whatever order readdir
  // returns.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `folder` spelled `name` in any case: the exact spelling when it
// exists, else the first by byte order; nullopt when there is none.
std::optional<std::string> MatchEntry(const std::string& folder, const std::string& name) {
  struct stat st {};
  // lstat tests the exact spelling without following links, so even a dangling link counts as
  // present. ".." is taken as is, with no lookup.
  if (name == ".." || lstat(JoinPath(folder, name).c_str(), &st) == 0) return name;
  for (const auto& entry : Entries(folder))
    if (SameAscii(entry, name)) return entry;
  return std::nullopt;
}

struct TResolved {
  std::string Path;
  bool Exists;
};

TResolved Resolve(const std::string& base, std::string_view spec) {
  // A leading separator of either kind makes the spelling absolute, and base is then ignored.
  const bool absolute = !spec.empty() && (spec.front() == '/' || spec.front() == '\\');
  std::string path = absolute ? "/" : base;
  bool exists = true;
  for (const auto& part : Components(spec)) {
    std::optional<std::string> found;
    // An empty path is looked up as "." but stays empty in the result, so the joined path remains
    // relative. After the first miss, no folder is read again. For example, base "/d" and spec
    // "System\\prg.x", where only "SYSTEM" exists, give "/d/SYSTEM/prg.x" with Exists false.
    if (exists) found = MatchEntry(path.empty() ? "." : path, part);
    exists = found.has_value();
    path = JoinPath(path, found ? *found : part);
  }
  return {path, exists};
}

}  // namespace

bool MatchesMask(std::string_view mask, std::string_view name) {
  // Greedy match with one back-tracking point per '*': linear enough for file names.
  size_t m = 0, n = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string ResolvePath(const std::string& base, std::string_view specPath) {
  return Resolve(base, specPath).Path;
}

std::optional<std::string> FindExisting(const std::string& base, std::string_view specPath) {
  TResolved r = Resolve(base, specPath);
  if (!r.Exists) return std::nullopt;
  return r.Path;
}

std::vector<std::string> FindFiles(const std::string& base, std::string_view specMask) {
  std::vector<std::string> found;
  // The mask is split at its last separator of either kind. Without a separator, the folder
  // searched is base itself.
  const size_t cut = specMask.find_last_of("\\/");
  const std::string_view folderSpec =
      cut == std::string_view::npos ? std::string_view() : specMask.substr(0, cut + 1);
  const std::string_view mask = cut == std::string_view::npos ? specMask : specMask.substr(cut + 1);
  const std::string folder = folderSpec.empty() ? base : ResolvePath(base, folderSpec);
  for (const auto& entry : Entries(folder)) {
    const std::string path = JoinPath(folder, entry);
    // stat follows links, so a link to a regular file is listed, and results come out in Entries'
    // sorted order.
    if (MatchesMask(mask, entry) && IsRegularFile(path)) found.push_back(path);
  }
  return found;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  // Only one leading '/' of b is dropped: ("/a/", "/b") gives "/a/b", while "//b" would keep one
  // of its slashes.
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string joined(a);
  if (joined.back() != '/') joined += '/';
  joined.append(b.front() == '/' ? b.substr(1) : b);
  return joined;
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  const size_t slash = path.find_last_of('/');
  // Only a dot after the last '/' counts. "dir.v/file" gives "dir.v/file.LOK" and "a.b.c" gives
  // "a.b.LOK"; a name such as ".rc" is replaced whole.
  const size_t dot = path.find_last_of('.');
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string result(hasExtension ? path.substr(0, dot) : path);
  result.append(extension);
  return result;
}

std::string DirectoryOf(std::string_view path) {
  // "a/b" gives "a", "/x" gives "/", and "x" gives "."; "a/" gives "a".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace platform
