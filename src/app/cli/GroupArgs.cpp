#include "app/cli/GroupArgs.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>

#include "app/cli/CliSupport.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/FullReport.h"
#include "report/RptBase.h"
#include "store/QueryDefs.h"
#include "store/QueryTree.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

// A definition typed by hand is a few lines; anything larger is no definition.
constexpr std::size_t kMaxDefinitionBytes = std::size_t{1} << 20;

bool SkippedLine(std::string_view line) {
  if (!line.empty() && line.front() == '#') return true;
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A definition file as the search verbs read it: each line taken into the
// options' code page (a line that cannot be is a problem of that line).
store::TQueryTree ReadDefinitionFile(const std::string& path, std::ostream& err) {
  std::string_view text;
  const std::string bytes = ReadInputFile(path, kMaxDefinitionBytes);
  text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  std::vector<std::string> lines;
  std::vector<store::TQueryProblem> problems;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (SkippedLine(line)) {
      lines.emplace_back(line);
      continue;
    }
    const std::string converted = ansi.FromUtf8(line, '\0');
    if (converted.find('\0') != std::string::npos || ansi.ToUtf8(converted) != line) {
      problems.push_back({number, "a character that is not in the options' code page " +
                                      std::to_string(ansi.Number())});
      lines.emplace_back("?");
      continue;
    }
    lines.push_back(converted);
  }
  std::vector<store::TQueryProblem> parsed;
  store::TQueryTree tree = store::TQueryTree::Parse(lines, parsed);
  for (const store::TQueryProblem& p : parsed) {
    const bool converted = std::none_of(problems.begin(), problems.end(),
                                        [&](const auto& q) { return q.Line == p.Line; });
    if (converted) problems.push_back({p.Line, Utf8(p.Text)});
  }
  if (problems.empty()) return tree;
  std::stable_sort(problems.begin(), problems.end(),
                   [](const auto& a, const auto& b) { return a.Line < b.Line; });
  for (const store::TQueryProblem& p : problems) {
    PrintError(err, p.Line > 0 ? path + ": line " + std::to_string(p.Line) + ": " + p.Text
                               : path + ": " + p.Text);
  }
  throw EUsage(path + " is not a usable search definition");
}

// A saved search as the window finds it: a listed name in any case, the
// scratch name "*", or the current definition's name. Read from a copy of the
// options, so nothing is written.
store::TQueryTree LoadSavedSearch(const std::string& utf8Name, TSettings& settings) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  std::string name = ansi.FromUtf8(utf8Name, '\0');
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  name.erase(name.find_last_not_of(' ') + 1);
  const std::unique_ptr<TOptions> copy = settings.Options().CloneOptions(0);
  store::TQueryDefinitions defs(*copy);
  std::string section;
  if (name == store::kQueryScratchName) {
    section = store::TQueryDefinitions::ScratchSection();
  } else if (const std::string found = defs.FindName(name); !found.empty()) {
    section = store::TQueryDefinitions::SectionOf(found);
  } else {
    const std::string current = defs.CurrentSection();
    if (!name.empty() &&
        UpperAscii(store::TQueryDefinitions::NameOf(current)) == UpperAscii(name)) {
      section = current;
    }
  }
  if (section.empty() || name.find('\0') != std::string::npos) {
    throw std::runtime_error("no saved search named '" + utf8Name +
                             "' (see 'vantora-cli search list')");
  }
  return defs.Load(section);
}

int32_t ProgramOf(const std::string& text, const TProgList* list) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsage("--program needs a whole program number, not '" + text + "'");
  const int32_t number = std::stoi(text);
  if (number < 1 || number > 32767) throw EUsage("--program " + text + " is out of range");
  if (list == nullptr || list->IndexOf(number) < 0)
    throw EUsage("--program " + text + " is not in the catalogue");
  return number;
}

