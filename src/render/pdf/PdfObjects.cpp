/*
 * Serialises the PDF object model into a byte string. Each object's Write appends its own syntax,
 * and containers (lists, arrays, dictionaries, indirect objects, streams) append their delimiters
 * around their children's output. TPdfFile::Write drives a whole file: the header, then each body
 * item in order while recording its byte offset, then a cross-reference table built from those
 * offsets, then the trailer, which it updates with /Size and the xref offset on every call.
 * SizeHint estimates are summed first so the output string is reserved once.
 */
#include "render/pdf/PdfObjects.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/AtomicFile.h"

namespace pdf {

namespace {

// to_chars into a 32-byte buffer, which holds any long long in decimal with its sign.
void AppendInt(std::string& out, long long value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// "/Key " as TPdfName writes a plain key.
void AppendKey(std::string& out, std::string_view key) {
  out += '/';
  out += key;
  out += ' ';
}

// Writes "number generation R "; object 5 of generation 0 gives "5 0 R ".
void AppendRef(std::string& out, const TIndirectObject& target) {
  AppendInt(out, target.Number());
  out += ' ';
  AppendInt(out, target.Generation());
  out += " R ";
}

// "%.<width>d": zero-padded to `width` digits.
void AppendPadded(std::string& out, std::size_t value, int width) {
  // A value with more digits than width is written in full, unpadded; value 42 at width 5 gives
  // "00042".
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  const auto digits = static_cast<std::size_t>(r.ptr - buf);
  if (digits < static_cast<std::size_t>(width))
    out.append(static_cast<std::size_t>(width) - digits, '0');
  out.append(buf, digits);
}

// One line of the cross-reference table: offset (or next free object),
// generation, 'n' in use or 'f' free.
void AppendXRefEntry(std::string& out, std::size_t offset, int32_t generation, char kind) {
  // Every entry is exactly 20 bytes: 10 digits, blank, 5 digits, blank, kind, CR LF. Offset 1234
  // in use gives "0000001234 00000 n" plus CR LF. TPdfFile::SizeHint counts 20 bytes per line.
  AppendPadded(out, offset, 10);
  out += ' ';
  AppendPadded(out, static_cast<std::size_t>(generation), 5);
  out += ' ';
  out += kind;
  out += kCrLf;
}

// A name byte written as itself: printable ASCII other than the delimiters.
bool IsPlainNameByte(unsigned char u) {
  // Bytes up to 0x20 (controls and space) and from 0x7F up are never plain, so a space in "A B"
  // makes TPdfName write "/A#20B ".
  if (u <= 0x20 || u >= 0x7F) return false;
  switch (u) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
    case '#':
      return false;
    default:
      return true;
  }
}

}  // namespace

void TPdfObjectList::Write(std::string& out) const {
  for (const auto& item : items_) item->Write(out);
}

void TPdfInteger::Write(std::string& out) const {
  AppendInt(out, value_);
  out += ' ';
}

void TPdfReal::Write(std::string& out) const {
  double v = value_;
  if (!std::isfinite(v) || v == 0) v = 0;  // no NaN, Inf or "-0" in a PDF number
  // 400 bytes fit the fixed notation of the largest finite double, which has over 300 integer
  // digits.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
  out += ' ';
}

namespace {

bool NeedsEscape(char c) {
  // Only these four bytes are escaped. Every other byte, LF and non-ASCII included, goes into the
  // literal as it is.
  return c == '(' || c == ')' || c == '\\' || c == '\r';
}

// Whether any of the eight bytes of `word` needs escaping: a byte equal to c
// leaves a zero byte in word ^ (c in every byte), and (v - 0x01..) & ~v & 0x80..
// is non-zero exactly when v has a zero byte.
bool AnyNeedsEscape(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (zeroByte(word ^ (kOnes * '(')) | zeroByte(word ^ (kOnes * ')')) |
          zeroByte(word ^ (kOnes * '\\')) | zeroByte(word ^ (kOnes * '\r'))) != 0;
}

}  // namespace

void TPdfString::AppendEscaped(std::string& out, std::string_view text) {
  // Runs without a byte to escape go over whole; most text has none, so it is
  // tested eight bytes at a time.
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end; ++p) {
    // On a hit the scan goes one byte at a time until the eight bytes starting at p are clear. In
    // "abc(defghijk" the bytes up to "(" are stepped singly, and the last eight are passed as one
    // word.
    while (end - p >= 8) {
      uint64_t word;
      // memcpy reads the eight bytes without needing an aligned load. The byte order of word does
      // not matter, because only whether any byte matches is tested.
      std::memcpy(&word, p, sizeof word);
      if (AnyNeedsEscape(word)) break;
      p += 8;
    }
    if (p == end) break;
    if (!NeedsEscape(*p)) continue;
    out.append(run, p);
    out += '\\';
    // A carriage return becomes backslash and "r". The other three bytes keep their own character
    // after the backslash, so "a(b" is written "a\(b".
    out += *p == '\r' ? 'r' : *p;
    run = p + 1;
  }
  out.append(run, end);
}

