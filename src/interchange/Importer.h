#pragma once
// Import: every line of a text file in one of the export layouts becomes a new
// respondent record, made as the new-report wizard makes one (its recipe and
// checks). Every line is checked before anything is stored; a single bad line
// stores nothing. Otherwise the records go in as one batch. A file imported
// twice is stored twice: each line is a new respondent.
//
// Which fields may be read: the flag-0 fields of the catalogue. The program
// comes from the format ("Following Program") or from each line's ProgNo
// ("Use Import Data"); it must be installed and of instrument set 1, 2 or 3.
// Answers are scored; scores alone are stored as entered scores; when both
// are given they must agree. DateTime, when given, is the record's date, else
// now. A work-environment record without names is about the job, else about
// the person. Sex and SexNo must agree when both are given.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/ImpExpU.h"
#include "records/VtaRec.h"

class TProgList;
namespace store {
class TVtaDB;
}

namespace impexp {

struct TImportSettings {
  TLayout Layout = TLayout::Comma;
  TFieldList Fields;
  int Records = 1;  // 1 the program below, 2 each line's ProgNo
  int Program = 0;
  TRecID Tag;                          // the tag new records get
  std::optional<TRecID> LoggedInUser;  // the creator under user accounts
};

struct TImportProblem {
  int Line = 0;  // 1-based line of the file
  std::string Reason;
};

struct TImportBatch {
  std::vector<TRecImage> Records;  // one per data line, sealed, without identity
  std::vector<int> Lines;          // the line each record came from
  std::vector<TImportProblem> Problems;
};

// What is wrong with the settings themselves (before any line is read):
// fields outside the import mask, Use Import Data without ProgNo, a program
// that cannot be imported; "" when they are usable.
std::string CheckImportSettings(const TImportSettings& settings, const TProgList& programs);

// Reads `text` (the file's bytes in code page 1252; lines end in LF or CR LF;
// empty lines are passed over) into records, or the problem of every bad line.
// A file saved as UTF-8 (its byte-order mark, or characters of more than one
// byte and nothing that is not UTF-8) is read as UTF-8; a character with no
// Windows-1252 form makes its line bad.
TImportBatch ReadImport(std::string_view text, const TImportSettings& settings,
                        const TProgList& programs);

// A record that could not be stored: its line and the database's reason.
// The records stored before it in the same call were taken out again.
class EImportStore : public std::runtime_error {
 public:
  EImportStore(int line, const std::string& reason) : std::runtime_error(reason), Line(line) {}
  int Line;
};

// Progress of storing: done, total.
using TImportProgress = std::function<void(int32_t done, int32_t total)>;

// Stores a batch without problems, in one database batch. The identities in
// line order. Throws EImportStore.
std::vector<TRecID> StoreImport(store::TVtaDB& db, const TImportBatch& batch,
                                const TImportProgress& progress = {});

}  // namespace impexp
