#pragma once
// What the verbs that print reports into files share: their common options
// (--lang, --paper, --format, --out, --force, --all and record identities),
// the report language and paper they choose, the output folder and the tags.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"

class TSettings;
class TVtaTagDatabase;
class TOptionsTagSettings;

namespace cli {

struct TPrintArgs {
  std::optional<std::string> Lang;
  std::optional<uint8_t> Paper;  // 0 Letter, 1 A4
  bool Ops = false;              // --format ops: the drawing operations, not a PDF
  std::string Out = ".";
  bool Force = false;
  bool All = false;
  std::vector<std::string> RecIds;  // upper case, first occurrence only
};

// An option's value as the command line walk reads it.
using TArgValue = std::function<const std::string&()>;
// Calls `take` for each argument in turn; its `value` reads the option's
// value (an EUsage when none follows or the option was given before).
void WalkArgs(const std::vector<std::string>& args,
              const std::function<void(const std::string& arg, const TArgValue& value)>& take);

// Takes `arg` when it is one of the common options (reading its value through
// `value`) or a record identity; false for anything else. A malformed value is
// an EUsage.
bool TakePrintArg(const std::string& arg, const TArgValue& value, TPrintArgs& args);
// After the whole command line: either record identities or --all, and --out
// not naming a file (EUsage otherwise).
void CheckPrintArgs(const TPrintArgs& args);

std::string UpperAscii(std::string text);
// 16 hex digits.
bool IsRecIdText(std::string_view text);
// The identity of 16 hex digits (checked by IsRecIdText).
TRecID RecIdOfText(const std::string& text);

// --lang as a language index (default LANG/Print); an unknown code is an
// EUsage listing the codes.
int32_t PrintLanguage(const TPrintArgs& args, TSettings& settings);
// --paper, else REPORT_OPTIONS/PDFLETTER: 0 Letter, 1 A4.
uint8_t PrintPaper(const TPrintArgs& args, TSettings& settings);
// The --out folder, made when missing, with a trailing "/".
std::string MakeOutputFolder(const std::string& out);
// Anything (even a dangling link) at `path`.
bool PathExists(const std::string& path);
// The installation's tags as start-up loads them; a failure is a warning on
// `err` (the reports then print under the default tag).
void LoadPrintTags(TVtaTagDatabase& tags, TOptionsTagSettings& tagSettings, TSettings& settings,
                   std::ostream& err);

}  // namespace cli
