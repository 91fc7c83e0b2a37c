// XML-RPC encoding and decoding: the "double" text, the decoding rules, and
// Python's xmlrpc as an independent peer in both directions and as a server.

#include "interchange/XMLRPC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "support/ChildProcess.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace xmlrpc {
namespace {

using testsupport::RunPython;
using testsupport::TTempDir;

// FormatDouble rounds to 15 significant digits and drops trailing zeros. It switches to E
// notation, with no plus sign or padding, when the rounded value is below 1e-5 or at least 1e15.
// So 1234567890123456 becomes "1.23456789012346E15", while 123456789012345 stays plain.
// 999999999999999.9 rounds to 1e15 and so takes E form. Non-finite values throw EMarshal.
TEST(XmlRpcDouble, ShortestFormOfFifteenDigits) {
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},
      {1e-6, "1E-6"},
      {1e20, "1E20"},
      {1234567890123456.0, "1.23456789012346E15"},
      {123456789012345.0, "123456789012345"},
      {0.00001, "0.00001"},
      {0.000009, "9E-6"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {100.0, "100"},
      {1.0 / 3.0, "0.333333333333333"},
      {999999999999999.9, "1E15"},
      {-1.5e-300, "-1.5E-300"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatDouble(value), text) << value;
  EXPECT_THROW(FormatDouble(std::numeric_limits<double>::quiet_NaN()), EMarshal);
  EXPECT_THROW(FormatDouble(std::numeric_limits<double>::infinity()), EMarshal);
}

TEST(XmlRpcDouble, AgreesWithPythonOnFifteenDigits) {
  // The seed is fixed so any failure can be repeated.
  std::mt19937_64 rng(7);
  std::string lines;
  std::vector<double> values;
  for (int i = 0; i < 400; ++i) {
    double v;
    // Random bit patterns are redrawn until finite.
    do {
      const std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    // Every odd value is instead an integer below 100000 scaled by 2^-40 to 2^19, which gives
    // short, exact texts.
    if (i % 2)
      v = std::ldexp(static_cast<double>(rng() % 100000), static_cast<int>(rng() % 60) - 40);
    values.push_back(v);
    char buf[40];
    // %a hex text lets Python rebuild the exact double to compare with.
    std::snprintf(buf, sizeof buf, "%a", v);
    lines += std::string(buf) + " " + FormatDouble(v) + "\n";
  }
  TTempDir dir;
  // Python checks: the text reads back as the value rounded to 15 digits,
  // and no shorter text would do.
  const std::string out = RunPython(R"PY(
import sys
bad = 0
for line in open(sys.argv[1]):
    h, text = line.split()
    v = float.fromhex(h)
    want = float('%.15g' % v)
    if float(text) != want: bad += 1; print('value', h, text)
    digits = text.lstrip('-').split('E')[0].replace('.', '').strip('0')
    for n in range(1, len(digits)):
        if float('%.*g' % (n, v)) == want: bad += 1; print('longer', h, text); break
    if ('E' in text) != (abs(want) < 1e-5 or abs(want) >= 1e15): bad += 1; print('form', h, text)
print('bad', bad)
)PY",
                                    {dir.Write("d.txt", lines)});
  // The script prints one line per failing value, then its count, so any failure makes the whole
  // text differ.
  EXPECT_EQ(out, "bad 0\n");
}

TEST(XmlRpcDecode, RulesOfTheValueElement) {
  const auto decode = [](const std::string& inner) {
    const xml::TDocument doc("<value>" + inner + "</value>");
    return DecodeValue(doc.Find("value"));
  };
  // Text with no type element is a string. Only "1" is a true boolean; "true" reads as false.
  EXPECT_EQ(std::get<std::string>(decode("abc")), "abc");
  EXPECT_EQ(std::get<bool>(decode("<boolean>true</boolean>")), false);
  EXPECT_EQ(std::get<bool>(decode("<boolean>1</boolean>")), true);
  EXPECT_EQ(std::get<std::int32_t>(decode("<i4>-12</i4>")), -12);
  // Integers that do not parse or do not fit in 32 bits decode as 0 instead of throwing.
  EXPECT_EQ(std::get<std::int32_t>(decode("<int>x1</int>")), 0);
  EXPECT_EQ(std::get<std::int32_t>(decode("<int>99999999999</int>")), 0);
  EXPECT_EQ(std::get<double>(decode("<double>1e-06</double>")), 1e-6);
  // Non-finite, out-of-range, blank or hex doubles decode as 0.0, while outer blanks and a leading
  // plus are accepted.
  for (const char* notANumber : {"zz", "inf", "nan", "-inf", "1e999", " ", "0x10"})
    EXPECT_EQ(std::get<double>(decode(std::string("<double>") + notANumber + "</double>")), 0.0)
        << notANumber;
  EXPECT_EQ(std::get<double>(decode("<double> +2.5 </double>")), 2.5);
  // base64 content stays as its encoded text.
  EXPECT_EQ(std::get<std::string>(decode("<base64>aGk=</base64>")), "aGk=");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decode("<nil/>")));
  const xml::TVValue dt = decode("<dateTime.iso8601>20040307T09:05:03</dateTime.iso8601>");
  const platform::TLocalDateTime t = platform::DecodeDateTime(std::get<xml::TVDateTime>(dt).Value);
  // Packing the date and time into single numbers, 20040307 and 90503, compares all six parts in
  // one assertion each.
  EXPECT_EQ(t.Year * 10000 + t.Month * 100 + t.Day, 20040307);
  EXPECT_EQ(t.Hour * 10000 + t.Minute * 100 + t.Second, 90503);
  // The refused texts are an impossible day, month and hour, and text that is no date at all; each
  // throws EConvertError.
  for (const char* bad : {"20040230T09:05:03", "20041307T00:00:00", "20040307T25:00:00", "x"})
    EXPECT_THROW(decode(std::string("<dateTime.iso8601>") + bad + "</dateTime.iso8601>"),
                 EConvertError)
        << bad;
  // Members without a name are skipped; a missing value is an empty string.
  const auto hash = xml::AsContainer<xml::TVHash>(
      decode("<struct><member><name>a</name></member><member><name></name><value>1</value></member>"
             "</struct>"));
  ASSERT_TRUE(hash);
  ASSERT_EQ(hash->Count(), 1u);
  EXPECT_EQ(std::get<std::string>(hash->Get("a")), "");
}

