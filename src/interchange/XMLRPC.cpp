/*
 * Marshals XML-RPC calls, unmarshals their answers and runs the calls over HTTP through TClient.
 * Arguments go through EncodeArg, and container values through EncodeAt, which recurses with a
 * depth count, into a methodCall document. EncodeCallUtf8 converts that document from ANSI to
 * UTF-8 before TryExecute posts it. The answer is checked for valid UTF-8, converted back to ANSI
 * and parsed, and DecodeValue turns it into TVValue values. TryExecute reports faults through its
 * success flag and turns transport errors and non-200 statuses into a made-up fault struct;
 * Execute turns any fault into an EFault exception.
 */
#include "interchange/XMLRPC.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/DateTime.h"

namespace xmlrpc {
namespace {

// Builds the what() text of EFault: code 4 with text "Too many" gives "Fault 4: Too many".
std::string FaultMessage(int code, const std::string& text) {
  return "Fault " + std::to_string(code) + ": " + text;
}

// Strips leading and trailing bytes up to the space character, so tabs, CR and LF go too. The
// unsigned cast keeps bytes from 0x80 up, which would compare as negative as plain char.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The whole (trimmed) text as an integer, else `fallback`.
int IntOr(std::string_view s, int fallback) {
  s = Trim(s);
  // std::from_chars accepts a leading minus but not a plus, so a plus is dropped first; " +7" thus
  // gives 7.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Empty text, a value outside int, or trailing characters as in "12a" all give the fallback
  // instead of a partial number.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return fallback;
  return value;
}

double DoubleOr(std::string_view s, double fallback) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // "inf" and "nan" are no numbers here: no peer of ours can hold them.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
    return fallback;
  return value;
}

// Adds a child named after the XML-RPC type and stores the text in it, e.g.
// <value><int>5</int></value>.
void Put(xml::TElement& value, const char* type, std::string_view text) {
  value.Add(type)->SetValue(std::string(text));
}

// Writes the compact form YYYYMMDDTHH:MM:SS from the decoded fields; fractions of a second are not
// written.
std::string FormatDateTime(double value) {
  const platform::TLocalDateTime t = platform::DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return buf;
}

double ParseDateTime(const std::string& text) {
  // A field that starts past the end of the text reads as 0; one cut short or not numeric also
  // becomes 0 through IntOr.
  auto field = [&](std::size_t pos, std::size_t len) {
    return pos < text.size() ? IntOr(std::string_view(text).substr(pos, len), 0) : 0;
  };
  platform::TLocalDateTime t;
  t.Year = field(0, 4);
  t.Month = field(4, 2);
  t.Day = field(6, 2);
  // Hour, minute and second start at 9, 12 and 15, which skips the T at 8 and the colons; a text
  // holding only the date thus gives midnight.
  t.Hour = field(9, 2);
  t.Minute = field(12, 2);
  t.Second = field(15, 2);
  // February is listed with 29 days and the test below rejects the 29th outside leap years. The
  // month range is tested before kDays is indexed, so month 0 or 13 never reads out of bounds.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
  if (t.Year < 1 || t.Year > 9999 || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
      t.Day > kDays[t.Month - 1] || (t.Month == 2 && t.Day == 29 && !leap))
    throw EConvertError("Invalid argument to date encode");
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59)
    throw EConvertError("Invalid argument to time encode");
  return platform::EncodeDateTime(t);
}

// Lead bytes C0, C1 and F5 to FF can never start a valid sequence, and 80 to BF are only
// continuation bytes, so all of these fail at once. For any other lead byte, n is its count of
// continuation bytes.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      // A sequence cut off by the end of the text fails.
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six payload bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (d & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Kinds with no XML-RPC form raise EMarshal. This happens while the call is being built, so
// nothing is posted.
void EncodeArg(xml::TElement& value, const TArg& arg) {
  struct TVisitor {
    xml::TElement& v;
    void operator()(std::int32_t i) const { Put(v, "int", std::to_string(i)); }
    void operator()(std::int64_t i) const { Put(v, "int", std::to_string(i)); }
    void operator()(bool b) const { Put(v, "boolean", b ? "1" : "0"); }
    void operator()(double d) const { Put(v, "double", FormatDouble(d)); }
    void operator()(TCurrency c) const {
      // The count is in ten-thousandths, so Count 12345 is sent as 1.2345.
      Put(v, "double", FormatDouble(static_cast<double>(c.Count) / 10000.0));
    }
    void operator()(const std::string& s) const { Put(v, "string", s); }
    void operator()(const std::vector<std::string>& lines) const {
      std::string text;
      // Every line, the last one too, ends in CR LF: {"a", "b"} becomes "a\r\nb\r\n", and an empty
      // list gives an empty string.
      for (const auto& line : lines) text += line + "\r\n";
      Put(v, "string", text);
    }
    void operator()(const xml::TVValue& value) const { EncodeValue(v, value); }
    void operator()(TNull) const { throw EMarshal("cannot marshal varNull"); }
    void operator()(TPointer) const { throw EMarshal("cannot marshal pointer"); }
    void operator()(TClassRef) const { throw EMarshal("cannot marshal Class"); }
    void operator()(TInterface) const { throw EMarshal("cannot marshal interface"); }
    void operator()(const TObject& o) const { throw EMarshal("cannot marshal " + o.ClassName); }
  };
  std::visit(TVisitor{value}, arg);
}

}  // namespace

