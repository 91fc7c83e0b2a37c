// The process-wide cache of expanded report texts: one expansion per file
// version, a changed or replaced file read again, failures never cached.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "interchange/Compress.h"
#include "platform/OsError.h"
#include "report/TextCache.h"
#include "support/TempDir.h"

namespace {

using report::TReportTextCache;

void WriteLocked(const std::string& path, const std::string& text) {
  Compress::TCompress compress;
  compress.Key = Compress::kReportTextKey;
  std::string bytes;
  compress.Compress(text, bytes, Compress::TMethod::Lh5);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ReportTextCache : public ::testing::Test {
 protected:
  void SetUp() override { TReportTextCache::Clear(); }
  void TearDown() override { TReportTextCache::Clear(); }
  testsupport::TTempDir dir_;
};

TEST_F(ReportTextCache, SameFileSharesOneExpansion) {
  const std::string path = dir_.Path() + "/RPTX.US";
  WriteLocked(path, "first line\r\nsecond\r\n");
  const auto a = TReportTextCache::Expanded(path);
  const auto b = TReportTextCache::Expanded(path);
  EXPECT_EQ(*a, "first line\r\nsecond\r\n");
  EXPECT_EQ(a.get(), b.get());
}

TEST_F(ReportTextCache, ChangedOrReplacedFileIsReadAgain) {
  const std::string path = dir_.Path() + "/RPTX.US";
  WriteLocked(path, "old text\r\n");
  const auto before = TReportTextCache::Expanded(path);

  WriteLocked(path, "a longer new text\r\n");  // another size
  EXPECT_EQ(*TReportTextCache::Expanded(path), "a longer new text\r\n");

  // Same size, put in place by rename (another file) with the old time.
  const std::string staged = dir_.Path() + "/staged";
  WriteLocked(staged, "A LONGER NEW TEXT\r\n");
  const auto time = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(staged, time);
  std::filesystem::rename(staged, path);
  EXPECT_EQ(*TReportTextCache::Expanded(path), "A LONGER NEW TEXT\r\n");
  EXPECT_EQ(*before, "old text\r\n");  // a report still holding the old text keeps it
}

TEST_F(ReportTextCache, FailuresAreNotCached) {
  const std::string path = dir_.Path() + "/RPTX.US";
  EXPECT_THROW(TReportTextCache::Expanded(path), platform::EOSError);
  std::filesystem::create_directory(path);  // a folder in its place
  EXPECT_THROW(TReportTextCache::Expanded(path), platform::EOSError);
  std::filesystem::remove(path);
  WriteLocked(path, "now good\r\n");
  EXPECT_EQ(*TReportTextCache::Expanded(path), "now good\r\n");
}

}  // namespace
