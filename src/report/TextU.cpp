/*
 * Serves report files held in memory. The reader (TCompressedTextFile) splits a report text into
 * LF-ended lines, drops CRs, cuts long lines into pieces and can pick alternatives. TSectionIndex
 * turns KEY=VALUE index lines into byte offsets into that text. LookupSection seeks to a key's
 * offset, skips to the next "+" line and reads the option block up to "]", after which
 * ReadSectionBody reads up to the next "+". ResolveReportFiles builds the text and index paths for
 * a language. TTextFile writes through a 512-byte window that pwrite writes back.
 */
#include "report/TextU.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/CfgLines.h"
#include "config/LangTable.h"
#include "interchange/Compress.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorSink.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"

namespace report {

namespace {

// Opens and closes an alternatives run; inside a run kAltSeparator divides the alternatives.
constexpr char kAltMark = '\x18';
// More than any report text or index holds; a larger file is refused before
// it is read.
constexpr std::size_t kMaxReportFileBytes = std::size_t{64} << 20;
constexpr char kAltSeparator = '/';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Unlike TrimSpaces, this also strips tabs.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds only a-z, so any other bytes, including those above 0x7F, must match exactly: "SecA" and
// "SECA" are the same key.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// "a\r\nb\n" gives {"a", "b"}: after the last LF the contents are empty, so no trailing empty line
// is added. "a\n\r" also gives {"a"}, because the unended "\r" becomes empty and is popped.
std::vector<std::string> SplitLines(std::string_view contents) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
  while (!contents.empty()) {
    const size_t lf = contents.find('\n');
    const std::string_view raw = contents.substr(0, lf);
    std::string& line = lines.emplace_back(raw);
    // CRs are dropped wherever they stand; most lines have one at the end.
    if (raw.find('\r') != std::string_view::npos) std::erase(line, '\r');
    if (lf == std::string_view::npos) {
      if (line.empty()) lines.pop_back();  // an unended last line of CRs only
      break;
    }
    contents.remove_prefix(lf + 1);
  }
  return lines;
}

// "\"Intro\", 1234" gives 1234: blanks after the first comma are skipped and digits are read up to
// the first non-digit. "\"T\",x" gives 0, which LookupSection treats as a missing section.
uint32_t OffsetOfValue(std::string_view value) {
  const size_t comma = value.find(',');
  if (comma == std::string_view::npos) return 0;
  std::string_view rest = value.substr(comma + 1);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  uint64_t offset = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') break;
    offset = offset * 10 + static_cast<uint64_t>(c - '0');
    // The check runs after every digit, so offset stays at most UINT32_MAX * 10 + 9 and the 64-bit
    // value cannot wrap.
    if (offset > UINT32_MAX) return 0;  // no offset of a text the reader can hold
  }
  return static_cast<uint32_t>(offset);
}

// "\"Intro\",12" gives "Intro". An unclosed quote gives the rest after it. An unquoted "Intro,12"
// gives the part before the comma.
std::string TitleOfValue(std::string_view value) {
  if (!value.empty() && value.front() == '"') {
    const size_t close = value.find('"', 1);
    return std::string(
        value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1));
  }
  return std::string(value.substr(0, value.find(',')));
}

}  // namespace

namespace {

// SelectAlternative into `out`, whose buffer is reused line after line.
void SelectAlternativeInto(std::string_view line, int index, std::string& out) {
  // With M as the mark, "aMX/YMb" and index 1: "a" is copied, X and its separator are skipped, end
  // falls on the close mark, "Y" is appended and then "b", giving "aYb". Index 2 finds no second
  // separator inside the run, so cur lands on close and nothing is appended.
  out.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t open = line.find(kAltMark, pos);
    if (open == std::string_view::npos) {
      out.append(line.substr(pos));
      break;
    }
    out.append(line.substr(pos, open - pos));
    size_t cur = open + 1;
    const size_t close = line.find(kAltMark, cur);
    if (close == std::string_view::npos) {
      out.append(line.substr(cur));
      break;
    }
    for (int skipped = 0; skipped < index; ++skipped) {
      const size_t sep = line.find(kAltSeparator, cur);
      // A separator past the close mark belongs to later text, so the run has too few alternatives
      // and yields "".
      if (sep == std::string_view::npos || sep > close) {
        cur = close;
        break;
      }
      cur = sep + 1;
    }
    size_t end = line.find(kAltSeparator, cur);
    if (end == std::string_view::npos || end > close) end = close;
    out.append(line.substr(cur, end - cur));
    pos = close + 1;
  }
}

}  // namespace