TEST(XmlRpcEncode, RefusesWhatCannotBeSent) {
  // Each kind of argument that cannot travel gets its own EMarshal message, compared exactly.
  const std::pair<TArg, const char*> cases[] = {
      {xml::TVValue{}, "cannot marshal varEmpty"},
      {TNull{}, "cannot marshal varNull"},
      {TPointer{}, "cannot marshal pointer"},
      {TClassRef{}, "cannot marshal Class"},
      {TInterface{}, "cannot marshal interface"},
      {TObject{"TButton"}, "cannot marshal TButton"},
      {xml::TVValue{xml::TVContainerRef(std::make_shared<xml::TVContainer>())},
       "cannot marshal varUnknown"},
  };
  for (const auto& [arg, message] : cases) {
    try {
      EncodeCall("m", {arg});
      ADD_FAILURE() << message;
    } catch (const EMarshal& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // Nesting is bounded by what the parser reads back.
  const auto nested = [](int levels) {
    xml::TVValue v = 1;
    for (int i = 0; i < levels; ++i) {
      auto a = std::make_shared<xml::TVArray>();
      a->Add(v);
      v = xml::TVContainerRef(a);
    }
    return v;
  };
  // 168 nested arrays still encode, and one more level is refused.
  const xml::TDocument deepest(EncodeCall("m", {nested(168)}));
  EXPECT_NE(deepest.Find("methodCall/params/param/value/array"), nullptr);
  EXPECT_THROW(EncodeCall("m", {nested(169)}), EMarshal);
  EXPECT_THROW(EncodeCall("m", {nested(1000)}), EMarshal);
  // Strings lists, currencies and 64-bit integers have their own texts.
  const std::string call = EncodeCall(
      "m", {std::vector<std::string>{"a", "b"}, TCurrency{12345}, std::int64_t{-7}, true});
  const xml::TDocument doc(call);
  EXPECT_EQ(std::get<std::string>(DecodeValue(doc.Find("methodCall/params/param/value"))),
            "a\r\nb\r\n");
  EXPECT_NE(call.find("<double>1.2345</double>"), std::string::npos);
  EXPECT_NE(call.find("<int>-7</int>"), std::string::npos);
  EXPECT_NE(call.find("<boolean>1</boolean>"), std::string::npos);
}

// ------------------------------------------------------------- Python as peer

// A canonical text of a value, produced the same way by the Python scripts.
std::string Hex(const std::string& bytes) {
  // Lowercase two-digit hex per byte, the same text Python's bytes.hex() gives.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string Canon(const xml::TVValue& v) {
  // Strings and hash keys are turned from the ANSI code page into UTF-8 before hexing, to match
  // Python's str.encode('utf-8'). Doubles use %.17g, so both sides show the exact value. Arrays
  // and hashes recurse in stored order.
  const auto& cp = platform::TCodePage::Ansi();
  if (const auto* i = std::get_if<std::int32_t>(&v)) return "i" + std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "b1" : "b0";
  if (const auto* s = std::get_if<std::string>(&v)) return "s" + Hex(cp.ToUtf8(*s));
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "d%.17g", *d);
    return buf;
  }
  if (const auto* t = std::get_if<xml::TVDateTime>(&v)) {
    const platform::TLocalDateTime x = platform::DecodeDateTime(t->Value);
    char buf[40];
    std::snprintf(buf, sizeof buf, "t%04d%02d%02dT%02d:%02d:%02d", x.Year, x.Month, x.Day, x.Hour,
                  x.Minute, x.Second);
    return buf;
  }
  if (auto a = xml::AsContainer<xml::TVArray>(v)) {
    std::string out = "[";
    for (std::size_t i = 0; i < a->Count(); ++i) out += (i ? "," : "") + Canon(a->Item(i));
    return out + "]";
  }
  if (auto h = xml::AsContainer<xml::TVHash>(v)) {
    std::string out = "{";
    for (std::size_t i = 0; i < h->Count(); ++i)
      out += (i ? "," : "") + Hex(cp.ToUtf8(h->Pair(i).Key())) + ":" + Canon(h->Pair(i).Value());
    return out + "}";
  }
  return "?";
}

