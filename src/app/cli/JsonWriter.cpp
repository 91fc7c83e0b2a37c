/*
 * Writes JSON text straight to the stream with no buffering. A stack of TLevel entries records,
 * for each open object or array, its kind, its layout and whether it has a member yet, and
 * afterKey_ marks a key still waiting for its value. Every value call goes through BeforeValue,
 * which writes the separator and indentation. Misuse, such as a value without a key in an object,
 * an unbalanced end or an unfinished document, throws std::logic_error rather than writing broken
 * output.
 */
#include "app/cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace cli {

std::string TJsonWriter::Quote(std::string_view utf8) {
  std::string quoted = "\"";
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

void TJsonWriter::Newline(std::size_t depth) {
  out_ << '\n' << std::string(2 * depth, ' ');
}

// A value right after Key goes on the key's line with no separator, and a top-level value needs
// none either. In a multiline level the comma ends the previous line, and Newline indents by the
// depth, two blanks per open level.
void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  TLevel& level = levels_.back();
  if (level.IsObject) throw std::logic_error("TJsonWriter: object member without a key");
  if (!level.Empty) out_ << (level.Multiline ? "," : ", ");
  if (level.Multiline) Newline(levels_.size());
  level.Empty = false;
}

void TJsonWriter::Key(std::string_view name) {
  if (levels_.empty() || !levels_.back().IsObject || afterKey_) {
    throw std::logic_error("TJsonWriter: key outside an object");
  }
  TLevel& level = levels_.back();
  if (!level.Empty) out_ << (level.Multiline ? "," : ", ");
  if (level.Multiline) Newline(levels_.size());
  level.Empty = false;
  out_ << Quote(name) << ": ";
  afterKey_ = true;
}

void TJsonWriter::Begin(char open, bool isObject, bool multiline) {
  BeforeValue();
  out_ << open;
  levels_.push_back({isObject, multiline});
}

// The level is popped before Newline, so the closing bracket sits one step left of the members,
// level with its opener's line. An empty multiline object stays "{}".
void TJsonWriter::End(char close) {
  if (levels_.empty() || afterKey_) throw std::logic_error("TJsonWriter: unbalanced end");
  const TLevel level = levels_.back();
  levels_.pop_back();
  if (level.Multiline && !level.Empty) Newline(levels_.size());
  out_ << close;
}

void TJsonWriter::BeginObject(bool inlineLayout) {
  Begin('{', true, !inlineLayout);
}

void TJsonWriter::EndObject() {
  if (levels_.empty() || !levels_.back().IsObject)
    throw std::logic_error("TJsonWriter: not in an object");
  End('}');
}

void TJsonWriter::BeginArray() {
  Begin('[', false, false);
}

void TJsonWriter::EndArray() {
  if (levels_.empty() || levels_.back().IsObject)
    throw std::logic_error("TJsonWriter: not in an array");
  End(']');
}

void TJsonWriter::String(std::string_view utf8) {
  BeforeValue();
  out_ << Quote(utf8);
}

void TJsonWriter::Number(int64_t value) {
  BeforeValue();
  out_ << value;
}

void TJsonWriter::Number(uint64_t value) {
  BeforeValue();
  out_ << value;
}

void TJsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void TJsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

// The finiteness check comes before BeforeValue, so a refused value leaves the writer unchanged.
// For example, 10.0 comes out of to_chars as "10" and gets ".0", while 1e+20 already has an
// exponent.
void TJsonWriter::Real(double value) {
  if (!std::isfinite(value)) throw std::logic_error("TJsonWriter: a real must be finite");
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  std::string_view digits(text, static_cast<std::size_t>(r.ptr - text));
  BeforeValue();
  out_ << digits;
  if (digits.find_first_of(".e") == std::string_view::npos) out_ << ".0";
}

void TJsonWriter::Finish() {
  if (!levels_.empty() || afterKey_) throw std::logic_error("TJsonWriter: document not complete");
  out_ << '\n';
}

}  // namespace cli
