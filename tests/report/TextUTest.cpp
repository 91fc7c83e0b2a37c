// The report text reader: lines, alternatives, markers, integers, the section
// lookup, the file pair and the buffered writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interchange/Compress.h"
#include "platform/OsError.h"
#include "report/TextU.h"
#include "support/TempDir.h"

namespace {

using report::TCompressedTextFile;
using report::TSectionIndex;
using report::TSectionStatus;

// Byte that opens and closes an alternatives run; inside a run, slashes separate the choices, and
// SelectAlternative keeps one of them.
const std::string kAlt = "\x18";

// Rewinds first, so the lines come from the start of the text whatever was read before, then
// collects ReadLine results until Eof.
std::vector<std::string> AllLines(TCompressedTextFile& file) {
  std::vector<std::string> lines;
  file.Rewind();
  while (!file.Eof()) lines.push_back(file.ReadLine());
  return lines;
}

// Filtering and the first/second choice are set before OpenText, so the whole text is read under
// those settings.
std::vector<std::string> LinesOf(const std::string& text, bool filter = false, bool first = true) {
  TCompressedTextFile file;
  file.EnableAlternatives(filter);
  file.SetFirstAlternative(first);
  file.OpenText(text);
  return AllLines(file);
}

// Produces the locked form that Open must recognise: the text compressed with Lh5 under the report
// text key.
std::string Locked(const std::string& text) {
  Compress::TCompress compress;
  compress.Key = Compress::kReportTextKey;
  std::string out;
  compress.Compress(text, out, Compress::TMethod::Lh5);
  return out;
}

// --- Lines ---------------------------------------------------------------------

struct TLineCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Lines;
};

// Lines are cut at LF or after 1024 bytes, and CRs are dropped everywhere. For example, 1500 x's
// give one 1024-byte piece and one 1500 - 1024 = 476-byte piece.
TEST(TextReader, LinesTable) {
  const std::string l1500(1500, 'x');
  const std::string l1024(1024, 'y');
  // A line of exactly 1024 bytes followed by CRLF gives no extra empty line. A CR inside a line
  // does not count towards the limit, so 600 + 424 bytes around a CR still fit in one line.
  const std::vector<TLineCase> cases = {
      {"EmptyTextHasNoLines", "", {}},
      {"CrLfEndsLineLikeLf", "a\r\nb\r\n", {"a", "b"}},
      {"CrInsideLineIsDropped", "a\rb\r\rc\n", {"abc"}},
      {"CrAloneIsNoLineEnd", "a\rb", {"ab"}},
      {"LastLineWithoutLf", "one\ntwo", {"one", "two"}},
      {"EmptyLinesKept", "\n\nx\n", {"", "", "x"}},
      {"LongLineSplitAt1024",
       l1500 + "\nz\n",
       {std::string(1024, 'x'), std::string(476, 'x'), "z"}},
      {"LineOfExactly1024LeavesNoEmptyLine", l1024 + "\r\nz\n", {l1024, "z"}},
      {"CrDoesNotCountTowardsTheLimit",
       std::string(600, 'a') + "\r" + std::string(424, 'a') + "\n",
       {std::string(1024, 'a')}},
      {"TwoFullPieces",
       std::string(2048, 'q') + "\n",
       {std::string(1024, 'q'), std::string(1024, 'q')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LinesOf(c.Text), c.Lines);
  }
}

// Reading past the end is harmless: ReadLine returns an empty line and Eof stays true.
TEST(TextReader, ReadLineAtEndGivesEmptyAndKeepsEof) {
  TCompressedTextFile file;
  file.OpenText("x\n");
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadLine(), "x");
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.ReadLine(), "");
  // "x\n" is two bytes, so the position stops at the text size. Seek(1000) clamps to that same
  // size rather than moving past it.
  EXPECT_EQ(file.Position(), 2u);
  file.Seek(1000);
  EXPECT_EQ(file.Position(), 2u);
  EXPECT_TRUE(file.Eof());
}

// --- Alternatives --------------------------------------------------------------

struct TAltCase {
  const char* Name;
  std::string Line;
  int Index;
  std::string Expected;
};

