#pragma once
// The database verbs of vantora-cli, on the installation's respondent
// database ("DATABASE" in the installation folder). The tool asks for no login:
// under user accounts these verbs act without one, which is why db add takes
// respondent records only (users and groups belong to the user manager, tags
// to 'tags import').
//   db add FILE...   stores the images of each file (1024 bytes each, one or
//                    more per file): every image must be a respondent record
//                    whose checksum verifies, or nothing is stored (exit 2);
//                    touched, given a new identity when they have none; prints
//                    each identity on its own line as soon as it is stored
//   db list [--program N] [--json]   respondents in name order; N a whole
//                    number of the catalogue. Names are printed with control
//                    characters escaped. An index entry without a live record
//                    is a warning on stderr and exit 1
//   db get RECID -o FILE             writes the stored image
//   db delete RECID  a tag by the tag rules: the distributor tag is refused,
//                    the current tag is cleared when it is the one deleted
//   db check         every record has exactly the keys of its kind and every
//                    key entry points at a live record with the right text
//   reindex          rebuilds every index; prints records found (all that were
//                    there) and indexed. Records it cannot take back are set
//                    aside in DATABASE.DAT.recovered-<date>-<time> and named on
//                    stderr with exit 1
// Exit codes: 0 done, 1 refused or failed (database damaged or in use, record
// missing, a record set aside), 2 bad arguments or unusable input.

#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "app/cli/CliMain.h"
#include "records/VtaRec.h"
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

// A respondent as 'db list' prints it (and 'search run' too): one line
// "RECID  PROG  Last, First  SEX  CREATED", names with control characters
// escaped.
void WriteListLine(std::ostream& out, const TRecImage& image);
// A creation stamp as 'db list' writes it ("2026-12-13T20:25:18"), "" for a
// stamp that is no date.
std::string ListStampText(const TStamp& stamp);

}  // namespace cli