// Only ' ' is trimmed. A text of spaces alone gives "".
std::string TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string SelectAlternative(std::string_view line, int index) {
  std::string out;
  SelectAlternativeInto(line, index, out);
  return out;
}

// The value builds up in uint32_t, so overlong input wraps modulo 2^32 instead of overflowing.
// Negation and the cast to int32_t keep that wrap: "  -$1F" gives -31, "$FFFFFFFF" gives -1, and
// "$" with no hex digits gives 0.
int32_t ParseInteger(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) {
    negative = line[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  if (i < line.size() && line[i] == '$') {
    for (++i; i < line.size(); ++i) {
      const char c = AsciiUpper(line[i]);
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        break;
      }
      value = value * 16u + digit;
    }
  } else {
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      value = value * 10u + static_cast<uint32_t>(line[i] - '0');
    }
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// --- TCompressedTextFile ---------------------------------------------------

void TCompressedTextFile::Open(const std::string& fileName) {
  std::optional<std::string> bytes = platform::ReadWholeFile(fileName, kMaxReportFileBytes);
  // A missing file, an unreadable one or one over kMaxReportFileBytes all end here as ENOENT.
  if (!bytes) platform::ThrowOSError(ENOENT, fileName);
  Compress::TCompress compress;
  compress.Key = Compress::kReportTextKey;
  OpenText(compress.ExpandStream(*bytes));
}

void TCompressedTextFile::OpenText(std::string text) {
  // Positions and offsets are uint32_t, so a larger text could not be addressed.
  if (text.size() > UINT32_MAX) throw EInOutError("Report text too large");
  OpenShared(std::make_shared<const std::string>(std::move(text)));
}

void TCompressedTextFile::OpenShared(std::shared_ptr<const std::string> text) {
  // Checked again because callers may open a shared text directly.
  if (text != nullptr && text->size() > UINT32_MAX) throw EInOutError("Report text too large");
  owner_ = std::move(text);
  // text_ views the string that owner_ keeps alive, and Close clears both together.
  text_ = owner_ != nullptr ? std::string_view(*owner_) : std::string_view("");
  Rewind();
}

void TCompressedTextFile::Close() {
  owner_.reset();
  text_ = "";
  Rewind();
}

const std::string& TCompressedTextFile::Text() const {
  // Gives callers a valid reference even when no text is open.
  static const std::string kNoText;
  return owner_ != nullptr ? *owner_ : kNoText;
}

void TCompressedTextFile::Rewind() {
  Seek(0);
}

void TCompressedTextFile::Seek(uint32_t offset) {
  // Seeking back from the end clears eof_, because eof_ is worked out from the clamped position.
  position_ = offset > text_.size() ? static_cast<uint32_t>(text_.size()) : offset;
  eof_ = position_ == text_.size();
}

std::string TCompressedTextFile::ReadLine() {
  return std::string(ReadLineView());
}

// "ab\r\ncd" read from 0 finds the LF at 3 and the CR before it, so it returns "ab" in place and
// moves to 4. Only a line with a CR inside it, or one over kMaxLineLength, is rebuilt in line_. At
// the end of the text, length is 0, so the result is "" with eof_ set.
std::string_view TCompressedTextFile::ReadLineView() {
  std::string_view line;
  size_t pos = position_;
  const size_t size = text_.size();
  // Most lines are short and end in LF or CR LF: seen in place, not rebuilt.
  const char* start = text_.data() + pos;
  const void* lf = std::memchr(start, '\n', size - pos);
  const size_t end =
      lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : size;
  size_t length = end - pos;
  // Only a CR just before the LF is cut here. An unended last line ending in CR goes to the slow
  // path, which drops it.
  if (lf != nullptr && length > 0 && text_[end - 1] == '\r') --length;
  // Checking the length first skips the CR scan for lines that must be cut anyway.
  if (length <= kMaxLineLength && std::memchr(start, '\r', length) == nullptr) {
    line = std::string_view(start, length);
    pos = lf != nullptr ? end + 1 : end;
  } else {
    line_.clear();
    while (pos < size) {
      const char c = text_[pos];
      if (c == '\n') {
        ++pos;
        break;
      }
      if (line_.size() == kMaxLineLength) {
        // A full piece: an LF right after it (CRs aside) ends this line, so a
        // line of exactly the maximum leaves no empty line behind.
        size_t next = pos;
        while (next < size && text_[next] == '\r') ++next;
        if (next < size && text_[next] == '\n') pos = next + 1;
        break;
      }
      ++pos;
      if (c != '\r') line_.push_back(c);
    }
    line = line_;
  }
  // Fits in uint32_t, because the open methods refuse texts over UINT32_MAX.
  position_ = static_cast<uint32_t>(pos);
  eof_ = pos == size;
  if (alternatives_ && line.find(kAltMark) != std::string_view::npos) {
    // The choice is made on the finished piece, so the view points into alternative_ rather than
    // the text.
    SelectAlternativeInto(line, firstAlternative_ ? 0 : 1, alternative_);
    return alternative_;
  }
  return line;
}

void TCompressedTextFile::ReadLineZ(TStringZ& dest) {
  // A dest smaller than a full piece is replaced by one that can hold kMaxLineLength bytes.
  if (dest.Capacity() < static_cast<int32_t>(kMaxLineLength)) {
    dest = TStringZ(static_cast<int32_t>(kMaxLineLength));
  }
  dest.Assign(ReadLineView());
}

int32_t TCompressedTextFile::ReadInteger() {
  return ParseInteger(ReadLineView());
}

// Passes over the next line without reading it when its first byte is what
// ReadLine's first byte would be: not a CR (dropped), not an alternatives
// mark (replaced), and the line no longer than one piece. Counts it when it
// starts with `marker`; false (nothing read) when the line needs ReadLine.
bool TCompressedTextFile::SkipPlainLine(char marker, int32_t& counted) {
  const size_t pos = position_;
  const size_t size = text_.size();
  if (pos == size) return false;
  const char first = text_[pos];
  if (first == '\r' || (alternatives_ && first == kAltMark)) return false;
  // The window is one byte wider than a piece, so an LF right after a full 1024-byte piece is
  // found. It is then consumed, as ReadLineView does.
  const size_t window = std::min(size - pos, kMaxLineLength + 1);
  const void* lf = std::memchr(text_.data() + pos, '\n', window);
  size_t next;
  if (lf != nullptr) {
    next = static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) + 1;
  } else if (size - pos <= kMaxLineLength) {
    next = size;
  } else {
    return false;  // a line longer than one piece
  }
  // An empty line is never counted, matching ReadLineView, whose empty result has no first byte.
  if (first != '\n' && first == marker) ++counted;
  position_ = static_cast<uint32_t>(next);
  eof_ = next == size;
  return true;
}

