#include "config/CfgFlat.h"

#include <fcntl.h>

#include <exception>

#include "config/CfgLines.h"
#include "config/CfgScramble.h"
#include "platform/Clock.h"
#include "platform/Crc16.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"

namespace CfgFlat {
namespace {

// A line is stored as its key part (up to and including the first '=') in
// plain text followed by its value scrambled; a line without '=' is all value.
size_t ValueStart(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? 0 : eq + 1;
}

std::string ScrambleLine(std::string_view line) {
  const size_t start = ValueStart(line);
  return std::string(line.substr(0, start)) +
         CfgScramble::Scramble(line.substr(start), CfgScramble::kChained);
}

std::string UnscrambleLine(std::string_view line) {
  const size_t start = ValueStart(line);
  return std::string(line.substr(0, start)) +
         CfgScramble::Unscramble(line.substr(start), CfgScramble::kChained);
}

// Errors while testing a lock file are swallowed: TryAcquire then decides.
bool IsHeld(const std::string& path) {
  try {
    return platform::IsLockFileHeld(path);
  } catch (...) {
    return false;
  }
}

}  // namespace

TFlatFile::TFlatFile(std::string fileName, bool autoSync, bool scrambled, TFlatRules rules,
                     THook load, THook save)
    : fileName_(std::move(fileName)),
      autoSync_(autoSync),
      scrambled_(scrambled),
      rules_(std::move(rules)),
      load_(std::move(load)),
      save_(std::move(save)) {}

TFlatFile::~TFlatFile() {
  ReleaseLock();
}

void TFlatFile::Open() {
  if (!autoSync_) load_();
}

void TFlatFile::LoadLines() {
  modified_ = false;
  lines_ = readGuard_.Read(fileName_);
  if (scrambled_)
    for (std::string& line : lines_) line = UnscrambleLine(line);
}

void TFlatFile::SaveLines() {
  readGuard_.CheckSave(fileName_);
  if (scrambled_) {
    CfgText::TLines stored;
    stored.reserve(lines_.size());
    for (const std::string& line : lines_) stored.push_back(ScrambleLine(line));
    CfgText::WriteLines(fileName_, stored);
  } else {
    CfgText::WriteLines(fileName_, lines_);
  }
  modified_ = false;
}

void TFlatFile::LoadUnlessLocked() {
  if (autoSync_ && !Locked()) load_();
}

void TFlatFile::SaveUnlessLocked() {
  if (autoSync_ && !Locked()) save_();
}

std::string TFlatFile::ReadString(std::string_view key, std::string_view def) {
  LoadUnlessLocked();
  return CfgValue::AsString(CfgLines::Lookup(lines_, key), def, rules_.Trim);
}

int TFlatFile::ReadInteger(std::string_view key, int def) {
  LoadUnlessLocked();
  return CfgValue::AsInteger(CfgLines::Lookup(lines_, key), def, rules_.Trim);
}

bool TFlatFile::ReadBool(std::string_view key, bool def) {
  LoadUnlessLocked();
  return CfgValue::AsBool(CfgLines::Lookup(lines_, key), def, rules_.Trim);
}

void TFlatFile::WriteString(std::string_view key, std::string_view value) {
  LoadUnlessLocked();
  CfgLines::Assign(lines_, key, value);
  modified_ = true;
  SaveUnlessLocked();
}

void TFlatFile::WriteInteger(std::string_view key, int value) {
  WriteString(key, CfgValue::FromInteger(value));
}

void TFlatFile::WriteBool(std::string_view key, bool value) {
  WriteString(key, CfgValue::FromBool(value));
}

void TFlatFile::Clear() {
  LoadUnlessLocked();
  lines_.clear();
  // The new content no longer depends on what could or could not be read.
  readGuard_.Forget();
  modified_ = true;
  SaveUnlessLocked();
}

void TFlatFile::GetLines(std::vector<std::string>& list) {
  LoadUnlessLocked();
  list = lines_;
}

int TFlatFile::Checksum(const std::vector<std::string>& excludedKeys) {
  LoadUnlessLocked();
  uint16_t c = platform::kCrc16Start;
  for (const std::string& line : lines_) {
    const std::string_view key = CfgLines::KeyOf(line).value_or(std::string_view());
    bool excluded = false;
    for (const std::string& k : excludedKeys) excluded = excluded || k == key;
    if (!excluded) c = platform::Crc16Bytes(c, line);
  }
  return c;
}

std::string TFlatFile::LockFilePath(const std::string& fileName) {
  return platform::ResolvePath("", platform::ChangeExtension(fileName, ".LOK"));
}

bool TFlatFile::Lock(int timeoutMs) {
  if (Locked()) return true;
  const platform::IClock& clock = platform::Clock();
  const int64_t deadline = clock.MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    // Resolved anew each time: another station may have created the file in
    // another letter case meanwhile.
    const std::string path = LockFilePath(fileName_);
    // A link or anything but a plain file planted as the lock file is refused
    // (EOSError): the lock note would otherwise be written into its target.
    platform::OpenSharedFile(path, O_RDWR | O_CREAT);
    if (!IsHeld(path)) {
      if (auto held = platform::THeldLockFile::TryAcquire(path, platform::LockMode::Exclusive)) {
        TakeLock(std::move(*held));
        return true;
      }
    }
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) return false;
    rules_.WaitForLock(left);
  }
}

void TFlatFile::TakeLock(platform::THeldLockFile held) {
  try {
    held.WriteContent(CfgText::JoinLines({fileName_ + "is locked"}));
  } catch (...) {
    held.Release(true);
    throw;
  }
  heldLock_.emplace(std::move(held));
  if (!autoSync_) return;
  try {
    load_();  // work on the current content while the lock is held
  } catch (...) {
    ReleaseLock();
    throw;
  }
}

void TFlatFile::ReleaseLock() noexcept {
  if (!heldLock_) return;
  heldLock_->Release(true);
  heldLock_.reset();
}

void TFlatFile::Unlock() {
  if (!Locked()) return;
  // The lock file goes on every path; a failed save reaches the caller after.
  std::exception_ptr saveError;
  if (autoSync_ && modified_) {
    try {
      save_();
    } catch (...) {
      saveError = std::current_exception();
    }
  }
  ReleaseLock();
  if (saveError) std::rethrow_exception(saveError);
}

void TFlatFile::Revert() {
  modified_ = false;
  Unlock();
  if (!autoSync_) load_();
}

void TFlatFile::Close() noexcept {
  if (modified_) CfgText::SaveReportingErrors(fileName_, save_);
  ReleaseLock();
}

}  // namespace CfgFlat
