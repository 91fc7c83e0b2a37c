#pragma once
// The second family of configuration files: a flat TConfigFile that returns
// values untrimmed (the program's own .INI file, SECDATA.DAT), the abstract
// sectioned interface TSectionedConfigFile with its in-memory implementation
// TMemSectionedConfigFile (DEFAULTS.INI, skills key tables), and the value
// scrambler.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/CfgFlat.h"
#include "config/CfgScramble.h"
#include "config/CfgSections.h"

namespace CfgUtil {

// Scramble(Text, Mode) and Unscramble(Text, Mode), in place on a std::string or
// returning a new one; Mode 0 (CfgScramble::kChained) or 1 (kSimple).
using CfgScramble::Scramble;
using CfgScramble::Unscramble;

using CfgSections::CreateEmpty;
using CfgSections::TCreateEmpty;

// While TConfigFile::Lock waits for another holder it calls this between two
// tests of the lock file, so that a window can process its pending messages;
// it then sleeps a short while, with or without one. Process-wide; an empty
// function removes it.
using TIdleCallback = std::function<void()>;
void SetLockIdleCallback(TIdleCallback idle);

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
  // values are returned untrimmed (" 1" is not a boolean); an empty value
  // reads as the default.
  std::string ReadString(std::string_view key, std::string_view def);
  int ReadInteger(std::string_view key, int def);
  bool ReadBool(std::string_view key, bool def);
  // An empty value deletes the key's line.
  void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int value);
  void WriteBool(std::string_view key, bool value);
  // Drops every line, for content written afresh; Modified = true. With
  // AutoSync the empty file is saved at once unless the lock is held.
  void Clear();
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
  // Forgets unsaved changes: Modified = false; releases the lock without
  // saving; reloads unless AutoSync.
  void Revert();

 private:
  CfgFlat::TFlatFile file_;
};

// A sectioned configuration file. Sections and keys are found without regard
// to ANSI letter case; the first of a name wins.
class TSectionedConfigFile {
 public:
  virtual ~TSectionedConfigFile() = default;
  TSectionedConfigFile(const TSectionedConfigFile&) = delete;
  TSectionedConfigFile& operator=(const TSectionedConfigFile&) = delete;

  // A missing section or key, or an empty value, gives the default.
  virtual bool ReadBool(std::string_view section, std::string_view key, bool def) const = 0;
  virtual int ReadInteger(std::string_view section, std::string_view key, int def) const = 0;
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const = 0;
  // Leaves `lines` untouched when the section does not exist.
  virtual void ReadSection(std::string_view section, std::vector<std::string>& lines) const = 0;
  // Writes create the section when absent and set Modified.
  virtual void WriteBool(std::string_view section, std::string_view key, bool value) = 0;
  virtual void WriteInteger(std::string_view section, std::string_view key, int value) = 0;
  virtual void WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  virtual void WriteSection(std::string_view section, const std::vector<std::string>& lines) = 0;
  virtual void EraseSection(std::string_view section) = 0;
  // Replaces `names` with every section name in order, duplicates included.
  virtual void ReadSections(std::vector<std::string>& names) const = 0;
  // New objects with no file name: a copy of all sections, or the one section
  // (without lines) when it exists here.
  virtual std::unique_ptr<TSectionedConfigFile> Clone(int saveMode) const = 0;
  virtual std::unique_ptr<TSectionedConfigFile> CloneEmptySection(std::string_view section,
                                                                  int saveMode) const = 0;

 protected:
  TSectionedConfigFile() = default;
};

// Held in memory and written as a whole. Values are returned untrimmed. A line
// that starts with '[' and holds a ']' after its second character loses its
// trailing blanks and control characters before the header test, so "[Main] "
// is a header.
class TMemSectionedConfigFile : public TSectionedConfigFile {
 public:
  // saveMode: 0 never saves (this class has no public Save), 1 after every
  // change, 2 at destruction when Modified. Loads fileName when it exists; a
  // file that cannot be read gives no sections and is never replaced.
  TMemSectionedConfigFile(std::string fileName, int saveMode);
  // Does not read the file.
  TMemSectionedConfigFile(TCreateEmpty, std::string fileName, int saveMode);
  // Save mode 2 saves when Modified; never throws.
  ~TMemSectionedConfigFile() override;

  const std::string& FileName() const { return sections_.FileName(); }
  int SaveMode() const { return sections_.SaveMode(); }
  bool Modified() const { return sections_.Modified(); }

  bool ReadBool(std::string_view section, std::string_view key, bool def) const override;
  int ReadInteger(std::string_view section, std::string_view key, int def) const override;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const override;
  void ReadSection(std::string_view section, std::vector<std::string>& lines) const override;
  void WriteBool(std::string_view section, std::string_view key, bool value) override;
  void WriteInteger(std::string_view section, std::string_view key, int value) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void WriteSection(std::string_view section, const std::vector<std::string>& lines) override;
  void EraseSection(std::string_view section) override;
  void ReadSections(std::vector<std::string>& names) const override;
  std::unique_ptr<TSectionedConfigFile> Clone(int saveMode) const override;
  std::unique_ptr<TSectionedConfigFile> CloneEmptySection(std::string_view section,
                                                          int saveMode) const override;

 protected:
  explicit TMemSectionedConfigFile(CfgSections::TSectionList sections);
  // Writes every section to FileName (nothing when it is empty); Modified = false.
  void Save();

 private:
  CfgSections::TSectionList sections_;
};

}  // namespace CfgUtil