// Index 0 keeps the text before the first slash of each run, and index 1 keeps the text after it.
// A run with no such alternative yields nothing. Slashes outside runs are untouched, and a run
// with no closing byte is left as it stands.
TEST(TextReader, SelectAlternativeTable) {
  const std::vector<TAltCase> cases = {
      {"FirstOfTwo", "said " + kAlt + "he/she" + kAlt + " was", 0, "said he was"},
      {"SecondOfTwo", "said " + kAlt + "he/she" + kAlt + " was", 1, "said she was"},
      {"SingleAlternativeSecondIsEmpty", "a" + kAlt + "only" + kAlt + "b", 1, "ab"},
      {"SingleAlternativeFirst", "a" + kAlt + "only" + kAlt + "b", 0, "aonlyb"},
      {"ThreeAlternativesSecond", kAlt + "x/y/z" + kAlt, 1, "y"},
      {"SeparatorAfterRunNotUsed", kAlt + "him" + kAlt + " a/b", 1, " a/b"},
      {"TwoRunsOneLine", kAlt + "he/she" + kAlt + " " + kAlt + "his/her" + kAlt, 1, "she her"},
      {"UnclosedRunKeepsRest", "go " + kAlt + "he/she", 1, "go he/she"},
      {"SecondRunUnclosed", kAlt + "a/b" + kAlt + "-" + kAlt + "c/d", 0, "a-c/d"},
      {"EmptyRun", "x" + kAlt + kAlt + "y", 0, "xy"},
      {"NoRunUnchanged", "plain a/b text", 1, "plain a/b text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(report::SelectAlternative(c.Line, c.Index), c.Expected);
  }
}

// Lines are returned raw unless alternatives are enabled. The trailing CRLF never reaches the
// returned line in any of the three modes.
TEST(TextReader, FilteringAppliesOnlyWhenEnabled) {
  const std::string text = "He " + kAlt + "he/she" + kAlt + "\r\n";
  EXPECT_EQ(LinesOf(text, false), std::vector<std::string>{"He " + kAlt + "he/she" + kAlt});
  EXPECT_EQ(LinesOf(text, true, true), std::vector<std::string>{"He he"});
  EXPECT_EQ(LinesOf(text, true, false), std::vector<std::string>{"He she"});
}

// --- ReadInteger ---------------------------------------------------------------

TEST(TextReader, ReadIntegerTable) {
  const struct {
    const char* Line;
    int32_t Value;
  } cases[] = {
      {"42", 42},
      {"42abc", 42},
      {"", 0},
      {"abc", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"$", 0},
      {"  17", 17},
      {"-5", -5},
      {"+8", 8},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7fffffff", INT32_MAX},
      {"12 34", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    TCompressedTextFile file;
    file.OpenText(std::string(c.Line) + "\r\n");
    EXPECT_EQ(file.ReadInteger(), c.Value);
  }
}

// --- SkipToMarker --------------------------------------------------------------

struct TSkipCase {
  const char* Name;
  std::string Text;
  char Marker;
  int Count;
  bool Eof;
  std::string NextLine;  // when no EOF
};

// SkipToMarker must pass the Count-th line that starts with Marker and leave the reader on the
// following line; when it cannot, it throws EInOutError with "EOF".
TEST(TextReader, SkipToMarkerTable) {
  const std::vector<TSkipCase> cases = {
      {"SecondBlockFound", "a\n[\nx\n[\ny\n", '[', 2, false, "y"},
      {"OnlyOneBlockFailsEof", "a\n[\nx\ny\n", '[', 2, true, ""},
      {"MarkerOnLastLineIsEof", "a\n+KEY\n", '+', 1, true, ""},
      {"MarkerOnLastLineWithoutLfIsEof", "a\n+KEY", '+', 1, true, ""},
      {"MarkerMustStartLine", "a [\n[\nb\n", '[', 1, false, "b"},
      {"EmptyTextIsEof", "", '+', 1, true, ""},
      {"AlternativeRunCannotHideMarker", kAlt + "+/x" + kAlt + "\n+\nz\n", '+', 1, false, "z"},
      {"MarkerStartsSecondPiece", std::string(1024, 'x') + "+\nz\n", '+', 1, false, "z"},
      {"MarkerAfterCr", "\r+\nz\n", '+', 1, false, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCompressedTextFile file;
    file.OpenText(c.Text);
    if (c.Eof) {
      try {
        file.SkipToMarker(c.Marker, c.Count);
        ADD_FAILURE() << "no EOF";
      } catch (const report::EInOutError& e) {
        EXPECT_STREQ(e.what(), "EOF");
      }
    } else {
      file.SkipToMarker(c.Marker, c.Count);
      EXPECT_EQ(file.ReadLine(), c.NextLine);
    }
  }
}

// SkipToMarker passes over plain lines without reading them; over random
// texts (CRs, alternatives runs, lines around the piece length, markers at
// piece starts) it must stop where reading line by line stops.
TEST(TextReader, SkipToMarkerMatchesReadingLineByLine) {
  std::mt19937 rng(5);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Bytes that change how a line is read or matched: both markers, CR and the alternatives byte;
  // '+' and '[' appear twice, making them likelier picks.
  const std::string bytes = "+[+[\r" + kAlt;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = 1 + pick(12);
    for (int l = 0; l < lines; ++l) {
      // Lengths on both sides of 1024 and 2048 place piece boundaries inside lines.
      static constexpr int kLengths[] = {0, 1, 3, 20, 1023, 1024, 1025, 2049};
      const int length = kLengths[pick(8)];
      for (int i = 0; i < length; ++i) {
        // Letters, but where a piece starts often a marker or a byte that
        // reading changes; CRs elsewhere are rare, as they shift the pieces.
        const bool pieceStart = i % 1024 <= 1;
        // At offsets 0 and 1 of each 1024-byte piece, about one byte in three is special.
        // Elsewhere only about one in 1500 is, so CRs rarely shift where pieces start.
        text.push_back(pick(pieceStart ? 3 : 1500) != 0 ? 'x'
                                                        : bytes[static_cast<size_t>(pick(6))]);
      }
      // The last line is left without a line end half of the time, which exercises the
      // unended-last-line path.
      if (l + 1 < lines || pick(2) == 0) text += pick(3) == 0 ? "\r\n" : "\n";
    }
    // Mode 0 reads raw, mode 1 filters to the first alternative, and mode 2 filters to the second.
    for (int mode = 0; mode < 3; ++mode) {
      for (const char marker : {'+', '['}) {
        const int count = 1 + pick(3);
        const auto start =
            pick(2) == 0 ? 0u : static_cast<uint32_t>(pick(static_cast<int>(text.size()) + 1));
        SCOPED_TRACE(testing::Message() << "round " << round << ", mode " << mode << ", marker "
                                        << marker << ", count " << count << ", from " << start);
        TCompressedTextFile fast;
        TCompressedTextFile slow;
        for (TCompressedTextFile* file : {&fast, &slow}) {
          file->EnableAlternatives(mode != 0);
          file->SetFirstAlternative(mode != 2);
          file->OpenText(text);
          file->Seek(start);
        }
        bool fastEof = false;
        try {
          fast.SkipToMarker(marker, count);
        } catch (const report::EInOutError&) {
          fastEof = true;
        }
        // Reference count: do-while reads at least one line, as SkipToMarker does, and stops once
        // Count marker lines are seen or the text ends.
        int counted = 0;
        do {
          const std::string line = slow.ReadLine();
          if (!line.empty() && line.front() == marker) ++counted;
        } while (counted < count && !slow.Eof());
        // The skip fails exactly when the reference reader is at the end after its loop, which
        // covers a marker found on the last line.
        ASSERT_EQ(fastEof, slow.Eof());
        ASSERT_EQ(fast.Position(), slow.Position());
      }
    }
  }
}

// SkipToMarker matches on the filtered line. With the second alternative the run resolves to "x",
// so no line starts with '+' and the skip throws.
TEST(TextReader, SkipToMarkerSeesFilteredLine) {
  // With filtering the run resolves to "+" for the first alternative only.
  const std::string text = kAlt + "+/x" + kAlt + "\nbody\nmore\n";
  TCompressedTextFile file;
  file.EnableAlternatives(true);
  file.OpenText(text);
  file.SkipToMarker('+', 1);
  EXPECT_EQ(file.ReadLine(), "body");
  file.SetFirstAlternative(false);
  file.Rewind();
  EXPECT_THROW(file.SkipToMarker('+', 1), report::EInOutError);
}

// A shared text is read in place: same lines as a copy, no copy made, and
// the reader keeps it alive after the last other owner lets go.
TEST(TextReader, SharedTextIsReadInPlace) {
  // The text mixes CRLF, a run, a line over the 1024 limit and an unended marker line, so the
  // shared and copied paths are compared on each.
  const std::string text = "one\r\n\x18he/she\x18 two\n" + std::string(1500, 'x') + "\n+end";
  auto shared = std::make_shared<const std::string>(text);
  TCompressedTextFile copied;
  TCompressedTextFile inPlace;
  for (TCompressedTextFile* file : {&copied, &inPlace}) file->EnableAlternatives(true);
  copied.OpenText(text);
  inPlace.OpenShared(shared);
  // Equal data pointers show the reader holds the caller's string rather than a copy.
  EXPECT_EQ(inPlace.Text().data(), shared->data());
  // After the test drops its owner, the reader's own share keeps the text alive for the reads
  // below.
  shared.reset();
  EXPECT_EQ(AllLines(inPlace), AllLines(copied));
  inPlace.Seek(5);
  // Starting at offset 5 and finding no '#' line, the skip runs off the end of the shared text and
  // throws.
  EXPECT_THROW(inPlace.SkipToMarker('#', 1), report::EInOutError);
  // Close empties the reader, so it behaves like an empty text from then on.
  inPlace.Close();
  EXPECT_TRUE(inPlace.Eof());
  EXPECT_EQ(inPlace.ReadLine(), "");
  EXPECT_EQ(inPlace.Text(), "");
  // A null shared pointer opens as an empty text.
  inPlace.OpenShared(nullptr);
  EXPECT_TRUE(inPlace.Eof());
  EXPECT_EQ(inPlace.ReadLineView(), "");
}

// ReadLineZ grows a buffer that is too small to the 1024-byte line limit. The 1500-byte line still
// arrives in two pieces: 1024 and 476 bytes.
TEST(TextReader, ReadLineZWidensSmallBuffer) {
  TCompressedTextFile file;
  file.OpenText(std::string(1500, 'k') + "\n");
  report::TStringZ z(10);
  file.ReadLineZ(z);
  EXPECT_GE(z.Capacity(), 1024);
  EXPECT_EQ(z.Str(), std::string(1024, 'k'));
  file.ReadLineZ(z);
  EXPECT_EQ(z.Str(), std::string(476, 'k'));
}

// --- Files on disk: plain and locked -------------------------------------------

TEST(TextReader, PlainAndLockedFilesReadAlike) {
  testsupport::TTempDir dir;
  // The text holds a marker, an option block and a run, so the decoded locked file is checked on
  // every kind of line.
  const std::string text =
      "Company\r\n+INTRO\r\nSECTIONKEY=INTRO\r\n]\r\nHello " + kAlt + "he/she" + kAlt + "\r\n";
  const std::string plain = dir.Write("plain", text);
  const std::string locked = dir.Write("locked", Locked(text));
  // Five bytes, shorter than the 21-byte locked header, still open as plain text.
  const std::string shortPlain = dir.Write("short", "tiny\n");
  for (bool first : {true, false}) {
    TCompressedTextFile a;
    TCompressedTextFile b;
    a.EnableAlternatives(true);
    b.EnableAlternatives(true);
    a.SetFirstAlternative(first);
    b.SetFirstAlternative(first);
    a.Open(plain);
    b.Open(locked);
    // Text() returns the file contents as stored, CRs included, not the split lines.
    EXPECT_EQ(a.Text(), text);
    EXPECT_EQ(AllLines(a), AllLines(b));
  }
  TCompressedTextFile s;
  s.Open(shortPlain);
  EXPECT_EQ(AllLines(s), std::vector<std::string>{"tiny"});
  TCompressedTextFile missing;
  // A missing file raises the platform error, not the reader's EOF error.
  EXPECT_THROW(missing.Open(dir.File("none")), platform::EOSError);
}

TEST(TextReader, LockedWithAnotherKeyIsRefused) {
  testsupport::TTempDir dir;
  Compress::TCompress other;
  // Flipping one key bit yields a stream that decodes to garbage or fails, and Open must throw
  // either way.
  other.Key = Compress::kReportTextKey ^ 1u;
  std::string bytes;
  other.Compress(std::string(200, 'a') + "\n", bytes, Compress::TMethod::Lh5);
  TCompressedTextFile file;
  EXPECT_ANY_THROW(file.Open(dir.Write("bad", bytes)));
}

// Random texts of CR, LF, 0x18 runs, slashes and long lines read the same
// lines from a plain file and from the locked stream, filtered both ways.
TEST(TextReader, PropertyRandomTextsPlainEqualsLocked) {
  // A fixed seed keeps every round reproducible.
  std::mt19937 rng(20261213);
  testsupport::TTempDir dir;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    // At least one line: a locked empty text is a bare 21-byte header, which
    // the container reader passes through as plain text.
    const int lines = std::uniform_int_distribution<int>(1, 30)(rng);
    for (int l = 0; l < lines; ++l) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      // One line in ten is 900 to 3000 bytes, so most rounds cross the 1024 split at least once.
      const int length = kind == 0 ? std::uniform_int_distribution<int>(900, 3000)(rng)
                                   : std::uniform_int_distribution<int>(0, 80)(rng);
      for (int i = 0; i < length; ++i) {
        const int pick = std::uniform_int_distribution<int>(0, 19)(rng);
        if (pick == 0) {
          text.push_back('\r');
        } else if (pick == 1) {
          text.push_back('\x18');
        } else if (pick == 2) {
          text.push_back('/');
        } else if (pick == 3) {
          // Bytes 128 to 255 check that high bytes pass through both paths unchanged.
          text.push_back(static_cast<char>(std::uniform_int_distribution<int>(128, 255)(rng)));
        } else {
          text.push_back(static_cast<char>(std::uniform_int_distribution<int>('a', 'z')(rng)));
        }
      }
      if (std::uniform_int_distribution<int>(0, 3)(rng) != 0)
        text += "\r\n";
      else
        text += "\n";
    }
    SCOPED_TRACE(round);
    const std::string plainPath = dir.Write("p" + std::to_string(round), text);
    const std::string lockedPath = dir.Write("l" + std::to_string(round), Locked(text));
    for (int mode = 0; mode < 3; ++mode) {
      TCompressedTextFile a;
      TCompressedTextFile b;
      a.EnableAlternatives(mode != 0);
      b.EnableAlternatives(mode != 0);
      a.SetFirstAlternative(mode != 2);
      b.SetFirstAlternative(mode != 2);
      a.Open(plainPath);
      b.Open(lockedPath);
      const auto la = AllLines(a);
      EXPECT_EQ(la, AllLines(b));
      // Every line within the limit and free of CR; unfiltered lines joined
      // give back the text without CR and LF.
      std::string joined;
      for (const auto& line : la) {
        EXPECT_LE(line.size(), report::kMaxLineLength);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        joined += line;
      }
      // Only raw reading keeps every byte, so only mode 0 must rejoin to the text minus CR and LF.
      if (mode == 0) {
        std::string bare;
        for (char c : text) {
          if (c != '\r' && c != '\n') bare.push_back(c);
        }
        EXPECT_EQ(joined, bare);
      }
    }
  }
}

