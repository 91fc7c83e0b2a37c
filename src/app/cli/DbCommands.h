#pragma once
// The database verbs of vantora-cli, on the installation's respondent
// database ("DATABASE" in the installation folder):
//   db add FILE...   stores the images of each file (1024 bytes each, one or
//                    more per file): touched, given a new identity when they
//                    have none; prints each identity on its own line as soon as
//                    the record is stored
//   db list [--program N] [--json]   respondents in name order
//   db get RECID -o FILE             writes the stored image
//   db delete RECID
//   db check         every record has exactly the keys of its kind and every
//                    key entry points at a live record with the right text
//   reindex          rebuilds every index; prints records found and indexed
// Exit codes: 0 done, 1 refused (database damaged, record missing, the
// maintenance semaphore held elsewhere), 2 bad arguments.

#include <memory>
#include <span>
#include <string>

#include "app/cli/CliMain.h"
#include "store/VtaDB.h"

class TSettings;

namespace cli {

std::span<const TCommand> DbCommands();

// The installation's database opened for a command, holding the maintenance
// semaphore shared (exclusively with `exclusive`). Throws std::runtime_error
// with a message for the user when the semaphore is held elsewhere.
struct TCliDatabase {
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  TCliDatabase();
  ~TCliDatabase();
  TCliDatabase(TCliDatabase&&) noexcept;
};
TCliDatabase OpenCliDatabase(bool exclusive = false);
// When the database did not open: the message that asks for a reindex.
std::string ReindexMessage(const store::TVtaDB& db);

}  // namespace cli
