/*
 * Dispatches a command line to the first TCommand whose words are a prefix of the arguments,
 * scanning the groups in kGroups in order. That order also fixes which verb wins when two could
 * match, and the order of the usage listing. Before Run is called, this code handles help flags
 * and argument counts itself. When no verb matches, it tells a group word given without its verb
 * apart from a word that is unknown. Usage goes to `out` when it was asked for and to `err` when
 * it accompanies an error, which then returns 2.
 */
#include "app/cli/CliMain.h"

#include <algorithm>
#include <exception>

#include "app/cli/AverageCommands.h"
#include "app/cli/BackupCommands.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CompressCommands.h"
#include "app/cli/DbCommands.h"
#include "app/cli/ImportExportCommands.h"
#include "app/cli/InfoCommands.h"
#include "app/cli/NeedsCommands.h"
#include "app/cli/PrintoutCommands.h"
#include "app/cli/ProgramCommands.h"
#include "app/cli/RecordCommands.h"
#include "app/cli/RenderCommands.h"
#include "app/cli/ReportCommands.h"
#include "app/cli/ReportPrintCommands.h"
#include "app/cli/SampleCommands.h"
#include "app/cli/SearchCommands.h"
#include "app/cli/SecurityCommands.h"
#include "app/cli/StatsCommands.h"
#include "app/cli/SummaryCommands.h"
#include "app/cli/StandardCommands.h"
#include "app/cli/TagCommands.h"
#include "app/cli/XmlCommands.h"
#include "app/cli/XmlRpcCommands.h"

namespace cli {

namespace {

using TCommandGroup = std::span<const TCommand> (*)();

// Every group of verbs, in the order the usage text lists them.
constexpr TCommandGroup kGroups[] = {
    &RecordCommands, &ProgramCommands,  &InfoCommands,     &CompressCommands, &DbCommands,
    &SearchCommands, &TagCommands,      &SecurityCommands, &ReportCommands,   &ReportPrintCommands,
    &NeedsCommands,  &StandardCommands, &RenderCommands,   &XmlCommands, &XmlRpcCommands, &StatsCommands, &AverageCommands,
    &PrintoutCommands, &SampleCommands, &SummaryCommands, &ImportExportCommands, &BackupCommands};

// Splits on single spaces, so "record show" gives {"record", "show"}. Two spaces in a row would
// give an empty word, and empty input gives no words.
std::vector<std::string_view> SplitWords(std::string_view words) {
  std::vector<std::string_view> result;
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    result.push_back(words.substr(0, space));
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return result;
}

// Matches when the verb's words are the leading arguments: {"record", "show", "X"} matches "record
// show" and leaves "X".
bool Matches(const TCommand& command, const std::vector<std::string>& args) {
  const std::vector<std::string_view> words = SplitWords(command.Words);
  if (args.size() < words.size()) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (args[i] != words[i]) return false;
  }
  return true;
}

// Pads each synopsis to 24 columns, with at least one space. A 10-character synopsis gets 14
// spaces; a 30-character one gets 1.
void PrintUsage(std::ostream& out) {
  out << "Usage: " << kProgramName << " <command> [arguments]\n\nCommands:\n";
  for (TCommandGroup group : kGroups) {
    for (const TCommand& command : group()) {
      std::string synopsis = std::string(command.Words) + " " + std::string(command.Arguments);
      out << "  " << synopsis;
      out << std::string(synopsis.size() < 24 ? 24 - synopsis.size() : 1, ' ');
      out << command.Summary << '\n';
    }
  }
  out << "\nOptions:\n  -h, --help              show this text\n"
      << "\nExit codes: 0 done, 1 the work failed, 2 bad command line or unusable input.\n";
}

bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// The second words of the verbs whose first word is `group` ("new", "seal",
// "show" for "record"), in alphabetical order; empty for a one-word verb.
std::vector<std::string_view> VerbsOf(std::string_view group) {
  // Every group is scanned; a one-word verb never adds anything, because it has no second word.
  std::vector<std::string_view> verbs;
  for (TCommandGroup list : kGroups) {
    for (const TCommand& command : list()) {
      const std::vector<std::string_view> words = SplitWords(command.Words);
      if (words.size() > 1 && words.front() == group) verbs.push_back(words[1]);
    }
  }
  std::sort(verbs.begin(), verbs.end());
  return verbs;
}

// "new, show or seal".
std::string Alternatives(const std::vector<std::string_view>& verbs) {
  // One verb is returned alone, and two become "a or b".
  std::string text;
  for (std::size_t i = 0; i < verbs.size(); ++i) {
    if (i > 0) text += i + 1 == verbs.size() ? " or " : ", ";
    text += verbs[i];
  }
  return text;
}

void PrintCommandUsage(std::ostream& out, const TCommand& command) {
  out << "Usage: " << kProgramName << ' ' << command.Words << ' ' << command.Arguments << "\n  "
      << command.Summary << '\n';
}

}  // namespace

