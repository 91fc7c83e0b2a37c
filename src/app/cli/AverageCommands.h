#pragma once
// The group average verb: the average profile of one questionnaire over a
// selected group.
//
// averages --instrument disc|values|environment|sales [--title T]
//          [--ignore-stats] [--json] OUTPUT SELECTION
//   Writes DIR/average-<instrument>.pdf (".ops" for the dump) and prints its
//   path. The title defaults to the latest one the dialog used
//   ("AVGGRAPHTITLES"), else the report text's; --ignore-stats to the stored
//   "IGNORESTATS" (never written). --json prints instead
//   {"instrument", "included", "skipped", "damaged", "averages"}: null when
//   none is included, else disc {"most", "least", "difference",
//   "position1".."position3"}, values {"totals", "rank", "level"},
//   environment {"totals", "position", "dominant"}, sales {"rows" (3 x 8),
//   "categories" (the key's letters)}.
//
// Exit codes: 0 written; 1 an empty group (nothing written), an existing
// file without --force, a device or key failure, or an unknown RECID (after
// the output); 2 a bad command line.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> AverageCommands();

}  // namespace cli