// The Python twin of Canon. bool is tested before int because a Python bool is also an int.
const char* kPythonCanon = R"PY(
import xmlrpc.client as x
def canon(v):
    if isinstance(v, bool): return 'b1' if v else 'b0'
    if isinstance(v, int): return 'i%d' % v
    if isinstance(v, float): return 'd%.17g' % v
    if isinstance(v, str): return 's' + v.encode('utf-8').hex()
    if isinstance(v, x.DateTime): return 't' + v.value
    if isinstance(v, list): return '[' + ','.join(canon(i) for i in v) + ']'
    if isinstance(v, dict):
        return '{' + ','.join(k.encode('utf-8').hex() + ':' + canon(i) for k, i in v.items()) + '}'
    return '?' + repr(v)
)PY";

// Windows-1252 text as the model carries it: no outer blanks, no control
// characters, no "]" (a "]]>" in text is not XML).
std::string RandomText(std::mt19937& rng, bool nonEmpty) {
  // The alphabet is printable ASCII without ']', plus the high bytes minus those the Python side
  // drops: the ones cp1252 cannot decode, and 0xA0.
  static const std::string alphabet = [] {
    std::string a;
    for (int c = 0x20; c < 0x7F; ++c)
      if (c != ']') a += static_cast<char>(c);
    for (int c = 0x80; c <= 0xFF; ++c)
      if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != 0xA0)
        a += static_cast<char>(c);
    return a;
  }();
  std::string s;
  // Lengths are 0 to 11, or 1 to 12 when nonEmpty, before trimming. A name trimmed to nothing
  // becomes "k", because the decoder skips members with empty names.
  const std::size_t n = rng() % 12 + (nonEmpty ? 1 : 0);
  for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (nonEmpty && s.empty()) s = "k";
  return s;
}