// --- Section index and lookup ----------------------------------------------------

// Index lines end at LF; CRs are dropped wherever they stand, and an unended
// last line counts unless nothing is left of it.
TEST(SectionIndex, LinesTable) {
  // Index lines are cut at LF and CRs inside them are dropped. Lines left empty are skipped.
  // "A=1\n\r\r" yields only A, because the unended tail is nothing but CRs.
  const struct {
    const char* Name;
    std::string Contents;
    std::vector<std::string> Keys;
  } cases[] = {
      {"CrLf", "A=1\r\nB=2\r\n", {"A", "B"}},        {"CrInsideKey", "A\r\rB=1\n", {"AB"}},
      {"UnendedLastLine", "A=1\nB=2", {"A", "B"}},   {"UnendedCrOnly", "A=1\n\r\r", {"A"}},
      {"EmptyLinesSkipped", "\n\r\nA=1\n\n", {"A"}}, {"Empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> keys;
    for (const auto& entry : TSectionIndex(c.Contents).Entries()) keys.push_back(entry.Key);
    EXPECT_EQ(keys, c.Keys);
  }
}

// Offset is the number after the first comma, with keys matched ignoring case. A missing comma or
// number, or a number too large for 32 bits, gives 0. A leading blank is skipped, and anything
// after a second comma is ignored.
TEST(SectionIndex, OffsetTable) {
  const TSectionIndex index(
      "DES=\"Description\",3456\r\n"
      "TITLE=12,3456\r\n"
      "NOCOMMA=\"x\"\r\n"
      "NONUM=\"x\",\r\n"
      "BLANKNUM=\"x\", 77\r\n"
      "TRAIL=\"x\",99,1\r\n"
      "huge=\"x\",99999999999\r\n");
  const struct {
    const char* Key;
    uint32_t Offset;
  } cases[] = {{"DES", 3456},    {"des", 3456}, {"TITLE", 3456}, {"NOCOMMA", 0}, {"NONUM", 0},
               {"BLANKNUM", 77}, {"TRAIL", 99}, {"ABSENT", 0},   {"HUGE", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(index.Offset(c.Key), c.Offset);
  }
  const auto entries = index.Entries();
  // All seven lines stay entries even when their offset reads as 0. A title without quotes, such
  // as 12, is kept as written.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].Key, "DES");
  EXPECT_EQ(entries[0].Title, "Description");
  EXPECT_EQ(entries[1].Title, "12");
}

// Each marker line starts a block of options up to "]", or to the end of the text; the body
// follows the block.
std::string SampleText() {
  return "Company line\r\n"  // 0
         "+INTRO\r\n"        // 14
         "SECTIONKEY=INTRO\r\n"
         "SECTIONTYPE=1\r\n"
         "]\r\n"
         "Intro body\r\n"
         "+DES\r\n"
         "SECTIONKEY=DES\r\n"
         "\r\n"
         "SECTIONNAME=Description\r\n"
         "]\r\n"
         "Des body\r\n"
         "+OPEN\r\n"
         "SECTIONKEY= OPEN \r\n"
         "X=1\r\n";
}

// Byte offset of the first match, used to build index entries that point at real places in the
// sample.
uint32_t OffsetOf(const std::string& text, const std::string& what) {
  return static_cast<uint32_t>(text.find(what));
}

TEST(SectionLookup, Table) {
  const std::string text = SampleText();
  // STALE and EARLY point at a real block whose key differs. ZERO uses 0, which counts as absent.
  // PAST lies beyond the text, and LAST points at a line that is not a marker.
  const std::string pgn = "INTRO=\"Intro\"," + std::to_string(OffsetOf(text, "+INTRO")) +
                          "\r\nDES=\"D\"," + std::to_string(OffsetOf(text, "+DES")) +
                          "\r\nSTALE=\"S\"," + std::to_string(OffsetOf(text, "+DES")) +
                          "\r\nEARLY=\"E\"," + std::to_string(OffsetOf(text, "Intro body")) +
                          "\r\nZERO=\"Z\",0"
                          "\r\nOPEN=\"O\"," +
                          std::to_string(OffsetOf(text, "+OPEN")) + "\r\nPAST=\"P\"," +
                          std::to_string(text.size() + 10) + "\r\nLAST=\"L\"," +
                          std::to_string(OffsetOf(text, "X=1")) + "\r\n";
  const TSectionIndex index(pgn);
  const struct {
    const char* Key;
    TSectionStatus Status;
    std::string FoundKey;
    std::vector<std::string> Options;
    std::string Body;
  } cases[] = {
      {"INTRO", TSectionStatus::Ok, "INTRO", {"SECTIONKEY=INTRO", "SECTIONTYPE=1"}, "Intro body"},
      {"intro", TSectionStatus::Ok, "INTRO", {"SECTIONKEY=INTRO", "SECTIONTYPE=1"}, "Intro body"},
      // the empty line inside the block is skipped
      {"DES", TSectionStatus::Ok, "DES", {"SECTIONKEY=DES", "SECTIONNAME=Description"}, "Des body"},
      {"STALE", TSectionStatus::Stale, "DES", {"SECTIONKEY=DES", "SECTIONNAME=Description"}, ""},
      // an offset inside a body finds the next section: never printed under this key
      {"EARLY", TSectionStatus::Stale, "DES", {"SECTIONKEY=DES", "SECTIONNAME=Description"}, ""},
      {"ZERO", TSectionStatus::Missing, "", {}, ""},
      {"ABSENT", TSectionStatus::Missing, "", {}, ""},
      // the end of the text ends a block without "]"; blanks around the key value trimmed
      {"OPEN", TSectionStatus::Ok, "OPEN", {"SECTIONKEY= OPEN ", "X=1"}, ""},
      {"PAST", TSectionStatus::Missing, "", {}, ""},
      {"LAST", TSectionStatus::Missing, "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TCompressedTextFile file;
    file.OpenText(text);
    const auto block = report::LookupSection(file, index, c.Key);
    EXPECT_EQ(block.Status, c.Status);
    EXPECT_EQ(block.FoundKey, c.FoundKey);
    EXPECT_EQ(block.Options, c.Options);
    // Lookup leaves the reader at BodyOffset, so the next ReadLine returns the first body line.
    if (c.Status == TSectionStatus::Ok && !c.Body.empty()) {
      EXPECT_EQ(file.Position(), block.BodyOffset);
      EXPECT_EQ(file.ReadLine(), c.Body);
    }
  }
}

TEST(SectionLookup, MarkerOnLastLineIsMissing) {
  // "Company\r\n" is 9 bytes, so offset 9 lands on "+END". That is the last line, with no block
  // after it, so the result is Missing.
  const std::string text = "Company\r\n+END\r\n";
  TCompressedTextFile file;
  file.OpenText(text);
  const auto block = report::LookupSection(file, TSectionIndex("END=\"E\",9\r\n"), "END");
  EXPECT_EQ(block.Status, TSectionStatus::Missing);
}

// Count includes the SECTIONKEY line. With 150 options the block loads; with 151 it exceeds
// kMaxSectionOptions and throws ESectionError naming the key.
TEST(SectionLookup, OptionLimit) {
  for (const size_t count : {size_t{150}, size_t{151}}) {
    SCOPED_TRACE(count);
    std::string text = "Company\n+BIG\nSECTIONKEY=BIG\n";
    for (size_t i = 1; i < count; ++i) text += "K" + std::to_string(i) + "=v\n";
    text += "]\nbody\n";
    TCompressedTextFile file;
    file.OpenText(text);
    // "Company\n" is 8 bytes, so offset 8 is the "+BIG" line.
    const TSectionIndex index("BIG=\"B\",8\n");
    if (count <= report::kMaxSectionOptions) {
      const auto block = report::LookupSection(file, index, "BIG");
      EXPECT_EQ(block.Status, TSectionStatus::Ok);
      EXPECT_EQ(block.Options.size(), count);
    } else {
      try {
        report::LookupSection(file, index, "BIG");
        ADD_FAILURE() << "no error";
      } catch (const report::ESectionError& e) {
        EXPECT_NE(std::string(e.what()).find("BIG"), std::string::npos);
      }
    }
  }
}

// --- The file pair -----------------------------------------------------------------

TEST(ReportFiles, ResolutionTable) {
  // Names differ in letter case from the ones requested, so only a lookup that ignores case finds
  // them. One text file is written without its index, to force a fallback.
  testsupport::TTempDir dir;
  dir.Write("Text/rptdemo.us", "x");
  dir.Write("SYSTEM/PGNDEMO.US", "x");
  dir.Write("Text/RPTDEMO.AR", "x");
  dir.Write("SYSTEM/PGNDEMO.AR", "x");
  dir.Write("Text/RPTDEMO.ARF", "x");
  dir.Write("SYSTEM/PGNDEMO.ARF", "x");
  dir.Write("Text/RPTDEMO.GR", "x");  // German text without its index
  dir.Write("SYSTEM/pgndemo.nl", "x");
  dir.Write("Text/RPTDEMO.NL", "x");
  const struct {
    const char* Name;
    int Language;
    bool Female;
    std::string Text;
    std::string Index;
    int Used;
    bool FellBack;
  } cases[] = {
      {"USFoundWhateverTheCase", 0, false, "Text/rptdemo.us", "SYSTEM/PGNDEMO.US", 0, false},
      {"UKOpensUS", 12, true, "Text/rptdemo.us", "SYSTEM/PGNDEMO.US", 12, false},
      {"ArabicMale", 15, false, "Text/RPTDEMO.AR", "SYSTEM/PGNDEMO.AR", 15, false},
      {"ArabicFemaleF", 15, true, "Text/RPTDEMO.ARF", "SYSTEM/PGNDEMO.ARF", 15, false},
      {"FemaleOnlyArabicGetsF", 1, true, "Text/RPTDEMO.NL", "SYSTEM/pgndemo.nl", 1, false},
      {"MissingIndexFallsBackToUS", 4, false, "Text/rptdemo.us", "SYSTEM/PGNDEMO.US", 0, true},
      {"UnknownLanguageFallsBack", 40, false, "Text/rptdemo.us", "SYSTEM/PGNDEMO.US", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto files = report::ResolveReportFiles(dir.Path(), "DEMO", c.Language, c.Female);
    EXPECT_EQ(files.TextFile, dir.File(c.Text));
    EXPECT_EQ(files.IndexFile, dir.File(c.Index));
    EXPECT_EQ(files.Language, c.Used);
    EXPECT_EQ(files.FellBack, c.FellBack);
  }
}

// Female Arabic with no F files falls back to the US pair rather than the male Arabic one. The
// folder is spelled "System" here, so this lookup also ignores the folder's case.
TEST(ReportFiles, ArabicFemaleWithoutFFallsBackToUS) {
  testsupport::TTempDir dir;
  dir.Write("Text/RPTX.US", "x");
  dir.Write("System/PGNX.US", "x");
  dir.Write("System/PGNX.AR", "x");
  const auto files = report::ResolveReportFiles(dir.Path(), "X", 15, true);
  EXPECT_EQ(files.Language, 0);
  EXPECT_TRUE(files.FellBack);
  EXPECT_EQ(files.IndexFile, dir.File("System/PGNX.US"));
}

// --- TTextFile against a model -------------------------------------------------------

TEST(TextFileWriter, MatchesInMemoryModel) {
  testsupport::TTempDir dir;
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Three paths are reused in turn, so each file is rewritten several times.
    const std::string path = dir.File("out" + std::to_string(round % 3));
    // Pre-filling out0 with 3000 bytes proves that Rewrite starts from an empty file instead of
    // overwriting in place.
    if (round % 3 == 0) dir.Write("out0", std::string(3000, '#'));  // truncated by Rewrite
    std::string model;
    report::TTextFile file;
    file.Assign(path);
    file.Rewrite();
    const int writes = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int w = 0; w < writes; ++w) {
      const int length = std::uniform_int_distribution<int>(0, 1300)(rng);
      std::string piece;
      for (int i = 0; i < length; ++i) {
        piece.push_back(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)));
      }
      if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        file.Write(piece);
        model += piece;
      } else {
        file.WriteLine(piece);
        // WriteLine appends CRLF after the piece; Write appends nothing.
        model += piece + "\r\n";
      }
    }
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(dir.Read("out" + std::to_string(round % 3)), model);
  }
}

TEST(TextFileWriter, EdgeSizes) {
  testsupport::TTempDir dir;
  // Sizes just under, at and over 512, plus 1024, written one byte at a time, must come back
  // complete and in order.
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1024}}) {
    SCOPED_TRACE(size);
    report::TTextFile file;
    file.Assign(dir.File("e"));
    file.Rewrite();
    for (size_t i = 0; i < size; ++i) file.Write(std::string(1, static_cast<char>('a' + i % 26)));
    file.Close();
    const std::string got = dir.Read("e");
    ASSERT_EQ(got.size(), size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(got[i], static_cast<char>('a' + i % 26));
  }
}

// Write before Rewrite throws the platform error, while Close on a file that was never opened does
// nothing.
TEST(TextFileWriter, WriteWithoutOpenFails) {
  report::TTextFile file;
  EXPECT_THROW(file.Write("x"), platform::EOSError);
  file.Close();  // nothing to do
}

// Rewrite does not create missing folders; it throws.
TEST(TextFileWriter, UnwritableFolderFails) {
  testsupport::TTempDir dir;
  report::TTextFile file;
  file.Assign(dir.File("no/such/folder/x"));
  EXPECT_THROW(file.Rewrite(), platform::EOSError);
}

}  // namespace
