/*
 * Implements the three xmlrpc verbs. Call and encode turn each JSON ARG into an xml::TVValue with
 * TJsonReader, and xmlrpc::EncodeCallUtf8 builds the methodCall text from them. Call then posts it
 * through xmlrpc::TClient and prints the answer with WriteJson, and decode prints a saved or piped
 * methodResponse the same way. WriteJson prints doubles, date-times and texts in the forms the
 * reader accepts. A file-scope flag, set by the SIGINT handler that TInterruptScope installs only
 * while a call runs, is what the client's wait callback polls.
 */
#include "app/cli/XmlRpcCommands.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "interchange/HttpUtils.h"
#include "interchange/XMLRPC.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"

namespace cli {

namespace {

// Set only by OnInterrupt and cleared by each TInterruptScope; volatile sig_atomic_t makes the
// handler's write and the wait callback's read well defined.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
  gInterrupted = 1;
}

// While a call runs, Ctrl-C stops it between waits ("Operation Canceled").
class TInterruptScope {
 public:
  // Clearing the flag first keeps a Ctrl-C from an earlier call from cancelling this one. The
  // zero-initialised action leaves sa_flags empty, and the previous disposition goes to old_ for
  // the destructor to restore.
  TInterruptScope() {
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_);
  }
  ~TInterruptScope() { sigaction(SIGINT, &old_, nullptr); }
  TInterruptScope(const TInterruptScope&) = delete;
  TInterruptScope& operator=(const TInterruptScope&) = delete;

 private:
  struct sigaction old_ {};
};

// Deeper JSON than the XML model would accept is refused before recursing.
constexpr int kMaxJsonDepth = 256;

