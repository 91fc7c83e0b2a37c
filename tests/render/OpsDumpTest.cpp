// The ops line format: what FormatOpLine writes Python's json module reads as
// the same values, and ParseOpLine reads back what either wrote.

#include "render/OpsDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "support/Python.h"

namespace {

using render::EOpsFormat;
using render::FormatOpLine;
using render::ParseOpLine;
using render::TOp;

TOp Sample() {
  TOp op;
  op.Add("page", int64_t{3})
      .Add("op", std::string("text"))
      .Add("x", int64_t{-12})
      .Add("angle", 90.5)
      .Add("whole", 2.0)
      .Add("tiny", 1e-7)
      .Add("bold", true)
      .Add("text", std::string("a \"quote\" \\ back\x01\x1f tab\t \xE2\x82\xAC \xF0\x9F\x98\x80"));
  return op;
}

TEST(OpsLine, RoundTripsThroughItselfAndThroughPython) {
  const TOp op = Sample();
  const std::string line = FormatOpLine(op);
  // A newline inside would split the op across lines, so the control bytes and tab in the text
  // must come out of the formatter escaped.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const TOp back = ParseOpLine(line);
  EXPECT_EQ(back.Int("page"), 3);
  EXPECT_EQ(back.Text("op"), "text");
  EXPECT_EQ(back.Int("x"), -12);
  EXPECT_EQ(back.Real("angle"), 90.5);
  EXPECT_EQ(back.Real("whole"), 2.0);
  EXPECT_THROW(back.Int("whole"), EOpsFormat);  // a real stays a real
  EXPECT_EQ(back.Real("tiny"), 1e-7);
  EXPECT_TRUE(back.Bool("bold"));
  EXPECT_EQ(back.Text("text"), std::get<std::string>(op.Fields().back().Value));
  // Reformatting the parsed op gives the same line byte for byte, which needs the field order kept
  // and every value read back exactly.
  EXPECT_EQ(FormatOpLine(back), line);

  // Python reads the same values and writes a line we read back alike.
  const std::string python = testsupport::RunPython(R"(
import json, sys
d = json.loads(sys.argv[1])
assert type(d['x']) is int and type(d['angle']) is float and type(d['whole']) is float
print(json.dumps(d, ensure_ascii=True))
)",
                                                    {line});
  // The script's asserts make Python read x as int and angle and whole as float, so 2.0 must be
  // written with a point or an exponent; the output must hold at least the newline that print
  // adds.
  ASSERT_FALSE(python.empty());
  const TOp fromPython = ParseOpLine(python.substr(0, python.size() - 1));
  EXPECT_EQ(FormatOpLine(fromPython), line);
}

// Each row pairs a line that ParseOpLine must refuse with a fragment its EOpsFormat message must
// contain. The rows cover broken structure, null, array or object values, duplicate or unquoted
// keys, bad escapes, invalid UTF-8, raw control bytes and malformed or out-of-range numbers.
TEST(OpsLine, RefusesWhatIsNoFlatObjectOfKnownValues) {
  const struct {
    const char* Line;
    const char* Message;
  } rows[] = {
      {"", "expected '{'"},
      {"[1]", "expected '{'"},
      {"{\"a\":1", "expected '}'"},
      {"{\"a\":1} x", "text after the object"},
      {"{\"a\":null}", "no number, text, true or false"},
      {"{\"a\":[1]}", "no number, text, true or false"},
      {"{\"a\":{\"b\":1}}", "no number, text, true or false"},
      {"{\"a\":1,\"a\":2}", "given twice"},
      {"{a:1}", "expected a text"},
      {"{\"a\":\"x}", "without its closing quote"},
      {"{\"a\":\"\\q\"}", "unknown escape"},
      {"{\"a\":\"\\ud800\"}", "lone surrogate"},
      {"{\"a\":\"\\u12\"}", "\\u escape"},
      {"{\"a\":\"\xC3\"}", "not UTF-8"},
      {"{\"a\":\"\xED\xA0\x80\"}", "not UTF-8"},
      {"{\"a\":\"\x01\"}", "control character"},
      {"{\"a\":1.2.3}", "malformed number"},
      {"{\"a\":1e999}", "malformed number"},
      {"{\"a\":--1}", "malformed number"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Line);
    try {
      ParseOpLine(row.Line);
      ADD_FAILURE() << "accepted";
    } catch (const EOpsFormat& e) {
      EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
    }
  }
}

TEST(OpsLine, FieldAccessNamesWhatIsWrong) {
  // big lies beyond 32 bits yet is still a whole number, so only the bounds given to Int refuse
  // it.
  const TOp op = ParseOpLine(R"({"page":1,"op":"line","x1":5,"text":"t","big":99999999999})");
  EXPECT_EQ(op.Real("x1"), 5.0);  // a whole number serves as a real
  const struct {
    std::function<void()> Access;
    const char* Message;
  } rows[] = {
      {[&] { op.Int("x2"); }, "no field \"x2\""},
      {[&] { op.Int("text"); }, "\"text\" is a text, not a whole number"},
      {[&] { op.Text("x1"); }, "\"x1\" is a whole number, not a text"},
      {[&] { op.Bool("op"); }, "not true or false"},
      {[&] { op.Int("big", 0, 1000000); }, "outside 0..1000000"},
  };
  for (const auto& row : rows) {
    try {
      row.Access();
      ADD_FAILURE() << row.Message;
    } catch (const EOpsFormat& e) {
      EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
    }
  }
}

// Random values survive the round trip exactly.
TEST(OpsLine, RandomValuesRoundTrip) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 500; ++round) {
    TOp op;
    op.Add("i", static_cast<int64_t>(rng()));
    // A mantissa in -500000..499999 times a power of two in 2^-40..2^39 is always an exact double.
    // For example, 3 times 2^-2 is 0.75. The exact compare below therefore needs the formatter to
    // write enough digits to restore every bit.
    op.Add("r", std::ldexp(static_cast<double>(rng() % 1000000) - 500000.0,
                           static_cast<int>(rng() % 80) - 40));
    std::string text;
    for (int k = 0; k < 20; ++k) {
      const char32_t u = static_cast<char32_t>(rng() % 0x3000);
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      // UTF-8 by hand: one byte below 0x80, two below 0x800, three otherwise. For example, 0xE9
      // gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
      if (u < 0x80) {
        text += static_cast<char>(u);
      } else if (u < 0x800) {
        text += static_cast<char>(0xC0 | (u >> 6));
        text += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (u >> 12));
        text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    op.Add("t", text);
    const std::string line = FormatOpLine(op);
    const TOp back = ParseOpLine(line);
    ASSERT_EQ(FormatOpLine(back), line);
    // Fields keep insertion order, so index 1 is r.
    ASSERT_EQ(back.Real("r"), std::get<double>(op.Fields()[1].Value));
    ASSERT_EQ(back.Text("t"), text);
  }
}

}  // namespace
