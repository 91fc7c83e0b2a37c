#include "app/cli/ReportCommands.h"

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <optional>

#include "app/cli/CliSupport.h"
#include "platform/AtomicFile.h"
#include "report/RptSource.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

struct TOptions {
  bool Plain = false;
  bool Force = false;
  std::vector<std::string> Positional;
};

TOptions ParseOptions(const std::vector<std::string>& args, bool takesOutputOptions) {
  TOptions o;
  bool positionalOnly = false;
  for (const std::string& a : args) {
    if (!positionalOnly && a == "--") {
      positionalOnly = true;
    } else if (!positionalOnly && takesOutputOptions && a == "--plain") {
      o.Plain = true;
    } else if (!positionalOnly && takesOutputOptions && a == "--force") {
      o.Force = true;
    } else if (!positionalOnly && a.size() > 1 && a[0] == '-') {
      throw EUsage("unknown option '" + a + "'");
    } else {
      o.Positional.push_back(a);
    }
  }
  return o;
}

// The parsed names of all sources; any bad one refuses the whole command.
std::vector<report::TSourceName> SourceNames(const std::vector<std::string>& sources) {
  std::vector<report::TSourceName> names;
  for (const std::string& source : sources) {
    std::optional<report::TSourceName> name = report::ParseSourceName(source);
    if (!name) {
      throw EUsage(source +
                   ": not a report source name BASE.EXT.txt (EXT a language's report code such as "
                   "US or GR; ARF for the Arabic text for women)");
    }
    names.push_back(*name);
  }
  return names;
}

// Compiles one source; prints its errors and returns nothing when refused.
std::optional<report::TCompiledSource> Compile(const std::string& source,
                                               const report::TSourceName& name, std::ostream& err) {
  report::TCompiledSource compiled = report::CompileReportSource(source, name.Language);
  if (compiled.Errors.empty()) return compiled;
  for (const report::TSourceError& e : compiled.Errors) err << Printable(e.Text()) << '\n';
  return std::nullopt;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void MakeFolder(const std::string& path) {
  if (IsFolder(path)) return;
  std::error_code ec;
  std::filesystem::create_directory(path, ec);
  if (ec || !IsFolder(path)) throw std::runtime_error(path + ": cannot make the folder");
}

int RptCompile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, true);
    if (o.Positional.size() < 2) throw EUsage("rpt compile takes HOME SOURCE...");
    const std::string& home = o.Positional[0];
    const std::vector<std::string> sources(o.Positional.begin() + 1, o.Positional.end());
    const std::vector<report::TSourceName> names = SourceNames(sources);
    if (!IsFolder(home)) throw EUsage(home + " is not a folder");
    const std::string textFolder = (std::filesystem::path(home) / "Text").string();
    const std::string indexFolder = (std::filesystem::path(home) / "System").string();
    int result = kExitOk;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      try {
        std::optional<report::TCompiledSource> compiled = Compile(sources[i], names[i], err);
        if (!compiled) {
          result = kExitFailure;
          continue;
        }
        const std::string textFile =
            (std::filesystem::path(textFolder) / names[i].TextFileName()).string();
        const std::string indexFile =
            (std::filesystem::path(indexFolder) / names[i].IndexFileName()).string();
        if (!o.Force) {
          bool refused = false;
          for (const std::string& file : {textFile, indexFile}) {
            if (Exists(file)) {
              err << Printable(sources[i]) << ": " << Printable(file)
                  << " exists (--force replaces it)\n";
              refused = true;
            }
          }
          if (refused) {
            result = kExitFailure;
            continue;
          }
        }
        MakeFolder(textFolder);
        MakeFolder(indexFolder);
        platform::WriteFileAtomic(
            textFile, o.Plain ? compiled->Text : report::LockReportText(compiled->Text));
        out << Printable(textFile) << '\n';
        platform::WriteFileAtomic(indexFile, compiled->Index);
        out << Printable(indexFile) << '\n';
      } catch (const std::exception& e) {
        err << Printable(sources[i]) << ": " << e.what() << '\n';
        result = kExitFailure;
      }
    }
    return result;
  });
}

int RptLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, false);
    if (o.Positional.empty()) throw EUsage("rpt lint takes SOURCE...");
    const std::vector<report::TSourceName> names = SourceNames(o.Positional);
    int result = kExitOk;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::optional<report::TCompiledSource> compiled = Compile(o.Positional[i], names[i], err);
      if (!compiled) {
        result = kExitFailure;
        continue;
      }
      out << Printable(o.Positional[i]) << ": " << compiled->Sections.size() << " sections\n";
    }
    return result;
  });
}

constexpr TCommand kCommands[] = {
    {"rpt compile", "[--plain] [--force] HOME SOURCE...",
     "compile report sources into HOME/Text and HOME/System", 2, &RptCompile, kAnyCount},
    {"rpt lint", "SOURCE...", "check report sources, writing nothing", 1, &RptLint, kAnyCount},
};

}  // namespace

std::span<const TCommand> ReportCommands() {
  return kCommands;
}

}  // namespace cli