// A JSON text as a value of the variant containers; texts become ANSI.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : s_(text) {}

  xml::TVValue Document() {
    xml::TVValue v = Value(0);
    Blanks();
    if (pos_ != s_.size()) Fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EUsage("bad JSON argument (" + what + " at offset " + std::to_string(pos_) + ")");
  }
  void Blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  bool Take(char c) {
    Blanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  // Dispatches on the first non-blank character. Depth counts the enclosing arrays and objects, so
  // a value inside more than 256 of them fails before recursing further. Anything not a string,
  // container or literal word goes to Number, which reports an unexpected character when nothing
  // numeric is there.
  xml::TVValue Value(int depth) {
    if (depth > kMaxJsonDepth) Fail("nested too deeply");
    Blanks();
    if (pos_ >= s_.size()) Fail("missing value");
    const char c = s_[pos_];
    if (c == '"') return Ansi(String());
    if (c == '[') {
      ++pos_;
      auto array = std::make_shared<xml::TVArray>();
      if (!Take(']')) {
        // A do-while because ']' was not seen, so an element must follow; a trailing comma as in
        // [1,] then fails in Number as an unexpected character.
        do array->Add(Value(depth + 1));
        while (Take(','));
        if (!Take(']')) Fail("expected ] or ,");
      }
      return xml::TVContainerRef(array);
    }
    if (c == '{') {
      ++pos_;
      auto hash = std::make_shared<xml::TVHash>();
      if (!Take('}')) {
        do {
          Blanks();
          if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a member name");
          const std::string key = String();
          if (!Take(':')) Fail("expected :");
          hash->Set(Ansi(key), Value(depth + 1));
        } while (Take(','));
        if (!Take('}')) Fail("expected } or ,");
      }
      // An object with exactly one member named $dateTime becomes a date-time instead of a hash,
      // so such a one-member hash cannot be sent as a hash. The member value is parsed
      // generically, hence the text check here.
      if (hash->Count() == 1 && hash->Pair(0).Key() == "$dateTime") {
        const auto* text = std::get_if<std::string>(&hash->Pair(0).Value());
        if (!text) Fail("$dateTime needs a text");
        return DateTime(*text);
      }
      return xml::TVContainerRef(hash);
    }
    if (Word("true")) return true;
    if (Word("false")) return false;
    if (Word("null")) return std::monostate{};
    return Number();
  }

  // Collects the longest run of digits, signs, dots and exponent letters and lets from_chars judge
  // it. A dot or exponent letter selects double, anything else int32_t: "12" gives 12, "1.5" and
  // "1e3" give doubles, "3000000000" overflows and fails, "1-2" fails because from_chars stops
  // before the second sign, and an out-of-range or non-finite double fails.
  xml::TVValue Number() {
    const std::size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    while (pos_ < s_.size() &&
           std::string_view("0123456789.eE+-").find(s_[pos_]) != std::string_view::npos)
      ++pos_;
    const std::string_view text = s_.substr(start, pos_ - start);
    if (text.empty()) Fail("unexpected character");
    if (text.find_first_of(".eE") != std::string_view::npos) {
      double d = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        Fail("bad number");
      return d;
    }
    std::int32_t i = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    // XML-RPC integers are 32-bit.
    if (ec != std::errc() || end != text.data() + text.size()) Fail("bad or too large integer");
    return i;
  }

  // Called with pos_ on the opening quote; returns with pos_ past the closing one. Unescaped bytes
  // are copied unchanged, so the text stays in the argument's own encoding, which Ansi then takes
  // as UTF-8.
  std::string String() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
      if (pos_ >= s_.size()) Fail("unterminated string");
      const char c = s_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) Fail("unterminated string");
      const char e = s_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t u = Hex4();
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (!Word("\\u")) Fail("lone surrogate");
            const char32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("lone surrogate");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          } else if (u >= 0xDC00 && u <= 0xDFFF) {
            Fail("lone surrogate");
          }
          platform::AppendUtf8(out, u);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  // Exactly four hex digits; the end check rejects a run like "12G4", where from_chars stops after
  // two.
  char32_t Hex4() {
    if (pos_ + 4 > s_.size()) Fail("bad \\u escape");
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, value, 16);
    if (ec != std::errc() || end != s_.data() + pos_ + 4) Fail("bad \\u escape");
    pos_ += 4;
    return static_cast<char32_t>(value);
  }

  // Text the program's code page cannot hold is refused rather than altered.
  std::string Ansi(const std::string& utf8) const {
    const auto& cp = platform::TCodePage::Ansi();
    // Converting back to UTF-8 shows whether anything was lost: a character with no slot in the
    // code page comes back different, and the argument is refused.
    std::string ansi = cp.FromUtf8(utf8);
    if (cp.ToUtf8(ansi) != utf8) Fail("text outside the code page");
    return ansi;
  }

  // Expects exactly 17 characters: fields at offsets 0, 4, 6, 9, 12 and 15 with widths 4, 2, 2, 2,
  // 2, 2, and 'T', ':', ':' at 8, 11 and 14. Each field must parse completely as a number.
  xml::TVValue DateTime(const std::string& text) const {
    int f[6] = {};
    const std::size_t at[6] = {0, 4, 6, 9, 12, 15};
    const std::size_t len[6] = {4, 2, 2, 2, 2, 2};
    bool ok = text.size() == 17 && text[8] == 'T' && text[11] == ':' && text[14] == ':';
    for (int i = 0; ok && i < 6; ++i) {
      const char* b = text.data() + at[i];
      const auto [end, ec] = std::from_chars(b, b + len[i], f[i]);
      ok = ec == std::errc() && end == b + len[i];
    }
    // February gets 29 days so the table is indexed by month alone; the month range is tested
    // before indexing, and the leap test below refuses February 29 outside Gregorian leap years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    ok = ok && f[0] >= 1 && f[1] >= 1 && f[1] <= 12 && f[2] >= 1 && f[2] <= kDays[f[1] - 1] &&
         f[3] < 24 && f[4] < 60 && f[5] < 60;
    const bool leap = (f[0] % 4 == 0 && f[0] % 100 != 0) || f[0] % 400 == 0;
    if (!ok || (f[1] == 2 && f[2] == 29 && !leap)) Fail("bad $dateTime");
    platform::TLocalDateTime t;
    t.Year = f[0];
    t.Month = f[1];
    t.Day = f[2];
    t.Hour = f[3];
    t.Minute = f[4];
    t.Second = f[5];
    return xml::TVDateTime{platform::EncodeDateTime(t)};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Prints a value in the JSON form TJsonReader reads. Alternatives are tested in turn; arrays and
// hashes recurse, a TVariant holder is unwrapped, and anything unmatched prints as null.
void WriteJson(std::ostream& out, const xml::TVValue& v) {
  if (std::holds_alternative<std::monostate>(v)) {
    out << "null";
  } else if (const auto* i = std::get_if<std::int32_t>(&v)) {
    out << *i;
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out << (*b ? "true" : "false");
  } else if (const auto* d = std::get_if<double>(&v)) {
    char buf[40];
    // %.17g gives enough digits to read the same double back. A result without '.' or 'e', such as
    // "2" for 2.0, gets ".0" so it is not read back as an integer.
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    std::string text = buf;
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out << text;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    out << TJsonWriter::Quote(Utf8(*s));
  } else if (const auto* t = std::get_if<xml::TVDateTime>(&v)) {
    const platform::TLocalDateTime x = platform::DecodeDateTime(t->Value);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d", x.Year, x.Month, x.Day, x.Hour,
                  x.Minute, x.Second);
    out << "{\"$dateTime\":\"" << buf << "\"}";
  } else if (auto a = xml::AsContainer<xml::TVArray>(v)) {
    out << '[';
    for (std::size_t n = 0; n < a->Count(); ++n) {
      if (n) out << ',';
      WriteJson(out, a->Item(n));
    }
    out << ']';
  } else if (auto h = xml::AsContainer<xml::TVHash>(v)) {
    out << '{';
    for (std::size_t n = 0; n < h->Count(); ++n) {
      if (n) out << ',';
      out << TJsonWriter::Quote(Utf8(h->Pair(n).Key())) << ':';
      WriteJson(out, h->Pair(n).Value());
    }
    out << '}';
  } else if (auto holder = xml::AsContainer<xml::TVariant>(v)) {
    WriteJson(out, holder->Value());
  } else {
    out << "null";
  }
}

