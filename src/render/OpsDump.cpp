/*
 * Writes and reads single dump lines. FormatOpLine turns a TOp's fields, in order, into a flat
 * JSON object, and ParseOpLine runs TLineReader over one line to build a TOp again. The reader
 * walks the text with a single position and accepts only texts, numbers, true and false as values.
 * It refuses repeated keys and text after the object. Whole numbers and reals stay apart in both
 * directions, and the typed getters go through Get, which throws EOpsFormat naming the field and
 * both kinds.
 */
#include "render/OpsDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/CodePage.h"

namespace render {

namespace {

std::string Quoted(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string RealText(double value) {
  if (!std::isfinite(value)) throw EOpsFormat("a number that is not finite");
  char buffer[32];
  // With no format given, to_chars writes the shortest text that reads back as the same double.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // Keep it a real when read back: "2" would come back as a whole number.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Length of the UTF-8 sequence starting at `text[i]`, 0 when malformed.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // Lead bytes 0xC0, 0xC1 and above 0xF4 are refused at once, as they could only start overlong or
  // out-of-range sequences.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed, not read past the end.
  if (i + length > text.size()) return 0;
  // Keeps the lead's payload bits: for length 2, 0x7F >> 2 = 0x1F keeps five bits; for 3 it keeps
  // four (0x0F), and for 4 it keeps three (0x07).
  char32_t u = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    u = (u << 6) | (next & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below the minimum 0x800), code points past
  // U+10FFFF and UTF-16 surrogates.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return length;
}

// A reader of one flat JSON object.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : text_(text) {}

  // The object must cover the whole text; "{}" gives a TOp with no fields.
  TOp Object() {
    TOp op;
    op.Reserve(12);  // the widest op has 11 fields
    Expect('{');
    SkipBlanks();
    if (Peek() == '}') {
      ++pos_;
    } else {
      while (true) {
        std::string key = String();
        // Find stops at the first match, so a repeated key could never be read back; it is refused
        // instead.
        if (op.Has(key)) throw EOpsFormat("the field \"" + key + "\" is given twice");
        Expect(':');
        op.Add(std::move(key), Value());
        SkipBlanks();
        // After a comma the loop reads another key, so a trailing comma as in {"a":1,} fails in
        // String with "expected a text".
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        break;
      }
    }
    SkipBlanks();
    if (pos_ != text_.size()) throw EOpsFormat("text after the object");
    return op;
  }

 private:
  // At the end it returns '\0', which matches nothing a caller expects, so the caller raises its
  // own error instead of reading past the text.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  // A line end is not a blank: one left in the line ends in an error.
  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // The column in the message is 1-based.
  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) {
      throw EOpsFormat(std::string("expected '") + c + "' at column " + std::to_string(pos_ + 1));
    }
    ++pos_;
  }

  // Anything else, such as null, '{' or '[', falls through to the error.
  TOpValue Value() {
    SkipBlanks();
    const char c = Peek();
    if (c == '"') return String();
    if (Word("true")) return true;
    if (Word("false")) return false;
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    throw EOpsFormat("a value that is no number, text, true or false at column " +
                     std::to_string(pos_ + 1));
  }

