#pragma once
// Small installation trees for the settings and language tests: a folder with
// System/ and message files whose every section exists, with texts chosen by
// the test. Texts are Windows-1252 bytes.

#include <map>
#include <string>
#include <vector>

#include "config/ConfigU.h"
#include "config/LocU.h"
#include "support/TempDir.h"

namespace settingstest {

// Section name -> its lines, as written to the file.
using TLocTexts = std::map<std::string, std::vector<std::string>>;

// A message file: every section of TLoc, with `texts` where given and one line
// "0=<Name> <tag>" otherwise.
inline std::string LocFile(const TLocTexts& texts, const std::string& tag) {
  std::string out;
  for (std::string_view name : kLocSectionNames) {
    const std::string n(name);
    out += "[" + n + "]\r\n";
    auto it = texts.find(n);
    if (it == texts.end()) {
      out += "0=" + n + " " + tag + "\r\n";
      continue;
    }
    for (const std::string& line : it->second) out += line + "\r\n";
  }
  return out;
}

// A source that makes `home` the installation folder.
inline TConfigSource SourceFor(const std::string& home, std::vector<std::string> args = {}) {
  TConfigSource source;
  source.ExePath = "/opt/vantora/bin/vantora";
  source.Argv = {source.ExePath};
  source.Argv.insert(source.Argv.end(), args.begin(), args.end());
  source.VantoraHome = home;
  return source;
}

// An installation with System/, LOCDATA.US and LOCDATA.GR (one line per
// section), LANGDICT.US naming both, and LANG.US and LANG.GR.
inline void WriteSmallInstallation(const testsupport::TTempDir& dir) {
  dir.Write("System/LOCDATA.US", LocFile({{"Main", {"0=Open", "1=Close", "2=Save"}}}, "US"));
  dir.Write("System/LOCDATA.GR", LocFile({{"Main",
                                           {"0=\xD6"
                                            "ffnen",
                                            "%%", "2=Speichern"}}},
                                         "GR"));
  dir.Write("System/LANGDICT.US", "US=English\r\nGR=German\r\n");
  dir.Write("System/LANGDICT.GR", "US=Englisch\r\nGR=Deutsch\r\n");
  dir.Write("System/LANG.US", "[MAINMENU]\r\nMainMenu.Caption=Vantora\r\n");
  dir.Write("System/LANG.GR", "[MAINMENU]\r\nMainMenu.Caption=Vantora (Deutsch)\r\n");
}

}  // namespace settingstest