// Parses args[first] onward as JSON, one value each. ARG numbers in messages count from 1 at
// `first`: for call, args[2] is ARG 1.
xmlrpc::TArgs ReadArgs(const std::vector<std::string>& args, std::size_t first) {
  xmlrpc::TArgs out;
  for (std::size_t i = first; i < args.size(); ++i) {
    xml::TVValue v;
    try {
      v = TJsonReader(args[i]).Document();
    } catch (const EUsage& e) {
      throw EUsage("ARG " + std::to_string(i - first + 1) + ": " + e.what());
    }
    out.emplace_back(std::move(v));
  }
  return out;
}

// The call text, with encoding refusals as bad arguments.
std::string EncodeOrRefuse(const std::string& method, const xmlrpc::TArgs& args) {
  try {
    return xmlrpc::EncodeCallUtf8(method, args);
  } catch (const xmlrpc::EMarshal& e) {
    throw EUsage(e.what());
  }
}

int Encode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    out << EncodeOrRefuse(args[0], ReadArgs(args, 1));
    return kExitOk;
  });
}

// An optional leading --proxy HOST:PORT is erased from a copy of the arguments, so URL and METHOD
// sit at 0 and 1 in both forms.
int Call(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::vector<std::string> args = argsIn;
    std::string proxyHost;
    int proxyPort = 0;
    if (!args.empty() && args[0] == "--proxy") {
      if (args.size() < 2) throw EUsage("--proxy needs HOST:PORT");
      const std::string hp = args[1];
      // The last colon splits host from port: "gw:3128" gives host "gw" and port 3128; ":3128"
      // (empty host), "gw:" and "gw:0" are refused.
      const std::size_t colon = hp.rfind(':');
      int port = 0;
      const char* b = hp.data() + (colon == std::string::npos ? hp.size() : colon + 1);
      const auto [end, ec] = std::from_chars(b, hp.data() + hp.size(), port);
      if (colon == std::string::npos || colon == 0 || ec != std::errc() ||
          end != hp.data() + hp.size() || port < 1 || port > 65535)
        throw EUsage("--proxy needs HOST:PORT, not " + hp);
      proxyHost = hp.substr(0, colon);
      proxyPort = port;
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) throw EUsage("xmlrpc call needs URL and METHOD");
    const http::TUrl url = http::ParseUrl(args[0]);
    if (url.Protocol != "http" || url.Host.empty())
      throw EUsage("URL must be http://HOST[:PORT]/PATH, not " + args[0]);
    int port = 80;
    if (!url.Port.empty()) {
      const auto [end, ec] =
          std::from_chars(url.Port.data(), url.Port.data() + url.Port.size(), port);
      if (ec != std::errc() || end != url.Port.data() + url.Port.size() || port < 1 || port > 65535)
        throw EUsage("bad port in " + args[0]);
    }
    const xmlrpc::TArgs callArgs = ReadArgs(args, 2);
    EncodeOrRefuse(args[1], callArgs);  // refuse before connecting
    xmlrpc::TClient client(url.Host, port, proxyHost, proxyPort,
                           (url.Path.empty() ? std::string("/") : url.Path) + url.Document);
    // The handler is installed only after every refusal, and the scope ends when the lambda
    // returns, so SIGINT handling is restored on any exit. The wait callback returns false once
    // Ctrl-C has set the flag.
    const TInterruptScope interrupt;
    client.Http().SetOnWait([] { return gInterrupted == 0; });
    try {
      WriteJson(out, client.Execute(args[1], callArgs));
    } catch (const xmlrpc::EFault& e) {
      err << Utf8(e.what()) << '\n';
      if (!client.LastError().empty()) PrintError(err, client.LastError());
      return kExitFailure;
    }
    out << '\n';
    return kExitOk;
  });
}

