#pragma once
// The run's one printer. Reports are measured on it and the windows print on
// it; Printer Setup changes this same object, so every window of the run
// agrees on paper, orientation and resolution.

class QPrinter;

namespace render {

// The CUPS default printer, else the first one listed; nullptr when the
// system lists none. Looked up once; the object lives until the run ends.
QPrinter* RunPrinter();

// Replaces the run's printer (nullptr: "no printer"), for tests and for a
// printer chosen elsewhere. The caller keeps ownership and keeps it alive
// while it is in use.
void SetRunPrinter(QPrinter* printer);

// Forgets a printer set with SetRunPrinter: the next RunPrinter() looks up
// the system's printer again.
void ResetRunPrinter();

}  // namespace render