xml::TVValue RandomValue(std::mt19937& rng, int depth) {
  // Below depth 6 all eight kinds can be drawn; from depth 6 only the six scalar kinds can, so
  // nesting stops there. Cases 3 and 4 both give strings, doubling their share.
  const auto kind = static_cast<unsigned>(rng() % (depth < 6 ? 8u : 6u));
  switch (kind) {
    case 0:
      return static_cast<std::int32_t>(rng());
    case 1:
      return (rng() % 2) == 0;
    case 2:
      // The double is a 32-bit integer scaled by 2^-60 to 2^19.
      return std::ldexp(static_cast<double>(static_cast<std::int32_t>(rng())),
                        static_cast<int>(rng() % 80) - 60);
    case 3:
    case 4:
      return RandomText(rng, false);
    case 5: {
      platform::TLocalDateTime t;
      t.Year = 1900 + static_cast<int>(rng() % 200);
      t.Month = 1 + static_cast<int>(rng() % 12);
      // Days stop at 28, so every month's date is valid.
      t.Day = 1 + static_cast<int>(rng() % 28);
      t.Hour = static_cast<int>(rng() % 24);
      t.Minute = static_cast<int>(rng() % 60);
      t.Second = static_cast<int>(rng() % 60);
      return xml::TVDateTime{platform::EncodeDateTime(t)};
    }
    case 6: {
      auto a = std::make_shared<xml::TVArray>();
      for (auto i = static_cast<unsigned>(rng() % 4); i > 0; --i)
        a->Add(RandomValue(rng, depth + 1));
      return xml::TVContainerRef(a);
    }
    default: {
      auto h = std::make_shared<xml::TVHash>();
      for (auto i = static_cast<unsigned>(rng() % 4); i > 0; --i)
        h->Set(RandomText(rng, true), RandomValue(rng, depth + 1));
      return xml::TVContainerRef(h);
    }
  }
}

// Doubles travel as 15 digits; the canonical form compares what arrives.
xml::TVValue AsSent(const xml::TVValue& v) {
  // The double is replaced by what reading FormatDouble's text gives back, recursing through
  // containers, so expected values match what was actually sent.
  if (const auto* d = std::get_if<double>(&v)) return std::stod(FormatDouble(*d));
  if (auto a = xml::AsContainer<xml::TVArray>(v)) {
    auto out = std::make_shared<xml::TVArray>();
    for (std::size_t i = 0; i < a->Count(); ++i) out->Add(AsSent(a->Item(i)));
    return xml::TVContainerRef(out);
  }
  if (auto h = xml::AsContainer<xml::TVHash>(v)) {
    auto out = std::make_shared<xml::TVHash>();
    for (std::size_t i = 0; i < h->Count(); ++i)
      out->Set(h->Pair(i).Key(), AsSent(h->Pair(i).Value()));
    return xml::TVContainerRef(out);
  }
  return v;
}

TEST(XmlRpcPeer, PythonReadsWhatWeEncode) {
  std::mt19937 rng(2026);
  TTempDir dir;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    TArgs args;
    std::string canon;
    // Each of the 40 calls gets 1 to 4 arguments. Python loads each file and prints the method
    // name and the canonical parameters.
    for (auto n = static_cast<unsigned>(rng() % 4 + 1); n > 0; --n) {
      const xml::TVValue v = RandomValue(rng, 0);
      args.emplace_back(v);
      canon += (canon.empty() ? "" : " ") + Canon(AsSent(v));
    }
    dir.Write(std::to_string(i) + ".xml", EncodeCallUtf8("echo.m" + std::to_string(i), args));
    expected.push_back("echo.m" + std::to_string(i) + " " + canon);
  }
  const std::string out = RunPython(std::string(kPythonCanon) + R"PY(
import sys
for i in range(int(sys.argv[2])):
    params, name = x.loads(open('%s/%d.xml' % (sys.argv[1], i), 'rb').read())
    print(name, ' '.join(canon(p) for p in params))
)PY",
                                    {dir.Path(), std::to_string(expected.size())});
  std::string want;
  for (const auto& line : expected) want += line + "\n";
  EXPECT_EQ(out, want);
}

