#pragma once
// Cfg1::TConfigFile: a flat file of key=value lines that trims values on read.
// It serves the installed-program descriptors, the per-program option
// definitions and the report configuration files.

#include <string>
#include <string_view>
#include <vector>

#include "config/CfgFlat.h"

namespace Cfg1 {

class TConfigFile {
 public:
  // AutoSync: every read reloads the file and every write saves it at once,
  // except while this object holds the lock. Without it the file is loaded
  // here, once. Scrambled: values are stored scrambled on disk.
  TConfigFile(std::string fileName, bool autoSync, bool scrambled);
  // Saves when Modified, then releases the lock if held. Never throws: errors
  // go to platform::ReportBackgroundError.
  virtual ~TConfigFile();
  TConfigFile(const TConfigFile&) = delete;
  TConfigFile& operator=(const TConfigFile&) = delete;

  // A file that is missing or cannot be read loads as no lines, silently; a
  // file that could not be read is then never replaced by Save
  // (CfgText::EConfigFileError) until a later Load succeeds.
  virtual void Load();
  // Replaces the file as a whole (temporary file and rename). On failure the
  // error propagates, the file is untouched and Modified stays true.
  virtual void Save();

  const std::string& FileName() const { return file_.FileName(); }
  bool Modified() const { return file_.Modified(); }
  bool AutoSync() const { return file_.AutoSync(); }
  bool Scrambled() const { return file_.Scrambled(); }
  bool Locked() const { return file_.Locked(); }

  // Keys are found without regard to ANSI letter case and without trimming;
  // values are trimmed of blanks and control characters; an empty value reads
  // as the default.
  std::string ReadString(std::string_view key, std::string_view def);
  int ReadInteger(std::string_view key, int def);
  bool ReadBool(std::string_view key, bool def);
  // An empty value deletes the key's line.
  void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int value);
  // Replaces the contents of `list` with every line of the file.
  void GetLines(std::vector<std::string>& list);
  // 0..65535 over every line whose key (case-sensitive; "" for a line without
  // '=') is not among `excludedKeys`.
  int Checksum(const std::vector<std::string>& excludedKeys);

  // Takes the file's .LOK lock, waiting up to `timeoutMs` for a live holder (a
  // lock file nobody holds is taken over at once); false when it stays taken.
  // With AutoSync the file is then loaded, and reads and writes stay in memory
  // until Unlock. Throws platform::EOSError when the lock file cannot be made.
  bool Lock(int timeoutMs);
  // Saves when AutoSync and Modified, then removes the lock file. The lock is
  // gone even when the save fails; the save's error is then rethrown.
  void Unlock();

 private:
  CfgFlat::TFlatFile file_;
};

}  // namespace Cfg1