// The do-while reads at least one line. The check after the loop throws even when the count was
// reached on the last line: a "+" line that ends the text counts as running out.
void TCompressedTextFile::SkipToMarker(char marker, int32_t count) {
  int32_t counted = 0;
  do {
    if (SkipPlainLine(marker, counted)) continue;
    const std::string_view line = ReadLineView();
    if (!line.empty() && line.front() == marker) ++counted;
  } while (counted < count && !eof_);
  if (eof_) throw EInOutError("EOF");
}

// --- Section index and lookup -------------------------------------------------

TSectionIndex::TSectionIndex(std::string_view contents) : lines_(SplitLines(contents)) {}

TSectionIndex TSectionIndex::Load(const std::string& fileName) {
  std::optional<std::string> bytes = platform::ReadWholeFile(fileName, kMaxReportFileBytes);
  if (!bytes) platform::ThrowOSError(ENOENT, fileName);
  return TSectionIndex(*bytes);
}

uint32_t TSectionIndex::Offset(std::string_view key) const {
  const std::optional<std::string_view> value = CfgLines::Lookup(lines_, key);
  return value ? OffsetOfValue(*value) : 0;
}

std::vector<TSectionIndexEntry> TSectionIndex::Entries() const {
  std::vector<TSectionIndexEntry> entries;
  for (const std::string& line : lines_) {
    const std::optional<std::string_view> key = CfgLines::KeyOf(line);
    if (!key) continue;
    const std::string_view value = std::string_view(line).substr(key->size() + 1);
    entries.push_back({std::string(*key), TitleOfValue(value), OffsetOfValue(value)});
  }
  return entries;
}