EFault::EFault(int code, const std::string& text)
    : std::runtime_error(FaultMessage(code, text)), code_(code), text_(text) {}

std::string FormatDouble(double value) {
  // XML-RPC has no text for these; sending "NAN" would break every peer.
  if (std::isnan(value)) throw EMarshal("cannot marshal NaN");
  if (std::isinf(value)) throw EMarshal("cannot marshal INF");
  // Negative zero compares equal to 0, so it is also written as plain 0, and the exponent logic
  // below never sees zero.
  if (value == 0) return "0";
  char buf[64];
  // One digit before the point and 14 after: 15 significant digits, rounded by printf.
  std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde[+-]x
  std::string s = buf;
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string mantissa = s.substr(0, e);
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.erase(0, 1);
  // Joins the digits on both sides of the point, and trailing zeros are cut: 1.23500000000000e+02
  // yields digits 1235 and exponent 2.
  std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  // E notation for exponents below -5 or from 15 up: 2.5e-7 gives 2.5E-7 and 1e20 gives 1E20.
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // Exponent minus one zeros follow the point: 0.00123 has exponent -3 and gets two zeros,
    // giving 0.00123.
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto intDigits = static_cast<std::size_t>(exponent + 1);
    // intDigits counts the digits before the point. Digits 12 with exponent 3 are padded to 1200;
    // digits 1235 with exponent 2 give 123.5.
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  }
  return out;
}

namespace {

// Containers deeper than the parser reads back (three elements a level) are
// refused before the writer recurses into them.
constexpr int kMaxNesting = (xml::kMaxXmlDepth - 8) / 3;

void EncodeAt(xml::TElement& into, const xml::TVValue& value, int depth) {
  struct TVisitor {
    xml::TElement& v;
    int depth;
    void operator()(std::monostate) const { throw EMarshal("cannot marshal varEmpty"); }
    void operator()(std::int32_t i) const { Put(v, "int", std::to_string(i)); }
    void operator()(double d) const { Put(v, "double", FormatDouble(d)); }
    void operator()(const std::string& s) const { Put(v, "string", s); }
    void operator()(bool b) const { Put(v, "boolean", b ? "1" : "0"); }
    void operator()(xml::TVDateTime d) const {
      Put(v, "dateTime.iso8601", FormatDateTime(d.Value));
    }
    void operator()(const xml::TVContainerRef& ref) const {
      // Checked each time a container is entered, so a value that is too deep fails before
      // EncodeAt recurses any further.
      if (depth >= kMaxNesting) throw EMarshal("cannot marshal: nested too deeply");
      if (auto array = std::dynamic_pointer_cast<xml::TVArray>(ref)) {
        xml::TElement* data = v.Add("array")->Add("data");
        for (std::size_t i = 0; i < array->Count(); ++i)
          EncodeAt(*data->Add("value"), array->Item(i), depth + 1);
      } else if (auto hash = std::dynamic_pointer_cast<xml::TVHash>(ref)) {
        xml::TElement* st = v.Add("struct");
        for (std::size_t i = 0; i < hash->Count(); ++i) {
          const xml::TVHashValue& pair = hash->Pair(i);
          xml::TElement* member = st->Add("member");
          member->Add("name")->SetValue(pair.Key());
          EncodeAt(*member->Add("value"), pair.Value(), depth + 1);
        }
      } else if (auto holder = std::dynamic_pointer_cast<xml::TVariant>(ref)) {
        EncodeAt(v, holder->Value(), depth + 1);
      } else {
        throw EMarshal("cannot marshal varUnknown");
      }
    }
  };
  std::visit(TVisitor{into, depth}, value);
}

}  // namespace

void EncodeValue(xml::TElement& into, const xml::TVValue& value) {
  EncodeAt(into, value, 0);
}

// Builds the document in ANSI text: the XML declaration, methodName, then one param/value for each
// argument, in order.
std::string EncodeCall(const std::string& method, const TArgs& args) {
  xml::TDocument doc;
  doc.Add("?xml")->SetAttrString("version", "1.0");
  doc.SetString("methodCall/methodName", method);
  xml::TElement* params = doc.Find("methodCall/params", true);
  for (const TArg& arg : args) EncodeArg(*params->Add("param")->Add("value"), arg);
  return doc.SaveToString();
}

std::string EncodeCallUtf8(const std::string& method, const TArgs& args) {
  // Only the finished ANSI text is converted to UTF-8 for the wire.
  return platform::TCodePage::Ansi().ToUtf8(EncodeCall(method, args));
}

