/*
 * Builds the installation's database options: the semaphore path under the program directory, and
 * an instrument-set lookup through the registered program list.
 */
#include "store/InstallDB.h"

#include "config/Startup.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"

namespace store {

TVtaDB::TOptions InstallationDatabaseOptions(TSettings& settings) {
  TVtaDB::TOptions options;
  options.SemaphorePath = platform::ResolvePath(settings.Config().ProgramDir(), kSemaphoreFileName);
  TSettings* source = &settings;
  options.Touch.InstrumentSetOf = [source](int16_t progNo) -> std::optional<int> {
    const TProgList* list = RegisteredProgramList(*source);
    const int set = list ? list->InstrumentSetOf(progNo) : 0;
    // A missing program list and a set of 0 both mean no instrument set.
    if (set == 0) return std::nullopt;
    return set;
  };
  return options;
}

}  // namespace store
