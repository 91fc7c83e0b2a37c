#include "report/TextCache.h"

#include <sys/stat.h>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "report/TextU.h"

namespace report {

namespace {

// A handful of languages and programs at a time; older entries give way.
constexpr size_t kMaxTexts = 16;

// What tells one version of a file from another.
struct TFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  int64_t ModifiedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

std::optional<TFileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return TFileStamp{info.st_dev, info.st_ino, info.st_size,
                    int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

struct TEntry {
  std::string Path;
  TFileStamp Stamp;
  std::shared_ptr<const std::string> Text;
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Most recently used first.
std::list<TEntry>& Entries() {
  static std::list<TEntry> entries;
  return entries;
}

}  // namespace

std::shared_ptr<const std::string> TReportTextCache::Expanded(const std::string& path) {
  const std::optional<TFileStamp> stamp = StampOf(path);
  {
    const std::lock_guard lock(CacheMutex());
    std::list<TEntry>& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->Path != path) continue;
      if (stamp && it->Stamp == *stamp) {
        entries.splice(entries.begin(), entries, it);
        return it->Text;
      }
      entries.erase(it);
      break;
    }
  }
  // Expanded outside the lock: another report may read another file meanwhile.
  TCompressedTextFile file;
  file.Open(path);
  auto text = std::make_shared<const std::string>(file.Text());
  if (stamp) {
    const std::lock_guard lock(CacheMutex());
    std::list<TEntry>& entries = Entries();
    std::erase_if(entries, [&](const TEntry& e) { return e.Path == path; });
    entries.push_front({path, *stamp, text});
    if (entries.size() > kMaxTexts) entries.pop_back();
  }
  return text;
}

void TReportTextCache::Clear() {
  const std::lock_guard lock(CacheMutex());
  Entries().clear();
}

}  // namespace report
