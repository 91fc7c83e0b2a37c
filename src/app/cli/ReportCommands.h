#pragma once
// The report text verbs: report sources (doc/report-sources.md) compiled into
// the report text and section index files, or only checked.
//
// rpt compile [--plain] [--force] HOME SOURCE...: each SOURCE BASE.EXT[F].txt
//   gives HOME/Text/RPTBASE.EXT[F] (an lh5 stream locked with the report-text
//   key; with --plain the plain text) and HOME/System/PGNBASE.EXT[F] (always
//   plain); both folders are made when missing and every file is written
//   atomically. Each written path is printed on its own line. An existing file
//   is replaced only with --force.
// rpt lint SOURCE...: the same checks, nothing written; "SOURCE: N sections"
//   for each clean source.
//
// Every error of a source is one line "SOURCE:LINE: message" on standard error
// (an included file is named instead of SOURCE when the error is in it); a
// refused source writes nothing, the other sources are still handled.
// Exit code 0 all done, 1 a source refused (errors, an existing output without
// --force, a failed write), 2 a name not BASE.EXT[F].txt with a known EXT or a
// HOME that is no folder (then nothing is done at all).

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> ReportCommands();

}  // namespace cli