xml::TVValue DecodeValue(const xml::TElement* value) {
  // A null element gives an empty string. A value without a type child gives its own text,
  // XML-RPC's default string type.
  if (!value) return std::string();
  const xml::TElement* child = value->FirstChild();
  if (!child) return value->Text();
  const std::string& type = child->Name();
  const std::string& text = child->Text();
  if (type == "string") return text;
  if (type == "i4" || type == "int") return IntOr(text, 0);
  // Only text starting with 1 is true; "true", "0" and empty text are false.
  if (type == "boolean") return !text.empty() && text.front() == '1';
  if (type == "double") return DoubleOr(text, 0.0);
  // An impossible date or time raises EConvertError out of the whole decode.
  if (type == "dateTime.iso8601") return xml::TVDateTime{ParseDateTime(text)};
  // base64 content is kept as its encoded text.
  if (type == "base64") return text;
  if (type == "struct") {
    auto hash = std::make_shared<xml::TVHash>();
    for (std::size_t i = 0; i < child->ChildCount(); ++i) {
      const xml::TElement* member = child->Elements().Item(i);
      const std::string name = member->GetString("name");
      // Members without a name are skipped. A repeated name replaces the earlier value through
      // TVHash::Set and keeps its first position.
      if (!name.empty()) hash->Set(name, DecodeValue(member->Find("value")));
    }
    return xml::TVContainerRef(hash);
  }
  if (type == "array") {
    auto array = std::make_shared<xml::TVArray>();
    // An array without a data element decodes as an empty array.
    if (const xml::TElement* data = child->Find("data"))
      for (std::size_t i = 0; i < data->ChildCount(); ++i)
        array->Add(DecodeValue(data->Elements().Item(i)));
    return xml::TVContainerRef(array);
  }
  return std::monostate{};
}

xml::TVValue DecodeResponse(std::string_view utf8Body, bool& success) {
  // The raw bytes are checked, so invalid UTF-8 is reported before the ANSI conversion.
  if (!ValidUtf8(utf8Body)) throw xml::EXmlException("Invalid UTF-8 in the answer");
  const xml::TDocument doc(platform::TCodePage::Ansi().FromUtf8(utf8Body));
  if (const xml::TElement* fault = doc.Find("methodResponse/fault")) {
    success = false;
    return DecodeValue(fault->Find("value"));
  }
  success = true;
  // A response without params gives an empty string through DecodeValue's null case.
  return DecodeValue(doc.Find("methodResponse/params/param/value"));
}

// http_ is built from host_ and port_. These are already set, because they are declared before
// http_, and host and port were moved into them.
TClient::TClient(std::string host, int port, std::string proxyHost, int proxyPort, std::string path)
    : host_(std::move(host)),
      port_(port),
      path_(std::move(path)),
      http_(std::make_shared<http::THttpClient>(host_, port_, std::move(proxyHost), proxyPort)) {
  http_->SetMaxBody(kMaxAnswerBytes);
}

xml::TVValue TClient::TryExecute(const std::string& method, const TArgs& args, bool& success) {
  // Encoding happens before lastError_ is cleared and before anything is posted, so an EMarshal
  // leaves the previous error text in place.
  const std::string body = EncodeCallUtf8(method, args);
  lastError_.clear();
  http::IHttpResponseRef response;
  try {
    response = http_->HttpPost(path_, body, nullptr);
  } catch (const platform::ECanceled&) {
    throw;  // Stop is the user's, not the service's failure
  } catch (const std::exception& e) {
    lastError_ = e.what();
    response = nullptr;
  }
  // A transport error or any status other than 200 becomes a fault struct with faultCode -1 and
  // faultString "HTTP Error"; LastError keeps the detail.
  if (!response || response->StatusCode() != 200) {
    if (response) lastError_ = "HTTP status " + std::to_string(response->StatusCode());
    success = false;
    auto fault = std::make_shared<xml::TVHash>();
    fault->Set("faultCode", -1);
    fault->Set("faultString", std::string("HTTP Error"));
    return xml::TVContainerRef(fault);
  }
  // Decoding errors, such as invalid UTF-8 or a bad date, propagate as exceptions.
  return DecodeResponse(response->Body(), success);
}

xml::TVValue TClient::Execute(const std::string& method, const TArgs& args) {
  bool success = false;
  xml::TVValue result = TryExecute(method, args, success);
  if (success) return result;
  const auto fault = xml::AsContainer<xml::TVHash>(result);
  // A fault that is not a struct becomes EFault -1.
  if (!fault) throw EFault(-1, "Invalid fault");
  const xml::TVValue& code = fault->Get("faultCode");
  const xml::TVValue& text = fault->Get("faultString");
  // A missing or non-integer faultCode gives 0, and a missing or non-string faultString gives
  // empty text. Get returns the hash's default for keys it lacks.
  const auto* codeInt = std::get_if<std::int32_t>(&code);
  const auto* textStr = std::get_if<std::string>(&text);
  throw EFault(codeInt ? *codeInt : 0, textStr ? *textStr : std::string());
}

}  // namespace xmlrpc
