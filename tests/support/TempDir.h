#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <string>
#include <string_view>

namespace testsupport {

class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of `name` inside the folder.
  std::string File(std::string_view name) const;
  // Writes `contents` to `name` (creating folders on the way) and returns its path.
  std::string Write(std::string_view name, std::string_view contents) const;
  // The bytes of `name`; fails the test when it cannot be read.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace testsupport
