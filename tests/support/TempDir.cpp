/*
 * Creates a private folder under TMPDIR (or /tmp when that is unset or empty) with mkdtemp,
 * resolves names inside it by plain concatenation, and deletes the whole tree on destruction.
 * Write and Read report failures through the test framework instead of throwing.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace testsupport {

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vta-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  // Errors are swallowed so the destructor never throws.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TTempDir::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TTempDir::Write(std::string_view name, std::string_view contents) const {
  const std::string path = File(name);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // The test goes on after a failed write, and the path is still returned.
  if (!out) ADD_FAILURE() << "cannot write " << path;
  return path;
}

std::string TTempDir::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << File(name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TTempDir::Exists(std::string_view name) const {
  return fs::exists(File(name));
}

}  // namespace testsupport
