#pragma once
// The "ops" dump: a document drawn on the recording device, one drawing
// operation per line as a flat JSON object (JSON Lines, UTF-8). A dump can be
// drawn again on any device, and tests compare layouts through it.
//
//   {"ops":1,"unit":"0.001in","page_width":8500,"page_height":10750,"paper":0,"codepage":1252}
//   {"page":1,"op":"begin_page","number":1,"width":8500,"height":10750,"orientation":0}
//   {"page":1,"op":"text","x":1000,"y":1200,"font":"Arial",...,"text":"Hello"}
//   ...
//   {"op":"end_doc","pages":1}
//
// This unit reads and writes single lines; what the ops mean is the recording
// device's (RecordDevice.h).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace render {

// A line that is no flat JSON object, or an op that lacks a field or holds
// one of the wrong kind. what() says what is wrong, without the line number.
class EOpsFormat : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A field value: a whole number, a number with a fraction or exponent, true or
// false, or a text (UTF-8).
using TOpValue = std::variant<int64_t, double, bool, std::string>;

struct TOpField {
  std::string Key;
  TOpValue Value;
};

// One line of a dump: its fields in the order they were written.
class TOp {
 public:
  TOp& Add(std::string key, TOpValue value);
  void Reserve(std::size_t fields) { fields_.reserve(fields); }

  const std::vector<TOpField>& Fields() const { return fields_; }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The field's value; EOpsFormat when it is missing or of another kind. A
  // whole number is accepted where a real is asked for.
  int64_t Int(std::string_view key) const;
  // Int() checked to lie within `low`..`high`.
  int64_t Int(std::string_view key, int64_t low, int64_t high) const;
  double Real(std::string_view key) const;
  bool Bool(std::string_view key) const;
  const std::string& Text(std::string_view key) const;

 private:
  const TOpValue* Find(std::string_view key) const;
  std::vector<TOpField> fields_;
};

// The op as one JSON object without a line end. Reals are written in their
// shortest form that reads back as the same double; texts must be UTF-8.
std::string FormatOpLine(const TOp& op);

// Reads one line written by FormatOpLine (or any flat JSON object of such
// values). Throws EOpsFormat for anything else: nested values, null, a
// repeated key, malformed UTF-8 or escapes, text after the object.
TOp ParseOpLine(std::string_view line);

}  // namespace render
