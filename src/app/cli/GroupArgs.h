#pragma once
// What the group verbs (stats, averages, standard new --from) share: the
// group a command line selects and the file a group report is written to.
//
// SELECTION: RECID... | --all | --saved NAME | --search FILE, narrowed by
// --program N (repeatable). Record identities come in the order given (a
// duplicate once); --all, --saved and --search give name order. --saved
// finds a saved search as 'search run --saved' does; --search FILE reads a
// definition file as 'search run FILE' does (UTF-8, one item a line, "#" and
// blank lines skipped). An unknown identity is named on the error stream and
// left out: the verb goes on and exits 1 after its output.
//
// OUTPUT: [--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR]
// [--force], as 'report' takes them (PrintArgs.h). The file is DIR/BASE.pdf
// (or .ops); an existing one is replaced only with --force (else exit 1); its
// path is printed on stdout.
//
// A verb typically:
//   TGroupArgs a = ParseGroupArgs("stats", args, [&](arg, value) { ...own options... });
//   TCliDatabase cli = OpenCliDatabase();
//   TResolvedSelection group = ResolveSelection(cli, a.Selection, err);
//   RequireMembers(group);                   // empty: exit 1, nothing written
//   ... draw the report on a device from MakeGroupDevice(a.Output) ...
//   WriteGroupReport(device, a.Output, "statistics", out);
//   return group.Missing ? kExitFailure : kExitOk;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/DbCommands.h"
#include "app/cli/PrintArgs.h"
#include "records/VtaRec.h"

namespace render {
class TPdfDeviceBase;
}
namespace report {
class TReportBase;
}
namespace store {
class TRecIterator;
}

namespace cli {

struct TGroupSelection {
  bool All = false;
  std::optional<std::string> Saved;       // --saved NAME
  std::optional<std::string> SearchFile;  // --search FILE
  std::vector<std::string> RecIds;        // upper case, first occurrence only
  std::vector<std::string> Programs;      // --program values as typed
};

// Takes `arg` when it is a record identity, --all, --saved or --search
// (reading a value through `value`); false for anything else (--program too:
// it is repeatable, and ParseGroupArgs takes it). A malformed identity is an
// EUsage.
bool TakeSelectionArg(const std::string& arg, const TArgValue& value, TGroupSelection& selection);
// After the whole command line: exactly one of identities, --all, --saved,
// --search (EUsage otherwise).
void CheckSelection(const TGroupSelection& selection);

// OUTPUT is the print verbs' own options; All and RecIds stay unused.
using TGroupOutput = TPrintArgs;

// Takes `arg` when it is one of --lang, --paper, --format, --out, --force.
bool TakeOutputArg(const std::string& arg, const TArgValue& value, TGroupOutput& output);
// --out must not name a file (EUsage).
void CheckOutput(const TGroupOutput& output);

// A whole group command line: SELECTION, OUTPUT (unless `withOutput` is
// false) and the verb's own options through `own` (false: "unknown option",
// exit 2). Checked with CheckSelection and CheckOutput.
struct TGroupArgs {
  TGroupSelection Selection;
  TGroupOutput Output;
};
using TOwnArg = std::function<bool(const std::string& arg, const TArgValue& value)>;
TGroupArgs ParseGroupArgs(const std::string& verb, const std::vector<std::string>& args,
                          const TOwnArg& own, bool withOutput = true);

// A selected respondent: its slot in the database and its image.
struct TSelected {
  int32_t Position = 0;
  TRecImage Image;
};
struct TResolvedSelection {
  std::vector<TSelected> Records;  // in selection order
  bool Missing = false;            // an identity was unknown (named on `err`)
};
// The respondents the selection names, in its order. --program values not in
// the catalogue are an EUsage; a bad definition file is an EUsage with its
// problems on `err`; an unknown saved search a runtime_error (exit 1).
TResolvedSelection ResolveSelection(TCliDatabase& cli, const TGroupSelection& selection,
                                    std::ostream& err);
// An empty group: a runtime_error (exit 1), so nothing is written.
void RequireMembers(const TResolvedSelection& group);

// An iterator over the selected images (for reports that walk a
// store::TRecIterator); `group` must outlive it.
std::unique_ptr<store::TRecIterator> SelectionIterator(const TResolvedSelection& group);

// The device OUTPUT asks for: a PDF, or the drawing operations (--format ops).
std::unique_ptr<render::TPdfDeviceBase> MakeGroupDevice(const TGroupOutput& output);
// The full path BASE would be written to ("DIR/BASE.pdf"); makes DIR.
std::string GroupOutputPath(const TGroupOutput& output, const std::string& base);
// Ends the document `device` holds (the report drew on it) into
// GroupOutputPath and prints the path on `out`. An existing file without
// --force, or a failed write, is a runtime_error (exit 1); nothing is written
// then.
void WriteGroupReport(render::TPdfDeviceBase& device, const TGroupOutput& output,
                      const std::string& base, std::ostream& out);

}  // namespace cli
