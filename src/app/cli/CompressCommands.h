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
//   creating folders, all or nothing: each entry is decoded straight into a
//   temporary file beside its target and the files are put in place only when
//   all are written, so a failure (a full disk, damaged data, a target that
//   cannot be replaced) leaves DIR as it was. An existing file is replaced
//   only with --force; without it, a file that appears while the command runs
//   is not replaced either (of two extracts into one folder, one fails and
//   changes nothing). Nothing is written through a symbolic link below DIR,
//   and a target that is a link is refused. The entries' total size must fit
//   the free space of DIR and what an archive can hold (4 GB).
//
// K is a 32-bit number in decimal, 0x hexadecimal or negative decimal (its
// two's complement), or "report" for the program's key of report text files.
// Exit code 2: a bad option, or unusable input: a missing file, a folder or
// other non-regular file, a file too large (pack: 1 GB of data; unpack: a
// stream of 1 GB; archives: 2 GB; files to store: 1 GB each), a file that is
// not a compressed file of this program, a stream where an archive is needed
// or the reverse, and for archive create an existing OUT that is not an
// archive (it is left alone). Exit code 1, with one line on standard error:
// damaged data, a wrong key, a refused or failed write. Output files are
// written under a temporary name and renamed on success, so a failed command
// leaves nothing behind.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> CompressCommands();

}  // namespace cli
