#pragma once
// The "tags" verbs: the tags of the installation's database and tag files.
//
// tags list [--json]: the tags in name order (the distributor tag last, marked
// as such), "*" after the current tag. With --json an array of objects with
// "recid", "name", "company", "current", "distributor".
// tags export FILE TAGID...: writes the tags with those identities (16 hex
// digits each), in the order given, as a tag file. The distributor tag is
// refused (exit 1): it travels only on a tag disk.
// tags import FILE: merges the tag records of a tag file (newer wins); other
// record kinds are refused and counted (exit 1 when any was refused). A write
// error that every further record would meet (a full disk) stops the import
// with one line; the records after it are counted as not tried.
// tags disk SOURCE OUT: writes a tag disk file ("TAGDATA.DAT") from its
// readable source (see ParseTagSource); needs no installation.
//
// The verbs that open the installation first take in a waiting "TAGDATA.DAT",
// as the program does when it starts: its tag becomes current and is saved in
// the options before the file is removed (a failed save keeps the file and
// fails the verb); a file that holds no tag disk is set aside with a message.
// Listings show control characters of stored names escaped. An input file
// that is missing, a folder, a device or not whole records, and an output
// that is a folder, exit with 2.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> TagCommands();

}  // namespace cli
