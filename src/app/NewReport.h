#pragma once
// What the new-report wizard gets from this run: the database it saves into,
// the tags it may offer, the user's permissions and what happens after each
// new record (under user accounts one count of the program is spent).

#include <functional>

#include "records/ui/Wizard.h"

class TSettings;
class TVtaTagDatabase;
namespace store {
class TVtaDB;
}
namespace UserU {
class SecurityObject;
}

namespace app {

struct TNewReportRun {
  TSettings* Settings = nullptr;
  store::TVtaDB* DB = nullptr;
  UserU::SecurityObject* Security = nullptr;
  TVtaTagDatabase* Tags = nullptr;  // null: no tag list is offered
  // Whether the tags are locked (then the user cannot choose another tag).
  std::function<bool()> TagsLocked;
  // Told when storing the user's spent count failed (the record is saved).
  std::function<void(const QString& text)> Warn;
  // "Save and Print": the print dialog for the record just saved.
  std::function<void(QWidget* parent, const TRecImage& image)> Print;
};

// The wizard's context for this run.
wizui::TWizContext NewReportContext(const TNewReportRun& run);

}  // namespace app
