#pragma once
// The compression verbs: single compressed streams and multi-file archives in
// the program's own format (the component TCompress).
//
// pack [--method 0|1|2|4] [--key K] IN OUT: one stream, lh5 (4) by default;
//   data that does not shrink is stored (method 0); an empty IN gives a bare
//   21-byte header.
// unpack [--key K] IN OUT: reads the stream by its header.
// archive create [--method M] [--key K] [--base DIR] OUT FILE...: names are
//   stored relative to DIR (default: the current folder) with '\' between
//   folders; an existing OUT is updated (entries of the same name replaced,
//   the others kept).
// archive list ARCHIVE: the entries as JSON.
// archive extract [--key K] [--force] ARCHIVE DIR: every entry below DIR,
//   creating folders; an existing file is replaced only with --force.
//
// K is a 32-bit number in decimal, 0x hexadecimal or negative decimal (its
// two's complement), or "report" for the program's key of report text files. A bad option gives exit code 2; a missing or damaged
// input, a wrong key or a failed write gives one line on standard error and
// exit code 1. Output files are written under a temporary name and renamed
// on success, so a failed command leaves nothing behind.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> CompressCommands();

}  // namespace cli
