#include "render/pdf/PdfObjects.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/AtomicFile.h"

namespace pdf {

namespace {

void AppendInt(std::string& out, long long value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// "%.<width>d": zero-padded to `width` digits.
void AppendPadded(std::string& out, std::size_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*zu", width, value);
  out += buf;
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
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
  out += ' ';
}

namespace {

bool NeedsEscape(char c) {
  return c == '(' || c == ')' || c == '\\' || c == '\r';
}

}  // namespace

void TPdfString::AppendEscaped(std::string& out, std::string_view text) {
  // Runs without a byte to escape go over whole.
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end; ++p) {
    if (!NeedsEscape(*p)) continue;
    out.append(run, p);
    out += '\\';
    out += *p == '\r' ? 'r' : *p;
    run = p + 1;
  }
  out.append(run, end);
}

std::string TPdfString::Escape(std::string_view text) {
  std::string s;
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
  // the name: they are written as #xx.
  static constexpr std::string_view kSpecial = "()<>[]{}/%#";
  for (char c : name_) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || kSpecial.find(c) != std::string_view::npos) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "#%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += ' ';
}

void TPdfArray::Write(std::string& out) const {
  out += '[';
  TPdfObjectList::Write(out);
  out += "] ";
}

void TPdfDictionaryEntry::Write(std::string& out) const {
  key_.Write(out);
  if (value_) value_->Write(out);
  out += kCrLf;
}

TPdfObject* TPdfDictionary::Get(std::string_view key) const {
  for (const auto& item : items_) {
    const auto& entry = static_cast<const TPdfDictionaryEntry&>(*item);
    if (entry.Key().Name() == key) return entry.Value();
  }
  return nullptr;
}

void TPdfDictionary::Remove(std::string_view key) {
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
  AppendInt(out, target_->Number());
  out += ' ';
  AppendInt(out, target_->Generation());
  out += " R ";
}

void TIndirectObject::WriteHead(std::string& out) const {
  AppendInt(out, number_);
  out += ' ';
  AppendInt(out, generation_);
  out += " obj";
  out += kCrLf;
}

void TIndirectObject::Write(std::string& out) const {
  WriteHead(out);
  if (value_) value_->Write(out);
  out += kCrLf;
  out += "endobj";
  out += kCrLf;
}

void TPdfDictionaryObject::Write(std::string& out) const {
  WriteHead(out);
  dict_.Write(out);
  out += "endobj";
  out += kCrLf;
}

void TPdfStream::SetData(std::string data) {
  data_ = std::move(data);
  Dict().Set("Length", std::make_unique<TPdfInteger>(static_cast<int32_t>(data_.size())));
}

void TPdfStream::Write(std::string& out) const {
  WriteHead(out);
  Dict().Write(out);
  out += "stream";
  out += kCrLf;
  out += data_;
  out += "endstream";
  out += kCrLf;
  out += "endobj";
  out += kCrLf;
}

TRectangle::TRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top)
    : v_{left, bottom, right, top} {
  for (int32_t v : v_) Add(std::make_unique<TPdfInteger>(v));
}

void THeader::Write(std::string& out) const {
  out += "%PDF-1.";
  AppendInt(out, version_ < 0 || version_ > 3 ? 2 : version_);
  out += kCrLf;
}

void TInUseXRefEntry::Write(std::string& out) const {
  AppendPadded(out, offset_, 10);
  out += ' ';
  AppendPadded(out, static_cast<std::size_t>(generation_), 5);
  out += " n";
  out += kCrLf;
}

void TFreeXRefEntry::Write(std::string& out) const {
  AppendPadded(out, static_cast<std::size_t>(Number()), 10);
  out += ' ';
  AppendPadded(out, static_cast<std::size_t>(Generation()), 5);
  out += " f";
  out += kCrLf;
}

void TXRefSubSection::Write(std::string& out) const {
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
  AppendInt(out, static_cast<long long>(xrefOffset_));
  out += kCrLf;
  out += "%%EOF";
  out += kCrLf;
}

TPdfFile::TPdfFile()
    : header_(std::make_unique<THeader>(2)),
      body_(std::make_unique<TBody>()),
      trailer_(std::make_unique<TTrailer>()) {}

void TPdfFile::Write(std::string& out) const {
  const std::size_t start = out.size();
  header_->Write(out);
  TXRefTable xref;
  auto* section = xref.Add(std::make_unique<TXRefSubSection>(0));
  section->Add(std::make_unique<TFreeXRefEntry>());
  for (std::size_t i = 0; i < body_->Count(); ++i) {
    section->Add(std::make_unique<TInUseXRefEntry>(out.size() - start, 0));
    body_->Item(i).Write(out);
  }
  const std::size_t xrefOffset = out.size() - start;
  xref.Write(out);
  trailer_->Set("Size", std::make_unique<TPdfInteger>(static_cast<int32_t>(section->Count())));
  trailer_->SetXRefOffset(xrefOffset);
  trailer_->Write(out);
}

void TPdfFile::SaveAtomic(const std::string& path) const {
  platform::WriteFileAtomic(path, ToString());
}

}  // namespace pdf
