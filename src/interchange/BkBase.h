#pragma once
// TBkBase: the reader of one source format, giving the records to restore one
// by one, touched by the record rules (TouchRecord). Original() is the image
// as the set holds it, before touching: newer-wins compares its stamp, so that
// a stamp touched to "now" never beats a newer local record.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/VtaRec.h"

namespace backup {

class EBackupError : public std::runtime_error {
 public:
  enum class TKind {
    Refused,    // target not ready / not empty, source not recognised, unreadable format
    Damaged,    // the set does not verify (DbBack 26), or a foreign disk (27)
    Cancelled,  // the user (or Ctrl-C) stopped it
    Failed,     // a disk or database error
  };
  EBackupError(TKind kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
  TKind Kind;
};

// Message texts by section and number ("DbBack", 26); an empty answer (or no
// function) means the English text.
using TTextFn = std::function<std::string(const char* section, int number)>;
// `format` with its %d and %s filled in order from `args`.
std::string FormatText(const std::string& format, const std::vector<std::string>& args);
// The text from `texts`, or `english` when it gives none.
std::string TextOr(const TTextFn& texts, const char* section, int number, const char* english);

class TBkBase {
 public:
  virtual ~TBkBase() = default;
  // The next record of a selected, restorable item, or false at the end.
  virtual bool NextRecord(TRecImage& image) = 0;
  const TRecImage& Original() const { return original_; }
  // The index (in TBackupInfo::Items) of the last record's item.
  int ItemIndex() const { return item_; }

 protected:
  TRecImage original_;
  int item_ = -1;
};

}  // namespace backup