std::string OptionValue(const std::vector<std::string>& options, std::string_view key) {
  const std::optional<std::string_view> value = CfgLines::Lookup(options, key);
  return value ? std::string(*value) : std::string();
}

TSectionBlock LookupSection(TCompressedTextFile& text, const TSectionIndex& index,
                            std::string_view key) {
  TSectionBlock block;
  const uint32_t offset = index.Offset(key);
  // Offset 0 stands for "no usable entry", so the block stays Missing.
  if (offset == 0) return block;
  text.Seek(offset);
  try {
    // The index offset may point anywhere before the block, since the skip goes to the first "+"
    // line at or after it.
    text.SkipToMarker('+', 1);
  } catch (const EInOutError&) {
    // The text ran out before a marker line, so Status stays Missing.
    return block;
  }
  while (true) {
    if (text.Eof()) break;
    const std::string_view line = text.ReadLineView();
    if (!line.empty() && line.front() == ']') break;
    // Empty lines neither enter Options nor count toward the limit.
    if (line.empty()) continue;
    // The check comes before the add: 150 option lines pass and the 151st throws.
    if (block.Options.size() == kMaxSectionOptions) {
      throw ESectionError("Section " + std::string(key) + ": more than " +
                          std::to_string(kMaxSectionOptions) + " options");
    }
    block.Options.emplace_back(line);
  }
  block.FoundKey = std::string(TrimBlanks(OptionValue(block.Options, "SECTIONKEY")));
  block.BodyOffset = text.Position();
  // Both sides are trimmed and compared without ASCII case, so a block whose SECTIONKEY is "intro"
  // is Ok for the key " Intro ". BodyOffset is set for Stale too, but only Ok's is used.
  block.Status =
      SameKey(block.FoundKey, TrimBlanks(key)) ? TSectionStatus::Ok : TSectionStatus::Stale;
  return block;
}

// Empty lines are kept here, unlike in the option block. The "+" line that stops the loop has
// already been read, so the position is past it.
std::vector<std::string> ReadSectionBody(TCompressedTextFile& text) {
  std::vector<std::string> lines;
  while (!text.Eof()) {
    const std::string_view line = text.ReadLineView();
    if (!line.empty() && line.front() == '+') break;
    lines.emplace_back(line);
  }
  return lines;
}

// --- The file pair -------------------------------------------------------------

TReportFiles ResolveReportFiles(const std::string& programDir, std::string_view base,
                                int languageCode, bool female) {
  auto pairFor = [&](int language) {
    const std::string name =
        std::string(base) + LanguageFileExt(language) + LanguageFileSuffix(language, !female);
    TReportFiles files;
    files.TextFile = platform::ResolvePath(programDir, "Text/RPT" + name);
    files.IndexFile = platform::ResolvePath(programDir, "System/PGN" + name);
    files.Language = language;
    return files;
  };
  // A code outside 0..kLanguageCount-1 becomes kUS and is marked FellBack below: 99 gives the US
  // pair with FellBack set.
  const int language = languageCode >= 0 && languageCode < kLanguageCount ? languageCode : kUS;
  TReportFiles files = pairFor(language);
  // Only the index file's presence decides the fallback. The text file is not looked for.
  if (language != kUS &&
      !platform::FindExisting(programDir, "System/PGN" + std::string(base) +
                                              LanguageFileExt(language) +
                                              LanguageFileSuffix(language, !female))) {
    files = pairFor(kUS);
    files.FellBack = true;
  }
  if (languageCode != language) files.FellBack = true;
  return files;
}