  // substr clamps at the end, so a shorter remainder simply does not match.
  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Takes the whole run of signs, digits, '.', 'e', 'E' and '+'. Any character other than a sign
  // or digit marks it real. A whole run too large for int64, such as 9223372036854775808, fails
  // the first from_chars and is read as a double. Both reads must consume the run, so "1-2" or
  // "1..2" is refused.
  TOpValue Number() {
    const std::size_t start = pos_;
    bool real = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '.' || c == 'e' || c == 'E' || c == '+') {
        real = true;
      } else if (!(c == '-' || (c >= '0' && c <= '9'))) {
        break;
      }
      ++pos_;
    }
    const std::string_view digits = text_.substr(start, pos_ - start);
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (!real) {
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && end == last) return value;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Overflowing or infinite values are refused as well, so a parsed real is always finite.
    if (ec != std::errc() || end != last || !std::isfinite(value)) {
      throw EOpsFormat("a malformed number \"" + std::string(digits) + "\"");
    }
    return value;
  }

  std::string String() {
    SkipBlanks();
    if (Peek() != '"') throw EOpsFormat("expected a text at column " + std::to_string(pos_ + 1));
    ++pos_;
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) throw EOpsFormat("a text without its closing quote");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        Escape(out);
        continue;
      }
      // A run of plain characters goes over in one piece.
      const std::size_t start = pos_;
      while (pos_ < text_.size()) {
        const auto byte = static_cast<unsigned char>(text_[pos_]);
        if (byte == '"' || byte == '\\') break;
        // Raw control bytes must come escaped.
        if (byte < 0x20) throw EOpsFormat("a control character in a text");
        // A multibyte sequence is checked and skipped whole, so the run never ends inside one.
        const std::size_t length = byte < 0x80 ? 1 : Utf8Length(text_, pos_);
        if (length == 0) throw EOpsFormat("a text that is not UTF-8");
        pos_ += length;
      }
      out.append(text_.substr(start, pos_ - start));
    }
  }

  void Escape(std::string& out) {
    ++pos_;  // the backslash
    // A backslash at the very end reads '\0' and is refused as an unknown escape.
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"':
        out += '"';
        return;
      case '\\':
        out += '\\';
        return;
      case '/':
        out += '/';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        throw EOpsFormat("an unknown escape in a text");
    }
    char32_t u = Hex4();
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (!Word("\\u")) throw EOpsFormat("a lone surrogate in a text");
      const char32_t low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) throw EOpsFormat("a lone surrogate in a text");
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      throw EOpsFormat("a lone surrogate in a text");
    }
    platform::AppendUtf8(out, u);
  }

  // Exactly four hex digits of either case; a sign, or fewer digits before another character,
  // fails the end check.
  char32_t Hex4() {
    if (pos_ + 4 > text_.size()) throw EOpsFormat("a short \\u escape");
    unsigned value = 0;
    const char* first = text_.data() + pos_;
    const auto [end, ec] = std::from_chars(first, first + 4, value, 16);
    if (ec != std::errc() || end != first + 4) throw EOpsFormat("a malformed \\u escape");
    pos_ += 4;
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The cases follow the order of TOpValue's alternatives: int64_t, double, bool, string.
const char* KindName(const TOpValue& value) {
  switch (value.index()) {
    case 0:
      return "a whole number";
    case 1:
      return "a number";
    case 2:
      return "true or false";
    default:
      return "a text";
  }
}

}  // namespace

TOp& TOp::Add(std::string key, TOpValue value) {
  fields_.push_back({std::move(key), std::move(value)});
  return *this;
}

const TOpValue* TOp::Find(std::string_view key) const {
  for (const TOpField& field : fields_) {
    if (field.Key == key) return &field.Value;
  }
  return nullptr;
}

namespace {

// A missing field and a field of the wrong kind both throw, e.g. the field "x" is a text, not a
// whole number.
template <typename T>
const T& Get(const TOpValue* value, std::string_view key, const char* wanted) {
  if (value == nullptr) throw EOpsFormat("no field \"" + std::string(key) + "\"");
  if (const T* typed = std::get_if<T>(value)) return *typed;
  throw EOpsFormat("the field \"" + std::string(key) + "\" is " + KindName(*value) + ", not " +
                   wanted);
}

}  // namespace

int64_t TOp::Int(std::string_view key) const {
  return Get<int64_t>(Find(key), key, "a whole number");
}

// Both bounds are inclusive.
int64_t TOp::Int(std::string_view key, int64_t low, int64_t high) const {
  const int64_t value = Int(key);
  if (value < low || value > high) {
    throw EOpsFormat("the field \"" + std::string(key) + "\" is " + std::to_string(value) +
                     ", outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

// A whole number is converted to double, so 2 reads as 2.0; values beyond 2^53 may round.
double TOp::Real(std::string_view key) const {
  const TOpValue* value = Find(key);
  if (value != nullptr) {
    if (const int64_t* whole = std::get_if<int64_t>(value)) return static_cast<double>(*whole);
  }
  return Get<double>(value, key, "a number");
}

bool TOp::Bool(std::string_view key) const {
  return Get<bool>(Find(key), key, "true or false");
}

const std::string& TOp::Text(std::string_view key) const {
  return Get<std::string>(Find(key), key, "a text");
}

std::string FormatOpLine(const TOp& op) {
  std::string line = "{";
  for (const TOpField& field : op.Fields()) {
    // The line starts as "{", so a comma goes before every field but the first; an empty op gives
    // "{}".
    if (line.size() > 1) line += ',';
    line += Quoted(field.Key);
    line += ':';
    switch (field.Value.index()) {
      case 0:
        line += std::to_string(std::get<int64_t>(field.Value));
        break;
      case 1:
        // RealText throws EOpsFormat for NaN or infinity, so formatting can fail as well as
        // parsing.
        line += RealText(std::get<double>(field.Value));
        break;
      case 2:
        line += std::get<bool>(field.Value) ? "true" : "false";
        break;
      default:
        line += Quoted(std::get<std::string>(field.Value));
        break;
    }
  }
  return line + "}";
}

TOp ParseOpLine(std::string_view line) {
  return TLineReader(line).Object();
}

}  // namespace render
