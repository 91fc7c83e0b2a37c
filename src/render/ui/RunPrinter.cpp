/*
 * Keeps one printer object for the whole process. RunPrinter looks up the system default printer
 * once, or else the first listed printer, and owns what it finds. SetRunPrinter overrides that
 * with a pointer the caller keeps, and ResetRunPrinter goes back to the lookup. A Qt post routine
 * drops the owned printer when the application object is destroyed, and the next call then looks
 * it up again.
 */
#include "render/ui/RunPrinter.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace render {

namespace {

// looked stops repeated lookups even when none was found; while overridden is set, chosen is
// returned as is, even when it is nullptr.
struct TRunPrinterState {
  bool looked = false;
  bool overridden = false;
  QPrinter* chosen = nullptr;
  std::unique_ptr<QPrinter> own;
};

TRunPrinterState& State() {
  static TRunPrinterState state;
  return state;
}

// The printer goes with the application object: a print engine must not
// outlive the platform layer it was made on.
void DropOwnPrinter() {
  State().own.reset();
  State().looked = false;
}

}  // namespace

QPrinter* RunPrinter() {
  TRunPrinterState& state = State();
  if (state.overridden) return state.chosen;
  if (!state.looked) {
    state.looked = true;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
      if (!all.isEmpty()) info = all.first();
    }
    if (!info.isNull()) {
      state.own = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      // The routine is registered once per process and only when an application object exists,
      // since qAddPostRoutine runs it when that object is destroyed.
      static bool routineAdded = false;
      if (!routineAdded && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(DropOwnPrinter);
        routineAdded = true;
      }
    }
  }
  return state.own.get();
}

void SetRunPrinter(QPrinter* printer) {
  State().overridden = true;
  State().chosen = printer;
}

void ResetRunPrinter() {
  TRunPrinterState& state = State();
  state.overridden = false;
  state.chosen = nullptr;
  state.looked = false;
  state.own.reset();
}

}  // namespace render
