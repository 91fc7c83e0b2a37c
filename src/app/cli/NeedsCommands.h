#pragma once
// The needs-assessment verb: one document of sales-situation results for a
// selection of respondents against a standard.
//
// needs-assessment --program N [--tables 1,2,3] [--title TEXT]
//                  [--standard dad|RECID] [--lang CODE] [--paper letter|a4]
//                  [--format pdf|ops] [--out DIR] [--force] (RECID...|--all)
//   Writes DIR/needs-assessment.pdf (".ops" for the dump; DIR default ".",
//   made when missing) and prints its path on stdout. Tables default to all
//   three, the title to none, the standard to "dad" (the key's norms).
//   Selected records outside the program's family are left out, each named
//   on stderr as "vantora-cli: RECID: reason"; that is not a failure.
//
// Exit codes: 0 written. 1, nothing left at the target: no row left, a RECID
// naming no record, the standard missing or not a sales-situation standard
// (kind 4, type 4), the file already there without --force (it is left
// untouched), or the device failing. 2: a bad command line (program not
// installed or not of instrument set 4, a table not 1-3, a malformed RECID,
// neither or both of RECIDs and --all, --out naming a file).

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> NeedsCommands();

}  // namespace cli
