#pragma once
// Report text files: the reader of a report text (plain, or a single stream
// locked with the report-text key), its section index, the lookup of one
// section's option block, the resolution of the file pair for a report
// language, and TTextFile, the buffered writer of the exporter.
//
// The text is read as lines ended by LF. CR bytes are dropped wherever they
// stand. A line holds at most kMaxLineLength bytes: a longer one is returned
// as consecutive pieces of that length (a piece that ends exactly at the LF
// does not leave an empty line behind). Offsets are byte offsets into the
// expanded text.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/StrZ.h"

namespace report {

inline constexpr size_t kMaxLineLength = 1024;
// The most KEY=VALUE lines a section option block may hold.
inline constexpr size_t kMaxSectionOptions = 150;

// Reading ran past the end of the text; what() is "EOF".
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(const std::string& message) : std::runtime_error(message) {}
};

// A section whose option block cannot be held; what() names the section.
class ESectionError : public std::runtime_error {
 public:
  explicit ESectionError(const std::string& message) : std::runtime_error(message) {}
};

// `line` with every alternatives run (0x18 A/B/... 0x18) replaced by its
// alternative number `index` (0 first); a run with fewer alternatives gives
// "". An open mark without a close mark is dropped and the rest of the line
// kept as it stands.
std::string SelectAlternative(std::string_view line, int index);

// `text` without the spaces around it (tabs are kept).
std::string TrimSpaces(std::string_view text);

// The value of a line as ReadInteger gives it: leading blanks skipped, an
// optional sign, "$" for hexadecimal, then the leading digits (none: 0).
// Values beyond 32 bits wrap.
int32_t ParseInteger(std::string_view line);

class TTextFileBase {
 public:
  virtual ~TTextFileBase() = default;
  // Loads the whole text and puts the position at 0. Throws platform::EOSError
  // when the file is missing or unreadable, Compress::ECompressError for a
  // damaged container.
  virtual void Open(const std::string& fileName) = 0;
  virtual void Close() = 0;
  virtual void Rewind() = 0;
  // An offset past the end puts the position at the end.
  virtual void Seek(uint32_t offset) = 0;
  virtual uint32_t Position() const = 0;
  // Reads lines until `count` lines starting with `marker` have been read (at
  // least one line is read). Throws EInOutError("EOF") when the text ends on
  // the way, and also when the last such line was the last line of the text.
  virtual void SkipToMarker(char marker, int32_t count) = 0;
  // The next line; "" at the end of the text.
  virtual std::string ReadLine() = 0;
  // The next line into `dest`, which is widened to kMaxLineLength first.
  virtual void ReadLineZ(TStringZ& dest) = 0;
  virtual int32_t ReadInteger() = 0;
};

// Reads a report text held in memory. With alternatives enabled every line is
// read with the first or the second alternative of each run.
class TCompressedTextFile : public TTextFileBase {
 public:
  void Open(const std::string& fileName) override;
  // Takes `text` as the expanded text of a file (for a text already expanded,
  // e.g. one kept in a cache).
  void OpenText(std::string text);
  // The same for a text shared with others (a cache's): read in place, not
  // copied. A null pointer opens an empty text.
  void OpenShared(std::shared_ptr<const std::string> text);
  void Close() override;
  void Rewind() override;
  void Seek(uint32_t offset) override;
  uint32_t Position() const override { return position_; }
  void SkipToMarker(char marker, int32_t count) override;
  std::string ReadLine() override;
  // The next line as ReadLine gives it, without a copy: a view of the text, or
  // of a buffer of this reader when the line had to be rebuilt (CRs dropped, a
  // long line cut, alternatives chosen). Valid until the next read, Open,
  // OpenText or Close.
  std::string_view ReadLineView();
  void ReadLineZ(TStringZ& dest) override;
  int32_t ReadInteger() override;

  // True: the first alternative of each run (the default); false: the second.
  void SetFirstAlternative(bool first) { firstAlternative_ = first; }
  // Off by default: lines come back with their runs as stored.
  void EnableAlternatives(bool enable) { alternatives_ = enable; }
  // Set once the position has reached the end of the text.
  bool Eof() const { return eof_; }
  const std::string& Text() const;

 private:
  bool SkipPlainLine(char marker, int32_t& counted);