TEST(XmlRpcPeer, WeReadWhatPythonEncodes) {
  TTempDir dir;
  // Python generates with the same kind, depth and text rules as RandomValue. It writes 40
  // responses and two faults whose messages carry XML-special characters and a non-ASCII letter,
  // and prints its own canonical form of each.
  const std::string out = RunPython(std::string(kPythonCanon) + R"PY(
import random, sys, datetime
r = random.Random(11)
chars = [c for c in bytes(range(0x20, 0x100)).decode('cp1252', 'ignore')
         if c not in ']\x7f\xa0']
def text(nonempty):
    s = ''.join(r.choice(chars) for _ in range(r.randrange(12) + nonempty)).strip(' ')
    return s or ('k' if nonempty else '')
def value(depth):
    k = r.randrange(8 if depth < 6 else 6)
    if k == 0: return r.randrange(-2**31, 2**31)
    if k == 1: return r.random() < 0.5
    if k == 2: return r.uniform(-1e6, 1e6) * 10 ** r.randrange(-20, 20)
    if k in (3, 4): return text(0)
    if k == 5: return x.DateTime(datetime.datetime(r.randrange(1900, 2100), r.randrange(1, 13),
                                r.randrange(1, 29), r.randrange(24), r.randrange(60), r.randrange(60)))
    if k == 6: return [value(depth + 1) for _ in range(r.randrange(4))]
    return {text(1): value(depth + 1) for _ in range(r.randrange(4))}
for i in range(40):
    v = value(0)
    open('%s/%d.xml' % (sys.argv[1], i), 'wb').write(
        x.dumps((v,), methodresponse=True).encode('utf-8'))
    print('ok', canon(v))
faults = [(4, 'bad "password" & <more>'), (-32601, 'no such method \u00e9')]
for i, (code, msg) in enumerate(faults):
    open('%s/f%d.xml' % (sys.argv[1], i), 'wb').write(
        x.dumps(x.Fault(code, msg), methodresponse=True).encode('utf-8'))
    print('fault', canon({'faultCode': code, 'faultString': msg}))
)PY",
                                    {dir.Path()});
  std::string ours;
  for (int i = 0; i < 40; ++i) {
    // success starts false for responses and true for faults, so a DecodeResponse that never set
    // it would fail the comparison.
    bool success = false;
    const xml::TVValue v = DecodeResponse(dir.Read(std::to_string(i) + ".xml"), success);
    ours += std::string(success ? "ok " : "fault ") + Canon(v) + "\n";
  }
  for (int i = 0; i < 2; ++i) {
    bool success = true;
    const xml::TVValue v = DecodeResponse(dir.Read("f" + std::to_string(i) + ".xml"), success);
    ours += std::string(success ? "ok " : "fault ") + Canon(v) + "\n";
  }
  EXPECT_EQ(ours, out);
}

// Python's own server echoes what it was sent.
TEST(XmlRpcPeer, CallsAPythonServer) {
  TTempDir dir;
  // The server binds port 0 and prints the port the system chose, which the client reads from its
  // first output line.
  const std::string script = dir.Write("echo.py", R"PY(
import sys
from xmlrpc.server import SimpleXMLRPCServer
s = SimpleXMLRPCServer(('127.0.0.1', 0), logRequests=False)
s.register_function(lambda *a: list(a), 'echo')
def fail(code, text): raise __import__('xmlrpc.client').client.Fault(code, text)
s.register_function(fail, 'fail')
print(s.server_address[1], flush=True)
s.serve_forever()
)PY");
  const char* python = std::getenv("VTA_PYTHON");
  // VTA_PYTHON picks the interpreter when set and non-empty.
  testsupport::TChildProcess server({python && *python ? python : "/usr/bin/python3", script});
  const auto portLine = server.ReadLine(10000);
  ASSERT_TRUE(portLine);
  TClient client("127.0.0.1", std::stoi(*portLine), "", 0, "/RPC2");

  std::mt19937 rng(5);
  for (int i = 0; i < 10; ++i) {
    const xml::TVValue v = RandomValue(rng, 0);
    // The second argument's '+', '&' and '=' check that the text is escaped, not form-encoded.
    const xml::TVValue back = client.Execute("echo", {v, std::string("a+b&c=d")});
    const auto list = xml::AsContainer<xml::TVArray>(back);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2u);
    EXPECT_EQ(Canon(list->Item(0)), Canon(AsSent(v)));
    EXPECT_EQ(std::get<std::string>(list->Item(1)), "a+b&c=d");
  }
  try {
    // The fault's code and text, including a non-ASCII byte, must come back in EFault's message
    // unchanged.
    client.Execute("fail", {7, std::string("Wrong password \xe4")});
    ADD_FAILURE() << "no fault";
  } catch (const EFault& e) {
    EXPECT_EQ(e.FaultCode(), 7);
    EXPECT_STREQ(e.what(), "Fault 7: Wrong password \xe4");
  }
  server.Kill();
}

}  // namespace
}  // namespace xmlrpc
