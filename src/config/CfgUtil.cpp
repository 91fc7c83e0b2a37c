/*
 * Binds the flat and sectioned configuration files to fixed rules and forwards every public call
 * to them. TConfigFile holds a CfgFlat::TFlatFile with untrimmed values and a lock-wait hook.
 * While the lock is taken, the hook runs the process-wide idle callback and then sleeps. The file
 * is opened in the constructor and closed in the destructor. The file's load and save callbacks
 * come back through the virtual Load and Save. TMemSectionedConfigFile holds a
 * CfgSections::TSectionList that strips trailing header characters and keeps values untrimmed. Its
 * clones wrap a new list through the protected constructor.
 */
#include "config/CfgUtil.h"

#include <algorithm>

#include "platform/Clock.h"

namespace CfgUtil {
namespace {

// The sleep between two tests of a taken lock, after the idle callback.
constexpr int64_t kLockPollMs = 10;

// A function-local static is built on first use, so it needs no static initialisation order. One
// instance is shared by every TConfigFile in the process.
TIdleCallback& LockIdleCallback() {
  static TIdleCallback idle;
  return idle;
}

CfgFlat::TFlatRules FlatRules() {
  CfgFlat::TFlatRules rules;
  rules.Trim = CfgValue::TValueTrim::Keep;
  // The wait receives the milliseconds still left and sleeps the smaller of that and kLockPollMs.
  // With 3 ms left it sleeps 3 ms, not 10, so the wait does not run past the timeout.
  rules.WaitForLock = [](int64_t msLeft) {
    // An empty function tests false and is skipped, so the sleep happens with or without a
    // callback.
    if (const TIdleCallback& idle = LockIdleCallback()) idle();
    platform::Clock().SleepMs(static_cast<int>(std::min(kLockPollMs, msLeft)));
  };
  return rules;
}

// Only the two constructors that take a file name use these rules. The constructor from a
// TSectionList takes the list as it is given.
constexpr CfgSections::TSectionRules kSectionRules{CfgSections::THeaderRule::StripTrailing,
                                                   CfgValue::TValueTrim::Keep};

}  // namespace

void SetLockIdleCallback(TIdleCallback idle) {
  // Replacing the function also affects waits already in progress, because every poll reads the
  // same static.
  LockIdleCallback() = std::move(idle);
}

// --- TConfigFile

TConfigFile::TConfigFile(std::string fileName, bool autoSync, bool scrambled)
    : file_(
          std::move(fileName), autoSync, scrambled, FlatRules(), [this] { Load(); },
          [this] { Save(); }) {
  // Runs after file_ is fully built, because its callbacks capture this.
  file_.Open();
}

TConfigFile::~TConfigFile() {
  file_.Close();
}

// Load and Save are also the callbacks handed to file_, so an override changes how the flat file
// itself reloads and saves.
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
void TConfigFile::WriteBool(std::string_view key, bool value) {
  file_.WriteBool(key, value);
}
void TConfigFile::Clear() {
  file_.Clear();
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
void TConfigFile::Revert() {
  file_.Revert();
}

// --- TMemSectionedConfigFile

TMemSectionedConfigFile::TMemSectionedConfigFile(std::string fileName, int saveMode)
    : sections_(std::move(fileName), saveMode, kSectionRules) {
  // Reading the file here is what sets this constructor apart from the TCreateEmpty one, which
  // builds the same list without opening it.
  sections_.Open();
}

TMemSectionedConfigFile::TMemSectionedConfigFile(TCreateEmpty, std::string fileName, int saveMode)
    : sections_(std::move(fileName), saveMode, kSectionRules) {}

TMemSectionedConfigFile::TMemSectionedConfigFile(CfgSections::TSectionList sections)
    : sections_(std::move(sections)) {}

TMemSectionedConfigFile::~TMemSectionedConfigFile() {
  // With save mode 2, the header promises a save here when Modified.
  sections_.Close();
}

bool TMemSectionedConfigFile::ReadBool(std::string_view section, std::string_view key,
                                       bool def) const {
  return sections_.ReadBool(section, key, def);
}
int TMemSectionedConfigFile::ReadInteger(std::string_view section, std::string_view key,
                                         int def) const {
  return sections_.ReadInteger(section, key, def);
}
std::string TMemSectionedConfigFile::ReadString(std::string_view section, std::string_view key,
                                                std::string_view def) const {
  return sections_.ReadString(section, key, def);
}
void TMemSectionedConfigFile::ReadSection(std::string_view section,
                                          std::vector<std::string>& lines) const {
  sections_.ReadSection(section, lines);
}
void TMemSectionedConfigFile::WriteBool(std::string_view section, std::string_view key,
                                        bool value) {
  sections_.WriteBool(section, key, value);
}
void TMemSectionedConfigFile::WriteInteger(std::string_view section, std::string_view key,
                                           int value) {
  sections_.WriteInteger(section, key, value);
}
void TMemSectionedConfigFile::WriteString(std::string_view section, std::string_view key,
                                          std::string_view value) {
  sections_.WriteString(section, key, value);
}
void TMemSectionedConfigFile::WriteSection(std::string_view section,
                                           const std::vector<std::string>& lines) {
  sections_.WriteSection(section, lines);
}
void TMemSectionedConfigFile::EraseSection(std::string_view section) {
  sections_.EraseSection(section);
}
void TMemSectionedConfigFile::ReadSections(std::vector<std::string>& names) const {
  sections_.ReadSections(names);
}
std::unique_ptr<TSectionedConfigFile> TMemSectionedConfigFile::Clone(int saveMode) const {
  // The object is built with new because its constructor from a list is protected, which
  // std::make_unique cannot reach. The clone keeps no file name.
  return std::unique_ptr<TSectionedConfigFile>(
      new TMemSectionedConfigFile(sections_.Clone(saveMode)));
}
std::unique_ptr<TSectionedConfigFile> TMemSectionedConfigFile::CloneEmptySection(
    std::string_view section, int saveMode) const {
  return std::unique_ptr<TSectionedConfigFile>(
      new TMemSectionedConfigFile(sections_.CloneEmptySection(section, saveMode)));
}
void TMemSectionedConfigFile::Save() {
  // Protected: outside code cannot save at will, so saving depends on the save mode.
  sections_.Save();
}

}  // namespace CfgUtil