store::TQueryContext ContextOf(TSettings& settings) {
  store::TQueryContext context;
  const TProgList* list = RegisteredProgramList(settings);
  context.InstrumentSetOf = [list](int16_t progNo) -> std::optional<int> {
    const TProgInfo* program = list != nullptr ? list->Find(progNo) : nullptr;
    if (program == nullptr) return std::nullopt;
    return program->InstrumentSet;
  };
  context.ShortDateFormat = LanguageDateFormat(settings.Options().ScreenLanguage());
  return context;
}

// The selected images, walked as a report walks its selection.
class TSelectionIterator : public store::TRecIterator {
 public:
  explicit TSelectionIterator(const std::vector<TSelected>& records) : records_(records) {}
  void First() override { index_ = 0; }
  void Last() override { index_ = Count() - 1; }
  bool IsFirst() const override { return index_ == 0; }
  bool IsLast() const override { return index_ + 1 == Count(); }
  bool Prior() override {
    if (index_ <= 0) return false;
    --index_;
    return true;
  }
  bool Next() override {
    if (index_ + 1 >= Count()) return false;
    ++index_;
    return true;
  }
  bool GetRecord(TRecImage& image) override {
    if (index_ < 0 || index_ >= Count()) return false;
    image = records_[static_cast<std::size_t>(index_)].Image;
    return true;
  }
  bool GoTo(int32_t n) override {
    if (n < 1 || n > Count()) return false;
    index_ = n - 1;
    return true;
  }
  int32_t Count() const override { return static_cast<int32_t>(records_.size()); }

 private:
  const std::vector<TSelected>& records_;
  int32_t index_ = 0;
};

}  // namespace

bool TakeSelectionArg(const std::string& arg, const TArgValue& value, TGroupSelection& s) {
  if (arg == "--all") {
    s.All = true;
  } else if (arg == "--saved") {
    s.Saved = value();
  } else if (arg == "--search") {
    s.SearchFile = value();
  } else if (arg == "--program") {
    // Repeatable, so not through `value` (which refuses a second one).
    return false;
  } else if (arg.size() > 1 && arg[0] == '-') {
    return false;
  } else {
    if (!IsRecIdText(arg)) throw EUsage("'" + arg + "' is not a record identity (16 hex digits)");
    const std::string id = UpperAscii(arg);
    if (std::find(s.RecIds.begin(), s.RecIds.end(), id) == s.RecIds.end()) s.RecIds.push_back(id);
  }
  return true;
}

void CheckSelection(const TGroupSelection& s) {
  const int given =
      (s.All ? 1 : 0) + (s.Saved ? 1 : 0) + (s.SearchFile ? 1 : 0) + (s.RecIds.empty() ? 0 : 1);
  if (given != 1)
    throw EUsage("give one of: record identities, --all, --saved NAME, --search FILE");
}

bool TakeOutputArg(const std::string& arg, const TArgValue& value, TGroupOutput& output) {
  if (arg == "--lang" || arg == "--paper" || arg == "--format" || arg == "--out" ||
      arg == "--force") {
    return TakePrintArg(arg, value, output);
  }
  return false;
}

void CheckOutput(const TGroupOutput& output) {
  // CheckPrintArgs also wants identities or --all, which SELECTION has taken.
  TPrintArgs checked = output;
  checked.All = true;
  checked.RecIds.clear();
  CheckPrintArgs(checked);
}

