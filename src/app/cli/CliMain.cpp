#include "app/cli/CliMain.h"

#include <exception>

#include "app/cli/CompressCommands.h"
#include "app/cli/DbCommands.h"
#include "app/cli/InfoCommands.h"
#include "app/cli/ProgramCommands.h"
#include "app/cli/RecordCommands.h"
#include "app/cli/SecurityCommands.h"
#include "app/cli/TagCommands.h"

namespace cli {

namespace {

using TCommandGroup = std::span<const TCommand> (*)();

// Every group of verbs, in the order the usage text lists them.
constexpr TCommandGroup kGroups[] = {&RecordCommands,   &ProgramCommands, &InfoCommands,
                                     &CompressCommands, &DbCommands,      &TagCommands,
                                     &SecurityCommands};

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

bool Matches(const TCommand& command, const std::vector<std::string>& args) {
  const std::vector<std::string_view> words = SplitWords(command.Words);
  if (args.size() < words.size()) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (args[i] != words[i]) return false;
  }
  return true;
}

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

bool IsGroupWord(std::string_view word) {
  for (TCommandGroup group : kGroups) {
    for (const TCommand& command : group()) {
      if (SplitWords(command.Words).front() == word) return true;
    }
  }
  return false;
}

bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

void PrintError(std::ostream& err, std::string_view message) {
  std::string line(message);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  err << kProgramName << ": " << line << '\n';
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
      for (const std::string& arg : rest) {
        if (IsHelp(arg)) {
          out << "Usage: " << kProgramName << ' ' << command.Words << ' ' << command.Arguments
              << "\n  " << command.Summary << '\n';
          return kExitOk;
        }
      }
      if (rest.size() < command.ArgumentCount ||
          rest.size() > command.ArgumentCount + command.OptionalCount) {
        PrintError(err, std::string(command.Words) + " takes " + std::string(command.Arguments));
        PrintUsage(err);
        return kExitUsage;
      }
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
  } else {
    // "record frobnicate" names the group's word too; "frobnicate FILE" does not.
    std::string given = args[0];
    if (args.size() > 1 && IsGroupWord(args[0])) given += " " + args[1];
    PrintError(err, "unknown command '" + given + "'");
  }
  PrintUsage(err);
  return kExitUsage;
}

}  // namespace cli
