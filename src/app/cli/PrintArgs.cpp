/*
 * Shared parsing and set-up for the verbs that print into files. WalkArgs drives a verb's own
 * option handler, which (as in needs-assessment) hands anything it does not take itself to
 * TakePrintArg. CheckPrintArgs judges the result once the walk is done. The remaining helpers turn
 * the parsed TPrintArgs into a language index, a paper code, an output folder and loaded tags.
 * Option faults are EUsage and file-system faults std::runtime_error.
 */
#include "app/cli/PrintArgs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "app/cli/CliSupport.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"

namespace cli {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// The value closure advances i past the value it reads. An option whose value is read therefore
// consumes two arguments, and one that never calls value (a flag or a RECID) consumes one. Only
// options whose value is read are checked for repetition, so --force or a RECID may appear twice.
// The closure refers to locals and is valid only during take.
void WalkArgs(const std::vector<std::string>& args,
              const std::function<void(const std::string& arg, const TArgValue& value)>& take) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const TArgValue value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(arg + " needs a value");
      if (!seen.insert(arg).second) throw EUsage(arg + " given twice");
      return args[++i];
    };
    take(arg, value);
  }
}

bool TakePrintArg(const std::string& arg, const TArgValue& value, TPrintArgs& a) {
  if (arg == "--lang") {
    a.Lang = value();
  } else if (arg == "--paper") {
    const std::string& paper = value();
    if (paper != "letter" && paper != "a4") throw EUsage("--paper takes letter or a4");
    a.Paper = paper == "a4" ? 1 : 0;
  } else if (arg == "--format") {
    const std::string& format = value();
    if (format != "pdf" && format != "ops") throw EUsage("--format takes pdf or ops");
    a.Ops = format == "ops";
  } else if (arg == "--out") {
    a.Out = value();
    if (a.Out.empty()) throw EUsage("--out: an empty folder name was given");
  } else if (arg == "--force") {
    a.Force = true;
  } else if (arg == "--all") {
    a.All = true;
  } else if (arg.size() > 1 && arg[0] == '-') {
    return false;
  } else {
    if (!IsRecIdText(arg)) throw EUsage("'" + arg + "' is not a record identity (16 hex digits)");
    const std::string id = UpperAscii(arg);
    // Kept in first-seen order and in upper case, so a RECID typed in lower case and again in
    // upper case counts once.
    if (std::find(a.RecIds.begin(), a.RecIds.end(), id) == a.RecIds.end()) {
      a.RecIds.push_back(id);
    }
  }
  return true;
}

void CheckPrintArgs(const TPrintArgs& a) {
  // True when both --all and RECIDs are given, or neither.
  if (a.All == !a.RecIds.empty()) throw EUsage("give either record identities or --all");
  struct stat info {};
  // A missing folder passes, since MakeOutputFolder creates it later. stat follows links, so a
  // link to a folder passes too.
  if (::stat(a.Out.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    throw EUsage("--out: " + a.Out + " is a file, not a folder");
  }
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsRecIdText(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), IsHex);
}

// The first eight digits are Installation and the last eight Serial: "0000000A00000003" gives 10
// and 3. Eight hex digits always fit in 32 bits.
TRecID RecIdOfText(const std::string& text) {
  TRecID id;
  id.Installation = static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
  id.Serial = static_cast<uint32_t>(std::stoul(text.substr(8), nullptr, 16));
  return id;
}

int32_t PrintLanguage(const TPrintArgs& a, TSettings& settings) {
  // Without --lang the settings' report code is used. The error lists every code from
  // LanguageCode(0) upward and quotes --lang as it was typed.
  const std::string code = UpperAscii(a.Lang ? *a.Lang : settings.ReportCode());
  const int language = LanguageIndex(code);
  if (language < 0) {
    std::string codes;
    for (int i = 0; i < kLanguageCount; ++i) codes += (i == 0 ? "" : " ") + LanguageCode(i);
    throw EUsage("--lang: '" + (a.Lang ? *a.Lang : code) + "' is not a language code (" + codes +
                 ")");
  }
  return language;
}

uint8_t PrintPaper(const TPrintArgs& a, TSettings& settings) {
  if (a.Paper) return *a.Paper;
  // The option's default of 1 means Letter. PDFLETTER=0 gives A4 (1); any other value gives Letter
  // (0).
  return settings.WorkingOptions().ReadInteger("REPORT_OPTIONS", "PDFLETTER", 1) == 0 ? 1 : 0;
}

std::string MakeOutputFolder(const std::string& out) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) throw std::runtime_error("--out: " + out + ": " + ec.message());
  // out is never empty here, because TakePrintArg refuses an empty --out and the default is ".",
  // so back() is valid. create_directories does not fail on a folder that already exists.
  return out.back() == '/' ? out : out + "/";
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void LoadPrintTags(TVtaTagDatabase& tags, TOptionsTagSettings& tagSettings, TSettings& settings,
                   std::ostream& err) {
  // Only ETagError becomes a warning; any other exception leaves this function.
  try {
    InitTags(tags, tagSettings, settings.Config().Resolve(settings.Config().FilePath(12)),
             TagInformation());
  } catch (const ETagError& e) {
    PrintError(err, std::string("warning: the tags could not be loaded: ") + e.what());
  }
}

}  // namespace cli