TGroupArgs ParseGroupArgs(const std::string& verb, const std::vector<std::string>& args,
                          const TOwnArg& own, bool withOutput) {
  TGroupArgs a;
  // --program may come many times: taken here, before the walk's "given
  // twice" check sees it.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--program") {
      if (i + 1 >= args.size()) throw EUsage(verb + ": --program needs a value");
      a.Selection.Programs.push_back(args[++i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  WalkArgs(rest, [&](const std::string& arg, const TArgValue& value) {
    if (own && own(arg, value)) return;
    if (withOutput && TakeOutputArg(arg, value, a.Output)) return;
    if (TakeSelectionArg(arg, value, a.Selection)) return;
    throw EUsage(verb + ": unknown option '" + arg + "'");
  });
  CheckSelection(a.Selection);
  if (withOutput) CheckOutput(a.Output);
  return a;
}

TResolvedSelection ResolveSelection(TCliDatabase& cli, const TGroupSelection& s,
                                    std::ostream& err) {
  TSettings& settings = *cli.Settings;
  std::vector<int32_t> programs;
  if (!s.Programs.empty()) {
    const TProgList* list = RegisteredProgramList(settings);
    for (const std::string& text : s.Programs) programs.push_back(ProgramOf(text, list));
  }
  // A bad definition file is told before the database is looked at.
  std::optional<store::TQueryTree> tree;
  if (s.SearchFile) tree = ReadDefinitionFile(*s.SearchFile, err);
  if (s.Saved) tree = LoadSavedSearch(*s.Saved, settings);
  store::TVtaDB& db = *cli.DB;
  if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));

  TResolvedSelection group;
  auto wanted = [&](const TRecImage& image) {
    return programs.empty() ||
           std::find(programs.begin(), programs.end(), image.ProgNo()) != programs.end();
  };
  if (!s.RecIds.empty()) {
    for (const std::string& text : s.RecIds) {
      TSelected selected;
      if (!db.LoadByRecID(selected.Position, selected.Image, RecIdOfText(text)) ||
          selected.Image.Kind() != kKindRespondent) {
        PrintError(err, text + ": no such respondent");
        group.Missing = true;
        continue;
      }
      if (wanted(selected.Image)) group.Records.push_back(std::move(selected));
    }
    return group;
  }
  auto query = programs.empty() ? db.QueryByKey(store::kKeyName)
                                : db.QueryByPrograms(store::kKeyName, programs, TRecID{});
  const store::TQueryContext context = ContextOf(settings);
  for (int32_t i = 0; i < query->Count(); ++i) {
    TSelected selected;
    selected.Position = query->Ref(i);
    if (!query->GetRecord(i, selected.Image) || selected.Image.Kind() != kKindRespondent) {
      PrintError(err, "warning: an index entry points at slot " +
                          std::to_string(selected.Position) +
                          ", which holds no live respondent record; it was left out");
      group.Missing = true;
      continue;
    }
    if (tree && !tree->Evaluate(selected.Image, context)) continue;
    group.Records.push_back(std::move(selected));
  }
  return group;
}

void RequireMembers(const TResolvedSelection& group) {
  if (group.Records.empty()) throw std::runtime_error("the selection holds no respondent");
}

std::unique_ptr<store::TRecIterator> SelectionIterator(const TResolvedSelection& group) {
  return std::make_unique<TSelectionIterator>(group.Records);
}

std::unique_ptr<render::TPdfDeviceBase> MakeGroupDevice(const TGroupOutput& output) {
  if (output.Ops) return std::make_unique<render::TRecordDevice>();
  return std::make_unique<render::TPdf>();
}

std::string GroupOutputPath(const TGroupOutput& output, const std::string& base) {
  return MakeOutputFolder(output.Out) + report::SafeFileName(base + (output.Ops ? ".ops" : ".pdf"));
}

void WriteGroupReport(const report::TReportBase& report, render::TPdfDeviceBase& device,
                      const TGroupOutput& output, const std::string& base, std::ostream& out) {
  const std::string folder = MakeOutputFolder(output.Out);
  const std::string name = report::SafeFileName(base + (output.Ops ? ".ops" : ".pdf"));
  const std::string path = folder + name;
  if (!output.Force && PathExists(path)) {
    throw std::runtime_error(path + " exists (--force replaces it)");
  }
  device.OutputDir = folder;
  device.OutputName = name;
  try {
    device.EndDoc();
  } catch (const std::exception& e) {
    throw std::runtime_error(report.ErrorText() + ": " + path + " was not written: " + e.what());
  }
  out << path << std::endl;
}

}  // namespace cli
