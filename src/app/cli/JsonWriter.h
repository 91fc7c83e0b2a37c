#pragma once
// Writes one JSON document to a stream, for the command-line verbs that print
// machine-readable results. Objects put one member per line; arrays, and
// objects begun with `inlineLayout`, stay on one line. Strings must be UTF-8;
// quotes, backslashes and control characters are escaped (controls as \u00XX).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject(bool inlineLayout = false);
  void EndObject();
  void BeginArray();
  void EndArray();
  // The member name of the next value (objects only).
  void Key(std::string_view name);
  void String(std::string_view utf8);
  void Number(int64_t value);
  void Number(uint64_t value);
  void Number(int32_t value) { Number(static_cast<int64_t>(value)); }
  void Number(uint32_t value) { Number(static_cast<uint64_t>(value)); }
  void Bool(bool value);
  // `null`, for a value that is not available.
  void Null();
  // A finite real number in its shortest form that reads back as the same
  // double, always with a fraction or an exponent ("10.0", "5.75"). Throws
  // std::logic_error for infinities and NaN, which JSON cannot hold.
  void Real(double value);
  // Ends the document with a newline.
  void Finish();

  // `utf8` as a JSON string literal, quotes included.
  static std::string Quote(std::string_view utf8);

 private:
  struct TLevel {
    bool IsObject;
    bool Multiline;
    bool Empty = true;
  };
  void BeforeValue();
  void Newline(std::size_t depth);
  void Begin(char open, bool isObject, bool multiline);
  void End(char close);

  std::ostream& out_;
  std::vector<TLevel> levels_;
  bool afterKey_ = false;
};

}  // namespace cli