int Decode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::string body;
    if (args[0] == "-") {
      // Reads at most one byte past the limit: an endless input ends the read.
      constexpr std::size_t kLimit = xmlrpc::TClient::kMaxAnswerBytes;
      char chunk[65536];
      // A short last chunk still reports its bytes through gcount and is appended; the next read
      // yields none and the loop ends.
      while (body.size() <= kLimit && std::cin.read(chunk, sizeof chunk).gcount() > 0) {
        body.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
      }
      if (body.size() > kLimit) throw EUsage("-: answer too large");
    } else {
      body = ReadInputFile(args[0], xmlrpc::TClient::kMaxAnswerBytes);
    }
    bool success = false;
    xml::TVValue value;
    try {
      // `success` tells whether the answer was a normal result; false prints as "fault":true. Any
      // exception from decoding becomes a usage error naming the input.
      value = xmlrpc::DecodeResponse(body, success);
    } catch (const std::exception& e) {
      throw EUsage(args[0] + ": " + e.what());
    }
    out << "{\"fault\":" << (success ? "false" : "true") << ",\"value\":";
    WriteJson(out, value);
    out << "}\n";
    return kExitOk;
  });
}

// Passed as the last field of the two entries whose ARG lists have no fixed length.
constexpr std::size_t kAnyNumber = 100000;

constexpr TCommand kCommands[] = {
    {"xmlrpc call", "[--proxy H:P] URL METHOD [ARG...]", "calls METHOD, prints the result as JSON",
     2, &Call, kAnyNumber},
    {"xmlrpc encode", "METHOD [ARG...]", "the methodCall text of a call", 1, &Encode, kAnyNumber},
    {"xmlrpc decode", "FILE|-", "a methodResponse as JSON", 1, &Decode},
};

}  // namespace

std::span<const TCommand> XmlRpcCommands() {
  return kCommands;
}

}  // namespace cli