std::string TPdfString::Escape(std::string_view text) {
  std::string s;
  // Reserves room for eight escapes; more only make the string grow.
  s.reserve(text.size() + 8);
  AppendEscaped(s, text);
  return s;
}

void TPdfString::Write(std::string& out) const {
  out += '(';
  AppendEscaped(out, text_);
  out += ") ";
}

void TPdfName::Write(std::string& out) const {
  out += '/';
  // Delimiters, blanks and bytes outside printable ASCII would end or corrupt
  // the name: they are written as #xx. Plain runs go over whole.
  const char* run = name_.data();
  const char* const end = run + name_.size();
  for (const char* p = run; p != end; ++p) {
    const auto u = static_cast<unsigned char>(*p);
    if (IsPlainNameByte(u)) continue;
    out.append(run, p);
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '#';
    // Two uppercase hex digits per byte, high nibble first: '/' becomes "#2F".
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
    run = p + 1;
  }
  out.append(run, end);
  out += ' ';
}

void TPdfArray::Write(std::string& out) const {
  out += '[';
  TPdfObjectList::Write(out);
  out += "] ";
}

void TPdfDictionaryEntry::Write(std::string& out) const {
  key_.Write(out);
  // An entry with no value writes only its key and the line end.
  if (value_) value_->Write(out);
  out += kCrLf;
}

TPdfObject* TPdfDictionary::Get(std::string_view key) const {
  for (const auto& item : items_) {
    // TPdfDictionary's Add hides the list's Add, so items appended through the dictionary are
    // always entries; the static_cast relies on that.
    const auto& entry = static_cast<const TPdfDictionaryEntry&>(*item);
    if (entry.Key().Name() == key) return entry.Value();
  }
  return nullptr;
}

void TPdfDictionary::Remove(std::string_view key) {
  // Removes every entry with the key, not only the first. After Set the key appears once, at the
  // end.
  std::erase_if(items_, [key](const std::unique_ptr<TPdfObject>& item) {
    return static_cast<const TPdfDictionaryEntry&>(*item).Key().Name() == key;
  });
}

void TPdfDictionary::Write(std::string& out) const {
  out += "<<";
  out += kCrLf;
  TPdfObjectList::Write(out);
  out += ">>";
  out += kCrLf;
}

void TIndirectObjectRef::Write(std::string& out) const {
  // target_ must still point at a live object when the file is written; the body owns it.
  AppendRef(out, *target_);
}

void TIndirectObject::WriteHead(std::string& out) const {
  AppendInt(out, number_);
  out += ' ';
  AppendInt(out, generation_);
  out += " obj";
  out += kCrLf;
}

// Writes "n g obj", the value, a line end, then "endobj". With no value, nothing stands between
// the head and the line end.
void TIndirectObject::Write(std::string& out) const {
  WriteHead(out);
  if (value_) value_->Write(out);
  out += kCrLf;
  out += "endobj";
  out += kCrLf;
}

void TPdfDictionaryObject::Write(std::string& out) const {
  WriteHead(out);
  // The dictionary already ends with CR LF, so "endobj" follows directly.
  dict_.Write(out);
  out += "endobj";
  out += kCrLf;
}

void TPdfPage::Write(std::string& out) const {
  WriteHead(out);
  out += "<<";
  out += kCrLf;
  AppendKey(out, "Parent");
  AppendRef(out, *parent_);
  out += kCrLf;
  out += "/Type /Page ";
  out += kCrLf;
  // Both boxes are the same rectangle from the origin to the page size, e.g. "[0 0 612 792 ]".
  for (const std::string_view box : {"MediaBox", "CropBox"}) {
    AppendKey(out, box);
    TRectangle(0, 0, width_, height_).Write(out);
    out += kCrLf;
  }
  AppendKey(out, "Rotate");
  AppendInt(out, rotate_);
  out += ' ';
  out += kCrLf;
  AppendKey(out, "Resources");
  AppendRef(out, *resources_);
  out += kCrLf;
  // /Contents is only written after SetContents; a page written before that has none.
  if (contents_ != nullptr) {
    AppendKey(out, "Contents");
    AppendRef(out, *contents_);
    out += kCrLf;
    AppendKey(out, "Length");
    AppendInt(out, length_);
    out += ' ';
    out += kCrLf;
  }
  out += ">>";
  out += kCrLf;
  out += "endobj";
  out += kCrLf;
}

