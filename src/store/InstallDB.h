#pragma once
// How a program opens the database of its installation: one recipe for the
// desktop program and vantora-cli, so both share the maintenance semaphore and
// touch records by the same catalogue.

#include "store/VtaDB.h"

class TSettings;

namespace store {

// The options of the installation's database: the semaphore file in the
// installation folder, and the touch rule's instrument-set lookup through the
// registered program list ("PROGLIST"; a program it does not know has none).
TVtaDB::TOptions InstallationDatabaseOptions(TSettings& settings);

}  // namespace store
