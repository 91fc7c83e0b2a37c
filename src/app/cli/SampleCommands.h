#pragma once
// The sample verb: the report of a made-up respondent of any report program,
// as the sample reports dialog shows it.
//
// sample --program N [--sex M|F] [--type T] [--image FILE] OUTPUT
//   OUTPUT: [--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR]
//   [--force], as 'report' takes them. The sample respondent (fixed scores of
//   program N, the sample name of the sex in the print language --lang, made
//   now, never stored) is printed, named and refused as 'report --type T'
//   (default 1) prints, names and refuses a record; the path on stdout.
//   --image FILE writes only the sealed 1024-byte image (no report), its path
//   on stdout; an existing FILE is replaced only with --force. The sample
//   settings of the dialog (LASTSAMP_NO, LASTSAMP_MALE) are neither read nor
//   written.
//
// Exit codes: 0 written; 1 refused as 'report' refuses (the reason on
// stderr, nothing written), an existing file without --force, a failed
// write; 2 a bad command line or a program not in the catalogue.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> SampleCommands();

}  // namespace cli
