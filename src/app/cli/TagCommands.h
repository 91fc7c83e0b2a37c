#pragma once
// The "tags" verbs: the tags of the installation's database and tag files.
//
// tags list [--json]: the tags in name order (the distributor tag last, marked
// as such), "*" after the current tag. With --json an array of objects with
// "recid", "name", "company", "current", "distributor".
// tags export FILE TAGID...: writes the tags with those identities (16 hex
// digits each), in the order given, as a tag file.
// tags import FILE: merges the tag records of a tag file (newer wins); other
// record kinds are refused and counted (exit 1 when any was refused).
// tags disk SOURCE OUT: writes a tag disk file ("TAGDATA.DAT") from its
// readable source (see ParseTagSource); needs no installation.
//
// The verbs that open the installation first take in a waiting "TAGDATA.DAT",
// as the program does when it starts.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> TagCommands();

}  // namespace cli
