#pragma once
// The program's paths and command line: TConfig knows the installation folder
// (ProgramDir) and turns the program's own file spellings ("System\\LOCDATA",
// "OPTIONS.INI") into real paths under it; TArguments holds the command line.
//
// The installation folder is the one named by the environment variable
// VANTORA_HOME; without it, the folder of the program file when that holds a
// System folder. Anything else is a start-up error that names VANTORA_HOME.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

// A failure of one start-up step; the message starts with the step's text
// ("Error initializing ConfigU: ...").
class EStartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line, the program path first. An argument that begins with "-",
// or with "/" and holds no further "/" (a switch, not a path), is stored
// without that first character.
class TArguments {
 public:
  explicit TArguments(const std::vector<std::string>& argv);

  std::size_t Count() const { return items_.size(); }
  const std::string& operator[](std::size_t i) const { return items_.at(i); }
  const std::vector<std::string>& Items() const { return items_; }

  // True when an argument after the program path equals `name` without regard
  // to case ("-locktags" has the switch LOCKTAGS; "/LOCKTAGS=1" does not).
  bool HasSwitch(std::string_view name) const;
  // The text after '=' of the first argument whose part before '=' equals
  // `name` without regard to case; "" when there is none.
  std::string SwitchValue(std::string_view name) const;

 private:
  std::vector<std::string> items_;
};

// What start-up is given by the process: the program file, the command line
// and the VANTORA_HOME variable. Tests build one by hand.
struct TConfigSource {
  std::string ExePath;                     // the running program file
  std::vector<std::string> Argv;           // argv[0] first
  std::optional<std::string> VantoraHome;  // the environment variable, when set
  std::optional<std::string> HttpProxy;    // http_proxy, when set
  // Reads /proc/self/exe and the environment.
  static TConfigSource FromProcess(int argc, const char* const* argv);
};

class TBaseConfig {
 public:
  virtual ~TBaseConfig() = default;
  // The installation folder, absolute, with a trailing '/'.
  const std::string& ProgramDir() const { return programDir_; }
  // There is no Windows folder on this system; kept empty for callers that ask.
  const std::string& WindowsDir() const { return windowsDir_; }

 protected:
  std::string programDir_;
  std::string windowsDir_;
};

class TConfig : public TBaseConfig {
 public:
  // Throws std::runtime_error when there is no installation folder (the
  // message names VANTORA_HOME).
  explicit TConfig(const TConfigSource& source);

  // The program's own spellings, relative to ProgramDir, as every station
  // writes them ("System\\", "System\\LOCDATA"); "" for an unknown number.
  virtual std::string DirPath(int n) const;
  virtual std::string FilePath(int n) const;
  // The real path of a spelling under ProgramDir: each component found without
  // regard to case; what does not exist yet keeps the spelling given.
  std::string Resolve(std::string_view specPath) const;

  // The name the program counts as: the program file's name without "-cli",
  // so "vantora" and "vantora-cli" are the same program.
  const std::string& ProgramName() const { return programName_; }
  // The edition file: the program's name with ".INI", in ProgramDir ("VANTORA.INI").
  std::string IniFileName() const;
  // The online-service edition: true unless `notResearch` (the constant
  // DEF_NOTRESEARCH) is true, and then only when the program's name holds "WDX".
  bool IsWdxEdition(bool notResearch) const;

  // From http_proxy: host and port (80 when none is given); "" and 0 without one.
  const std::string& ProxyHost() const { return proxyHost_; }
  int ProxyPort() const { return proxyPort_; }

  const platform::TCodePage& CodePage() const { return platform::TCodePage::Ansi(); }
  const TArguments& Arguments() const { return arguments_; }

 private:
  std::string programName_;
  TArguments arguments_;
  std::string proxyHost_;
  int proxyPort_ = 0;
};
