#pragma once
// The "stats" verb: a group's statistics report.
//
//   stats [--report disc|window|wheel60|wheel48|values-wheel] [--ignore-stats]
//         [--groups total,male,female] [--json] OUTPUT SELECTION
//
// SELECTION and OUTPUT as GroupArgs.h says. disc (the default) counts sets 1,
// 5 and 9, window set 1 only (it has no --ignore-stats: exit 2), the wheels
// sets 1, 5 and 9, values-wheel set 2. --ignore-stats takes the records
// without the statistics bit too; --groups chooses the printed groups. Both
// default to the stored options (REPORT_OPTIONS "IGNORESTATS",
// "STATSMALEFEMALE", "STATSMALE", "STATSFEMALE"), which are never written.
// Writes statistics-disc, statistics, wheel60, wheel48 or values-wheel
// (.pdf, or .ops with --format ops). --json writes no file and prints every
// group's figures instead:
//   {"report", "selected", "excluded", "damaged",
//    "groups": {"total"|"male"|"female": {"count", ...}}}
// the tables adding "graphs" (3) of {"high", "high_percent", "low",
// "low_percent" (D I S C), "patterns", "patterns_percent" (16),
// "slots", "slots_percent" (8 x 8, [primary-1][secondary-1])}; the wheels
// "graph1", "graph2" (positions 1..60 or 1..48) and "none" ([graph I,
// graph II] without a position); the values wheel "first", "second", "third".
// Exit codes: 0 done, 1 refused (an unknown record named, an empty
// selection, an existing file without --force), 2 bad arguments.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> StatsCommands();

}  // namespace cli
