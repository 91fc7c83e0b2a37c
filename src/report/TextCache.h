// Expanded report texts shared by every report the process makes.
//
// A report text file is stored compressed; expanding it costs more than
// composing a short report. The cache expands each file once and hands out
// the same read-only copy until the file changes on disk (another size,
// modification time or file), so a changed installation is read again.

#pragma once

#include <memory>
#include <string>

namespace report {

class TReportTextCache {
 public:
  // The expanded text of the report text file at `path`; throws what
  // TCompressedTextFile::Open throws for a missing, unreadable or damaged
  // file (nothing is cached then).
  static std::shared_ptr<const std::string> Expanded(const std::string& path);
  // Forgets every text (for tests and for freeing memory).
  static void Clear();
};

}  // namespace report
