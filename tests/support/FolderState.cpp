/*
 * Records what a folder holds as a sorted map from relative path to a text giving each entry's
 * kind and, for small files, its bytes, then diffs two such maps by key. CaptureState walks the
 * tree without following links and calls Describe on each entry. DescribeChanges compares a
 * capture taken before an action with one taken after it.
 */
#include "support/FolderState.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// 1 MiB (1048576 bytes); a larger file is described by its size alone and never opened.
constexpr std::uintmax_t kReadLimit = 1 << 20;

std::string Describe(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link is reported as a link before the directory
  // test could follow it.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return "unreadable";
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, ec).string();
  if (fs::is_directory(status)) return "folder";
  if (!fs::is_regular_file(status)) return "special";
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return "unreadable";
  if (size > kReadLimit) return "file of " + std::to_string(size) + " bytes";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "unreadable file";
  return "file: " + std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TFolderState CaptureState(const std::string& path) {
  TFolderState state;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // A missing path yields an empty map, which DescribeChanges turns into every entry of the other
  // capture being added or removed.
  if (ec || !fs::exists(status)) return state;
  state["."] = Describe(path);
  if (!fs::is_directory(status)) return state;
  // An iteration error ends the walk, keeping the entries gathered so far.
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    state[fs::relative(it->path(), path).string()] = Describe(it->path());
  }
  return state;
}

// std::map keeps keys sorted, so removed and changed lines come in key order, followed by the
// added lines; e.g. before {a: "file: x"} and after {a: "file: y", b: "folder"} give "changed
// a\nadded b\n".
std::string DescribeChanges(const TFolderState& before, const TFolderState& after) {
  std::string changes;
  for (const auto& [name, what] : before) {
    const auto it = after.find(name);
    if (it == after.end()) {
      changes += "removed " + name + "\n";
    } else if (it->second != what) {
      changes += "changed " + name + "\n";
    }
  }
  for (const auto& [name, what] : after) {
    if (!before.contains(name)) changes += "added " + name + "\n";
  }
  return changes;
}

}  // namespace testsupport
