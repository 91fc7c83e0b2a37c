#pragma once
// The backup verbs of vantora-cli. The tool acts with every right and never
// takes ownership of restored records. Under user accounts the database must
// be free of other stations ("Main" 7 for backup, 8 for restore, exit 1).
//   backup [--entries CODE,...] [--volume-size BYTES] DIR [RECID...]
//       writes a backup set into the empty folder DIR. CODEs as the header
//       names them (PROG0001, TAGS, STD, USERS, GROUPS; one not offered: exit
//       2); RECIDs narrow the program entries to those records. --volume-size
//       (at least 4096) caps each piece; all disks then go into DIR. Prints
//       {date, data_size, disks, files, entries:[{code, program, count, name}]}.
//       A failure or Ctrl-C leaves DIR as it was.
//   restore [--list] [--entries CODE,...] (SOURCE|--sync)
//       SOURCE holds every disk's files of a set (or a Database.dat); --sync
//       is the installation's sync folder. The whole set is checked before
//       anything changes. Prints {source, format, date, data_size,
//       entries:[{code, program, count, name, restorable, selected}]} and,
//       after a restore, inserted, replaced, unchanged, failed, options_files.
//       A record that cannot be stored is "RECID: error" on stderr (exit 1).
// Exit codes: 0 done, 1 refused or failed (nothing changed, or the failed
// records named), 2 bad arguments.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> BackupCommands();

}  // namespace cli