void PrintError(std::ostream& err, std::string_view message) {
  // One line, whatever the message quotes: a line break becomes a blank, and
  // any other control character a user typed (an escape sequence in a name)
  // is shown, never passed to the terminal.
  std::string line(message);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  err << kProgramName << ": " << Printable(line) << '\n';
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Only a help flag in the first position prints the usage of every verb.
  if (!args.empty() && IsHelp(args.front())) {
    PrintUsage(out);
    return kExitOk;
  }
  for (TCommandGroup group : kGroups) {
    for (const TCommand& command : group()) {
      if (!Matches(command, args)) continue;
      const std::size_t wordCount = SplitWords(command.Words).size();
      const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(wordCount),
                                          args.end());
      // A help flag anywhere after the verb's words prints that verb's usage. This takes priority
      // even over a wrong argument count.
      for (const std::string& arg : rest) {
        if (IsHelp(arg)) {
          PrintCommandUsage(out, command);
          return kExitOk;
        }
      }
      // Accepts from ArgumentCount up to ArgumentCount + OptionalCount arguments, both ends
      // included.
      if (rest.size() < command.ArgumentCount ||
          rest.size() > command.ArgumentCount + command.OptionalCount) {
        PrintError(err, std::string(command.Words) + " takes " + std::string(command.Arguments));
        PrintUsage(err);
        return kExitUsage;
      }
      // A failure escaping Run becomes exit 1. That includes an EUsage from a verb that does not
      // use Guarded, since EUsage is a std::exception.
      try {
        return command.Run(rest, out, err);
      } catch (const std::exception& e) {
        PrintError(err, e.what());
        return kExitFailure;
      }
    }
  }
  if (args.empty()) {
    PrintError(err, "no command given");
    PrintUsage(err);
    return kExitUsage;
  }
  // No verb matched. If the first word starts no multi-word verb, it is unknown.
  const std::vector<std::string_view> verbs = VerbsOf(args[0]);
  if (verbs.empty()) {
    PrintError(err, "unknown command '" + args[0] + "'");
    PrintUsage(err);
    return kExitUsage;
  }
  // A group word ("record") without one of its verbs: name the verbs it
  // takes and show their usage, rather than calling the word unknown.
  const bool help = args.size() > 1 && IsHelp(args[1]);
  std::ostream& usage = help ? out : err;
  if (args.size() == 1) {
    PrintError(err, args[0] + " needs a command: " + Alternatives(verbs));
  } else if (!help) {
    PrintError(err, "unknown command '" + args[0] + " " + args[1] + "' (" + args[0] + " takes " +
                        Alternatives(verbs) + ")");
  }
  for (TCommandGroup group : kGroups) {
    for (const TCommand& command : group()) {
      // Lists every verb of the group, including any one-word verb spelled the same as the group
      // word.
      if (SplitWords(command.Words).front() == args[0]) PrintCommandUsage(usage, command);
    }
  }
  return help ? kExitOk : kExitUsage;
}

}  // namespace cli