void TPdfStream::SetData(std::string data) {
  data_ = std::move(data);
  // /Length counts the data bytes only. Set replaces the previous /Length, so calling SetData
  // again keeps it in step.
  Dict().Set("Length", std::make_unique<TPdfInteger>(static_cast<int32_t>(data_.size())));
}

void TPdfStream::Write(std::string& out) const {
  WriteHead(out);
  Dict().Write(out);
  out += "stream";
  out += kCrLf;
  // The data goes out raw, with no line break added before "endstream".
  out += data_;
  out += "endstream";
  out += kCrLf;
  out += "endobj";
  out += kCrLf;
}

TRectangle::TRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top)
    : v_{left, bottom, right, top} {}

void TRectangle::Write(std::string& out) const {
  out += '[';
  for (const int32_t v : v_) {
    AppendInt(out, v);
    out += ' ';
  }
  out += "] ";
}

void THeader::Write(std::string& out) const {
  out += "%PDF-1.";
  // Versions outside 0..3 fall back to 2, writing "%PDF-1.2".
  AppendInt(out, version_ < 0 || version_ > 3 ? 2 : version_);
  out += kCrLf;
}

void TInUseXRefEntry::Write(std::string& out) const {
  AppendXRefEntry(out, offset_, generation_, 'n');
}

void TFreeXRefEntry::Write(std::string& out) const {
  // The object number fills the next-free field, and the generation (65535 from the default
  // constructor) fills the generation field.
  AppendXRefEntry(out, static_cast<std::size_t>(Number()), Generation(), 'f');
}

void TXRefSubSection::Write(std::string& out) const {
  // The subsection head "first count", e.g. "0 5", precedes its entries.
  AppendInt(out, first_);
  out += ' ';
  AppendInt(out, static_cast<long long>(Count()));
  out += kCrLf;
  TPdfObjectList::Write(out);
}

void TXRefTable::Write(std::string& out) const {
  out += "xref";
  out += kCrLf;
  TPdfObjectList::Write(out);
}

void TTrailer::Write(std::string& out) const {
  out += "trailer";
  out += kCrLf;
  TPdfDictionary::Write(out);
  out += "startxref";
  out += kCrLf;
  // The offset counts from the file's first byte; TPdfFile::Write sets it before calling this.
  AppendInt(out, static_cast<long long>(xrefOffset_));
  out += kCrLf;
  out += "%%EOF";
  out += kCrLf;
}

TPdfFile::TPdfFile()
    : header_(std::make_unique<THeader>(2)),
      body_(std::make_unique<TBody>()),
      trailer_(std::make_unique<TTrailer>()) {}

std::size_t TPdfObjectList::SizeHint() const {
  // 16 bytes of slack per list plus each item's hint, 64 unless a type overrides it.
  std::size_t size = 16;
  for (const auto& item : items_) size += item->SizeHint();
  return size;
}

std::size_t TPdfFile::SizeHint() const {
  // Header, one xref line per object, the trailer.
  return 64 + body_->SizeHint() + 20 * (body_->Count() + 1) + 128;
}

// The cross-reference table is written from the offsets as they come, with
// no object per line.
void TPdfFile::Write(std::string& out) const {
  out.reserve(out.size() + SizeHint());
  // Offsets are taken relative to start, so appending to an out that already holds text still
  // counts from the file's own first byte.
  const std::size_t start = out.size();
  header_->Write(out);
  // Entry i+1 of the table holds body item i's offset. A reader finds object n there only if
  // object numbers run 1, 2, 3, … in the order objects were added to the body.
  std::vector<std::size_t> offsets(body_->Count());
  for (std::size_t i = 0; i < body_->Count(); ++i) {
    offsets[i] = out.size() - start;
    body_->Item(i).Write(out);
  }
  const std::size_t xrefOffset = out.size() - start;
  // One entry more than objects, for the free entry 0.
  const auto entries = static_cast<int32_t>(offsets.size() + 1);
  out += "xref";
  out += kCrLf;
  AppendInt(out, 0);
  out += ' ';
  AppendInt(out, entries);
  out += kCrLf;
  AppendXRefEntry(out, 0, 65535, 'f');
  for (const std::size_t offset : offsets) AppendXRefEntry(out, offset, 0, 'n');
  // trailer_ is changed through its pointer although Write is const. Each call replaces /Size and
  // the start offset with this write's values.
  trailer_->Set("Size", std::make_unique<TPdfInteger>(entries));
  trailer_->SetXRefOffset(xrefOffset);
  trailer_->Write(out);
}

void TPdfFile::SaveAtomic(const std::string& path) const {
  // The whole file is built in memory by ToString before anything is written.
  platform::WriteFileAtomic(path, ToString());
}

}  // namespace pdf
