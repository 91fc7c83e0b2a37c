#pragma once
// The "search" verbs: search definitions (the search window's saved searches)
// from the command line.
//
// DEF is FILE, "-" (standard input) or --saved NAME. A file holds a definition
// in UTF-8, one item a line in its stored form (an optional "|", a tab for
// each level below the first, then the item's text form); blank lines and
// lines starting with "#" are skipped; a ":V" length counts characters. The
// file is read strictly: every problem is named with its line, exit 2. Each
// line is taken into the options' code page before it is read; a character
// that code page cannot hold is a problem of its line. NAME is found as the
// window finds it: a saved name in any case, the scratch name "*", or the
// name of the current definition.
//
//   search run [--program N]... [--json] DEF
//       evaluates the root (even when disabled) on every respondent in name
//       order, narrowed to the programs given (each in the catalogue); prints
//       each match as 'db list' does, or with --json an array of objects
//       {recid, prog_no, last_name, first_name, company, position, sex,
//       company_no, dept_no, search_codes, created} with the values of
//       'record show' ("created" as 'db list' writes it). "N of M records
//       match" on stderr, M the records read. An unreadable record is named
//       on stderr and the rest listed, exit 1.
//   search show DEF [--lang CODE] [--json]
//       the window's display lines in the language's texts (default the
//       screen language), two blanks per level below the root; or a JSON
//       array in outline order of {level, group, operator, field, value,
//       disabled}: a group's field and value are null; a range's value is
//       {low, high} or (wheel positions) {natural, adapted}.
//   search list [--json]
//       the saved names, "*" after the current one; JSON {saved, current}.
//   search save NAME FILE [--force]
//       saves a definition (FILE or "-", read as for run) under NAME
//       (upper-cased; Save As's name rules, else exit 2). An existing name is
//       replaced only with --force (else exit 1). The current definition
//       stays current.
//   search delete NAME
//       deletes a saved definition (unknown: exit 1; the scratch name: exit
//       2); deleting the current one makes the scratch definition current.
//
// Writes replace the options file whole. Exit codes: 0 done, 1 refused,
// 2 bad arguments or an unusable file.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "app/cli/CliMain.h"
#include "store/QueryCond.h"
#include "store/QueryTree.h"

class TSettings;

namespace cli {

std::span<const TCommand> SearchCommands();

// What the verbs that take a search share with the group verbs' --saved and
// --search.

// A definition named on the command line: a file, standard input ("-") or a
// saved name.
struct TDefinitionArg {
  enum class TKind { File, Stdin, Saved } Kind = TKind::File;
  std::string Value;
};
// The definition: a file is read and checked line by line (each problem on
// `err`, then EUsage: exit 2); a saved one is found as the window finds it
// (any case, "*", the current name) on a copy of the options, so nothing is
// written; an unknown name is a std::runtime_error (exit 1).
store::TQueryTree LoadDefinition(const TDefinitionArg& def, TSettings& settings, std::ostream& err);
// Evaluation's view of the installed catalogue and the screen language.
store::TQueryContext QueryContextOf(TSettings& settings);
// --program N as 'db list' takes it: digits only, 1..32767, in the catalogue;
// a refusal (EUsage) starts with `verb`.
int32_t CatalogueProgramOf(const std::string& verb, const std::string& text, TSettings& settings);

}  // namespace cli