// --- TTextFile -----------------------------------------------------------------

TTextFile::~TTextFile() {
  // The catch keeps exceptions from leaving the destructor, where they would end the program.
  try {
    Close();
  } catch (const std::exception& e) {
    platform::ReportBackgroundError(e.what());
  }
}

void TTextFile::Rewrite() {
  // Closing first writes back any file still open on this object.
  Close();
  // O_RDWR is needed because LoadWindow reads back the bytes around a window.
  const int fd = ::open(fileName_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) platform::ThrowOSError(errno, fileName_);
  fd_ = fd;
  position_ = 0;
  size_ = 0;
  dirty_ = false;
  // Right after truncation this reads nothing and leaves a zeroed window at 0.
  LoadWindow(0);
}

void TTextFile::Write(std::string_view text) {
  if (fd_ < 0) throw platform::EOSError(EBADF, fileName_);
  // The window takes as much as it has room for; a write that leaves it
  // writes it back and loads the next.
  while (!text.empty()) {
    // At position 500, a 20-byte write copies 12 bytes, reaching 512. That leaves the window,
    // which is written back, and the window at 512 takes the other 8.
    if (position_ < windowStart_ || position_ >= windowStart_ + kWindowSize) {
      FlushWindow();
      // Windows start on multiples of kWindowSize.
      LoadWindow(position_ - position_ % kWindowSize);
    }
    const size_t room = windowStart_ + kWindowSize - position_;
    const size_t count = std::min(room, text.size());
    std::memcpy(window_ + (position_ - windowStart_), text.data(), count);
    text.remove_prefix(count);
    position_ += static_cast<uint32_t>(count);
    if (position_ > size_) size_ = position_;
    dirty_ = true;
  }
}

void TTextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TTextFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // If the write-back fails, the descriptor is still closed and fd_ cleared before the error is
  // rethrown, so the object never keeps a descriptor it has given up.
  try {
    FlushWindow();
  } catch (...) {
    ::close(fd);
    fd_ = -1;
    throw;
  }
  // fd_ is cleared before close, so a failing close still leaves the file closed.
  fd_ = -1;
  if (::close(fd) != 0) platform::ThrowOSError(errno, fileName_);
}

void TTextFile::FlushWindow() {
  if (!dirty_) return;
  if (const int err = platform::WriteFaultForTesting(fileName_); err != 0) {
    platform::ThrowOSError(err, fileName_);
  }
  // Only bytes up to size_ are written, so the zero fill past the end is never added to the file:
  // with size_ 700 and the window at 512, 188 bytes are written.
  const uint32_t end = size_ < windowStart_ + kWindowSize ? size_ : windowStart_ + kWindowSize;
  size_t done = 0;
  const size_t length = end > windowStart_ ? end - windowStart_ : 0;
  // pwrite may write less than asked, and EINTR is retried, so the loop runs until every byte is
  // out.
  while (done < length) {
    const ssize_t n =
        ::pwrite(fd_, window_ + done, length - done, static_cast<off_t>(windowStart_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      platform::ThrowOSError(errno, fileName_);
    }
    done += static_cast<size_t>(n);
  }
  dirty_ = false;
}

void TTextFile::LoadWindow(uint32_t start) {
  // Bytes past the end of the file read as zero. The load keeps the existing file bytes in the
  // window, because a write-back rewrites the window up to size_.
  std::memset(window_, 0, sizeof window_);
  windowStart_ = start;
  size_t done = 0;
  while (done < kWindowSize) {
    const ssize_t n =
        ::pread(fd_, window_ + done, kWindowSize - done, static_cast<off_t>(start + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      platform::ThrowOSError(errno, fileName_);
    }
    // pread returns 0 at the end of the file, leaving the rest of the window zeroed.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace report
