/*
 * Wraps CfgFlat::TFlatFile as Cfg1::TConfigFile, a flat key=value file whose values are trimmed;
 * each public operation forwards to the inner file. Open runs in the constructor and Close in the
 * destructor, so the object's lifetime brackets the file's use.
 */
#include "config/Cfg1.h"

#include <algorithm>

#include "platform/Clock.h"

namespace Cfg1 {
namespace {

// Waits by sleeping between two tests of a taken lock.
constexpr int64_t kLockPollMs = 500;

// Values are trimmed on read. A lock wait sleeps at most 500 ms per poll, or only the time left:
// 1200 ms left sleeps 500, 300 left sleeps 300.
CfgFlat::TFlatRules Rules() {
  CfgFlat::TFlatRules rules;
  rules.Trim = CfgValue::TValueTrim::Trim;
  rules.WaitForLock = [](int64_t msLeft) {
    platform::Clock().SleepMs(static_cast<int>(std::min(kLockPollMs, msLeft)));
  };
  return rules;
}

}  // namespace

TConfigFile::TConfigFile(std::string fileName, bool autoSync, bool scrambled)
    : file_(
          std::move(fileName), autoSync, scrambled, Rules(), [this] { Load(); },
          [this] { Save(); }) {
  file_.Open();
}

TConfigFile::~TConfigFile() {
  file_.Close();
}

void TConfigFile::Load() {
  file_.LoadLines();
}
void TConfigFile::Save() {
  file_.SaveLines();
}

std::string TConfigFile::ReadString(std::string_view key, std::string_view def) {
  return file_.ReadString(key, def);
}
int TConfigFile::ReadInteger(std::string_view key, int def) {
  return file_.ReadInteger(key, def);
}
bool TConfigFile::ReadBool(std::string_view key, bool def) {
  return file_.ReadBool(key, def);
}
void TConfigFile::WriteString(std::string_view key, std::string_view value) {
  file_.WriteString(key, value);
}
void TConfigFile::WriteInteger(std::string_view key, int value) {
  file_.WriteInteger(key, value);
}
void TConfigFile::GetLines(std::vector<std::string>& list) {
  file_.GetLines(list);
}
int TConfigFile::Checksum(const std::vector<std::string>& excludedKeys) {
  return file_.Checksum(excludedKeys);
}
bool TConfigFile::Lock(int timeoutMs) {
  return file_.Lock(timeoutMs);
}
void TConfigFile::Unlock() {
  file_.Unlock();
}

}  // namespace Cfg1