  std::shared_ptr<const std::string> owner_;
  std::string_view text_ = "";  // *owner_, or empty
  std::string line_;            // a line rebuilt byte by byte
  std::string alternative_;     // a line with its alternatives chosen
  uint32_t position_ = 0;
  bool eof_ = true;
  bool firstAlternative_ = true;
  bool alternatives_ = false;
};

// One line of a section index file: KEY="Title",offset.
struct TSectionIndexEntry {
  std::string Key;
  std::string Title;  // between the quotes (or up to the first comma without them)
  uint32_t Offset = 0;
};

// A section index file. Keys are found without regard to ANSI letter case.
class TSectionIndex {
 public:
  TSectionIndex() = default;
  // The lines of `contents` (LF-ended, CR dropped).
  explicit TSectionIndex(std::string_view contents);
  // Throws platform::EOSError when the file is missing or unreadable.
  static TSectionIndex Load(const std::string& fileName);

  // The number after the first comma of the key's value; 0 for a missing
  // key, a value without comma or no digits after it.
  uint32_t Offset(std::string_view key) const;
  // Every line holding '=', in file order.
  std::vector<TSectionIndexEntry> Entries() const;

 private:
  std::vector<std::string> lines_;
};

enum class TSectionStatus {
  Ok,       // the block's SECTIONKEY is the key asked for
  Stale,    // the block found there belongs to another section
  Missing,  // offset 0, or no marker line before the end of the text
};

struct TSectionBlock {
  TSectionStatus Status = TSectionStatus::Missing;
  // The KEY=VALUE lines as read (empty lines left out), up to the "]" line.
  std::vector<std::string> Options;
  // The block's SECTIONKEY value (blanks trimmed); "" when it has none.
  std::string FoundKey;
  // Where the body starts (after the "]" line); meaningful only for Ok.
  uint32_t BodyOffset = 0;
};

// The value of `key` among KEY=VALUE lines (key compared without regard to
// ANSI case, value as stored); "" when absent.
std::string OptionValue(const std::vector<std::string>& options, std::string_view key);

// Finds section `key`: seeks to its index offset, skips to the "+" line and
// reads the option block. The block ends at the first line starting with "]"
// or at the end of the text; empty lines in it are skipped. Only an Ok result
// may be printed; the file is then positioned at the body. Throws
// ESectionError (naming the section) for more than kMaxSectionOptions lines.
TSectionBlock LookupSection(TCompressedTextFile& text, const TSectionIndex& index,
                            std::string_view key);

// The lines from the current position up to the next section marker line
// (one starting with "+") or the end of the text: a section's body once
// LookupSection has placed the file at it.
std::vector<std::string> ReadSectionBody(TCompressedTextFile& text);

// The file pair of a report in one language, as report assembly opens it.
struct TReportFiles {
  std::string TextFile;   // <programDir>/Text/RPT<base><ext>[F]
  std::string IndexFile;  // <programDir>/System/PGN<base><ext>[F]
  int Language = 0;       // the language whose files these are
  bool FellBack = false;  // the requested language's index was missing
};

// "F" is added for Arabic (15) when `female`; British English (12) reads the
// ".US" files. When no index file of the requested language exists, both
// files are those of language 0 (which need not exist either). Names are
// matched without regard to case; a file not found keeps the spelling built
// here.
TReportFiles ResolveReportFiles(const std::string& programDir, std::string_view base,
                                int languageCode, bool female);

// A buffered output file: writes go through a 512-byte window that is written
// back when a write leaves it and on Close.
class TTextFile {
 public:
  static constexpr uint32_t kWindowSize = 512;

  TTextFile() = default;
  // Closes (errors go to platform::ReportBackgroundError).
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  void Assign(const std::string& fileName) { fileName_ = fileName; }
  // Creates or truncates the assigned file. Throws platform::EOSError.
  void Rewrite();
  void Write(std::string_view text);
  // `text` followed by CR LF.
  void WriteLine(std::string_view text);
  // Writes back the window and closes; nothing happens when not open.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void FlushWindow();
  void LoadWindow(uint32_t start);

  std::string fileName_;
  int fd_ = -1;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  char window_[kWindowSize] = {};
  uint32_t windowStart_ = 0;
  bool dirty_ = false;
};

}  // namespace report
