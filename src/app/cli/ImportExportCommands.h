#pragma once
// Export and import of respondent records as text files (interchange/ImpExpU):
//
//   export [--format NAME] [--layout comma|tab|fixed] [--fields LIST]
//          [--save NAME] [--force] -o FILE SELECTION
//     SELECTION as the group verbs take it (GroupArgs.h), written in name
//     order; '--all --program N' (one program) is "Following Program" for
//     every creator, anything else "Selected Records". LIST: field numbers or
//     names, each once, all offered for export ("GLOBAL"/"Super" adds the
//     extended ones). --format loads a saved format; options given win.
//     Prints "FILE: N records". An empty selection, or an existing FILE
//     without --force, is exit 1 with FILE untouched.
//   import [--format NAME] [--layout L] [--fields LIST] [--program N|--use-data]
//          [--save NAME] FILE
//     Each line a new respondent; prints the new identities. Bad lines are
//     "FILE:LINE: reason" each, nothing is stored, exit 2; a record the
//     database refuses is named by its line, nothing is kept, exit 1.
//
// After a success the run's choices are kept as the format "LAST FORMAT"
// (and under NAME with --save). Exit codes: 0 done, 1 refused or failed,
// 2 bad arguments or input.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> ImportExportCommands();

}  // namespace cli
