/*
 * Turns a group verb's command line into a selection and an output choice, resolves that selection
 * against the opened database into respondent images, and writes the finished report file.
 * ParseGroupArgs first pulls out the repeatable --program values. It then walks the rest through
 * the verb's own handler, the output options and the selection options, in that order, and checks
 * the result once the whole line is read. ResolveSelection loads any search definition before
 * touching the database, then yields images either for the identities given or from a name-ordered
 * query. SelectionIterator walks those images for a report drawn on a device from MakeGroupDevice,
 * and WriteGroupReport ends that device into the output file.
 */
#include "app/cli/GroupArgs.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>

#include "app/cli/CliSupport.h"
#include "app/cli/SearchCommands.h"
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

// The selected images, walked as a report walks its selection.
class TSelectionIterator : public store::TRecIterator {
 public:
  // Holds a reference to the vector, not a copy, so the resolved selection must outlive the
  // iterator; the position is zero-based inside, while GoTo takes one-based numbers.
  explicit TSelectionIterator(const std::vector<TSelected>& records) : records_(records) {}
  void First() override { index_ = 0; }
  // On an empty selection this sets the index to -1, which GetRecord then refuses.
  void Last() override { index_ = Count() - 1; }
  bool IsFirst() const override { return index_ == 0; }
  bool IsLast() const override { return index_ + 1 == Count(); }
  bool Prior() override {
    if (index_ <= 0) return false;
    --index_;
    return true;
  }
  // Stops on the last image instead of moving past it, so after a full walk the index still points
  // at a valid record.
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
  // GoTo(1) is the first image and GoTo(Count()) the last; 0 or anything past the end returns
  // false and leaves the position unchanged.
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

// Returns true when the argument was consumed. An identity such as "0123abcd0123abcd" is stored as
// "0123ABCD0123ABCD", and a repeat of it is dropped, so first-occurrence order is kept. A lone "-"
// is not treated as an option and fails the identity check.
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

// Each form counts once, however many identities there are: --all with two identities gives 2, and
// an empty line gives 0, and both are usage errors.
void CheckSelection(const TGroupSelection& s) {
  const int given =
      (s.All ? 1 : 0) + (s.Saved ? 1 : 0) + (s.SearchFile ? 1 : 0) + (s.RecIds.empty() ? 0 : 1);
  if (given != 1)
    throw EUsage("give one of: record identities, --all, --saved NAME, --search FILE");
}

// Only these five options reach TakePrintArg, so the other print options remain unknown to group
// verbs.
bool TakeOutputArg(const std::string& arg, const TArgValue& value, TGroupOutput& output) {
  if (arg == "--lang" || arg == "--paper" || arg == "--format" || arg == "--out" ||
      arg == "--force") {
    return TakePrintArg(arg, value, output);
  }
  return false;
}

// Works on a copy so the caller's output keeps All and RecIds untouched.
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
  // Example: "--program 3 --program 5 --all" gives Programs {"3","5"} and leaves {"--all"} for the
  // walk. The word after --program is always taken as its value, even if it starts with a dash.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--program") {
      if (i + 1 >= args.size()) throw EUsage(verb + ": --program needs a value");
      a.Selection.Programs.push_back(args[++i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  // The verb's handler goes first, so a verb can claim an option name before OUTPUT or SELECTION
  // sees it.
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
  // Program texts become catalogue numbers before anything else, so a bad number fails before any
  // file or database work.
  for (const std::string& text : s.Programs)
    programs.push_back(CatalogueProgramOf("the selection", text, settings));
  // A bad definition file is told before the database is looked at.
  std::optional<store::TQueryTree> tree;
  // "-" as the file name reads the definition from standard input.
  if (s.SearchFile) {
    const bool stdinput = *s.SearchFile == "-";
    tree = LoadDefinition(
        {stdinput ? TDefinitionArg::TKind::Stdin : TDefinitionArg::TKind::File, *s.SearchFile},
        settings, err);
  }
  if (s.Saved) tree = LoadDefinition({TDefinitionArg::TKind::Saved, *s.Saved}, settings, err);
  store::TVtaDB& db = *cli.DB;
  // Checked only after the definition loaded, so a definition error is reported even when the
  // database is damaged.
  if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));

  TResolvedSelection group;
  // An empty program list admits every program.
  auto wanted = [&](const TRecImage& image) {
    return programs.empty() ||
           std::find(programs.begin(), programs.end(), image.ProgNo()) != programs.end();
  };
  // The identity path keeps the order given. An unknown identity, or one that is not a respondent,
  // is reported and marks the group Missing. A record outside the wanted programs is dropped
  // silently.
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
  // With programs given, the query itself is narrowed, so `wanted` is not needed on this path.
  auto query = programs.empty() ? db.QueryByKey(store::kKeyName)
                                : db.QueryByPrograms(store::kKeyName, programs, TRecID{});
  const store::TQueryContext context = QueryContextOf(settings);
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
    // Records the search tree rejects are skipped without a message and do not set Missing.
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
  // A true Ops gives the drawing-operations device, anything else a PDF.
  if (output.Ops) return std::make_unique<render::TRecordDevice>();
  return std::make_unique<render::TPdf>();
}

std::string GroupOutputPath(const TGroupOutput& output, const std::string& base) {
  return MakeOutputFolder(output.Out) + report::SafeFileName(base + (output.Ops ? ".ops" : ".pdf"));
}

// Builds the same folder and name as GroupOutputPath. The existence check comes before EndDoc, so
// without --force an existing file is left as it was.
void WriteGroupReport(render::TPdfDeviceBase& device, const TGroupOutput& output,
                      const std::string& base, std::ostream& out) {
  const std::string folder = MakeOutputFolder(output.Out);
  const std::string name = report::SafeFileName(base + (output.Ops ? ".ops" : ".pdf"));
  const std::string path = folder + name;
  if (!output.Force && PathExists(path)) {
    throw std::runtime_error(path + " exists (--force replaces it)");
  }
  // The device learns where to write before EndDoc, which does the writing.
  device.OutputDir = folder;
  device.OutputName = name;
  try {
    device.EndDoc();
  } catch (const std::exception& e) {
    // The report's own error text is stale here: it built without error.
    throw std::runtime_error(path + " was not written: " + e.what());
  }
  // The path is printed only once EndDoc has returned without throwing.
  out << path << std::endl;
}

}  // namespace cli
