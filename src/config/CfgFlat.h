#pragma once
// The flat configuration file: every behaviour the two flat classes share
// (Cfg1::TConfigFile and CfgUtil::TConfigFile), including the .LOK lock
// protocol. Each class owns one TFlatFile and sets the few rules that differ.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/CfgText.h"
#include "config/CfgValue.h"
#include "platform/FileLock.h"

namespace CfgFlat {

struct TFlatRules {
  CfgValue::TValueTrim Trim = CfgValue::TValueTrim::Keep;
  // Waits between two tests of a lock file another holder keeps; `msLeft` (> 0)
  // is the time left before the deadline. Must not throw.
  std::function<void(int64_t msLeft)> WaitForLock;
};

class TFlatFile {
 public:
  using THook = std::function<void()>;

  // `load` and `save` run the owner's Load and Save (which a derived class may
  // override); the core calls them wherever the file's rules load or save.
  TFlatFile(std::string fileName, bool autoSync, bool scrambled, TFlatRules rules, THook load,
            THook save);
  // Releases a lock still held, without saving (the owner calls Close first).
  ~TFlatFile();
  TFlatFile(const TFlatFile&) = delete;
  TFlatFile& operator=(const TFlatFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  bool AutoSync() const { return autoSync_; }
  bool Scrambled() const { return scrambled_; }
  bool Locked() const { return heldLock_.has_value(); }

  // What the owner's constructor does after storing its fields.
  void Open();

  // The bodies of Load and Save.
  void LoadLines();
  void SaveLines();

  std::string ReadString(std::string_view key, std::string_view def);
  int ReadInteger(std::string_view key, int def);
  bool ReadBool(std::string_view key, bool def);
  void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int value);
  void WriteBool(std::string_view key, bool value);
  void GetLines(std::vector<std::string>& list);
  void Clear();
  int Checksum(const std::vector<std::string>& excludedKeys);

  bool Lock(int timeoutMs);
  void Unlock();
  void Revert();

  // What the owner's destructor does: saves when Modified, then releases and
  // removes the lock file. Errors go to platform::ReportBackgroundError.
  void Close() noexcept;

  // The lock file of `fileName`: its extension replaced by ".LOK", matched
  // without regard to letter case against the folder's entries.
  static std::string LockFilePath(const std::string& fileName);

 private:
  void LoadUnlessLocked();
  void SaveUnlessLocked();
  void TakeLock(platform::THeldLockFile held);
  void ReleaseLock() noexcept;

  std::string fileName_;
  bool modified_ = false;
  bool autoSync_;
  bool scrambled_;
  std::optional<platform::THeldLockFile> heldLock_;
  CfgText::TLines lines_;  // values always plain
  TFlatRules rules_;
  THook load_;
  THook save_;
  CfgText::TReadGuard readGuard_;
};

}  // namespace CfgFlat
