// Item files: gender alternatives, string addressing, the "US" fall-back, and
// damaged files that must read as empty rather than out of bounds. The last
// test reads the installed demo item files and checks their shape.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/Instrmnt.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

std::string G(const std::string& alternatives) {
  return "\x18" + alternatives + "\x18";
}

TEST(InstrmntTest, GenderAlternatives) {
  struct TCase {
    const char* Fault;
    std::string Text;
    int Index;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"first alternative not taken for a man", "Ask " + G("him/her") + " first.", 0,
       "Ask him first."},
      {"second alternative not taken for a woman", "Ask " + G("him/her") + " first.", 1,
       "Ask her first."},
      {"a group with one alternative yields text for index 1", "a" + G("he") + "b", 1, "ab"},
      {"an unclosed group does not keep the rest", "x" + std::string("\x18") + "he/she", 1,
       "xhe/she"},
      {"two groups in one line", G("He/She") + " said " + G("his/her"), 1, "She said her"},
      {"an empty alternative", G("/s") + "elf", 0, "elf"},
      {"a third alternative", G("a/b/c"), 2, "c"},
      {"index beyond the alternatives", G("a/b"), 5, ""},
      {"a negative index used as a count", G("a/b"), -1, ""},
      {"text without groups changed", "plain / text", 1, "plain / text"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ResolveGenderAlternatives(c.Text, c.Index), c.Expected) << c.Fault;
  }
}

TEST(InstrmntTest, StringsAddressedByItemAndPartWithFallBackToUS) {
  TTempDir dir;
  // Two header strings and two items of four statements (the HAB shape).
  dir.Write("System/HAB.US",
            "Head one\r\nHead two\r\na1\r\na2\r\na3\r\na4\r\nb1\r\nb2\r\n"
            "b3\r\n" +
                G("He/She") + " leads\r\n");
  dir.Write("System/hab.gr", "Kopf\r\n");
  const TInstrumentFactory us(dir.Path(), "US");
  std::unique_ptr<TInstrument> hab = us.Make("HAB");
  EXPECT_EQ(hab->ItemCount(), 2);
  EXPECT_EQ(hab->Header(2), "Head two");
  EXPECT_EQ(hab->Header(3), "");
  EXPECT_EQ(hab->Header(0), "");
  EXPECT_EQ(hab->Item(1, 1), "a1");
  EXPECT_EQ(hab->Item(2, 3), "b3");
  EXPECT_EQ(hab->Item(2, 4), "He leads");
  hab->SetMale(false);
  EXPECT_EQ(hab->Item(2, 4), "She leads");
  EXPECT_EQ(hab->Item(2, 5), "");  // part beyond the strings per item
  EXPECT_EQ(hab->Item(3, 1), "");  // beyond the file
  EXPECT_EQ(hab->Item(0, 1), "");
  EXPECT_EQ(hab->Item(-5, 2), "");  // would address a header line

  // A language whose file exists (in another letter case) is read.
  std::unique_ptr<TInstrument> german = TInstrumentFactory(dir.Path(), "GR").Make("HAB");
  EXPECT_EQ(german->Language(), "GR");
  EXPECT_EQ(german->Header(1), "Kopf");
  EXPECT_EQ(german->ItemCount(), 0);  // fewer lines than headers: never negative
  // One that does not exist falls back to US.
  std::unique_ptr<TInstrument> dutch = TInstrumentFactory(dir.Path(), "NL").Make("HAB");
  EXPECT_EQ(dutch->Language(), "US");
  EXPECT_EQ(dutch->Item(1, 2), "a2");
  // Switching to a missing language empties the bundle and says so.
  EXPECT_FALSE(dutch->SwitchLanguage("SV"));
  EXPECT_EQ(dutch->Item(1, 2), "");
  EXPECT_TRUE(dutch->SwitchLanguage("US"));

  // ORB4 reads the ORB file; no file at all reads as empty.
  std::unique_ptr<TInstrument> orb4 = us.Make("ORB4");
  EXPECT_EQ(orb4->Code(), "ORB");
  EXPECT_EQ(orb4->ItemCount(), 0);
  EXPECT_EQ(orb4->Item(24, 4), "");
  EXPECT_THROW(us.Make("XYZ"), std::invalid_argument);
}

// Random damage (cut lines, stray group marks and slashes, binary bytes, lines
// far too long or too many) never makes an instrument read outside its file:
// every string asked for, inside or beyond the shape, comes back (under the
// sanitizers any overrun would stop the test).
TEST(InstrmntTest, RandomlyDamagedItemFilesReadSafely) {
  TTempDir dir;
  std::mt19937 random(20261212);
  const std::string alphabet = std::string("ab /\x18\r\n\x00\xFF", 10);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    dir.Write("System/RHO.US", text);
    std::unique_ptr<TInstrument> rho = TInstrumentFactory(dir.Path(), "US").Make("RHO");
    for (int alternative : {0, 1, 7}) {
      rho->SetAlternative(alternative);
      EXPECT_GE(rho->ItemCount(), 0);
      for (int item = -1; item <= rho->ItemCount() + 2; ++item) {
        for (int part = 0; part <= 8; ++part) {
          const std::string line = rho->Item(item, part);
          EXPECT_EQ(line.find('\x18'), std::string::npos) << "a group mark left in the text";
        }
      }
    }
  }
}

#ifdef VTA_DEMO_HOME
// The installed demo item files have exactly the lines their questionnaires
// need, and every line has text.
TEST(InstrmntTest, DemoItemFilesHaveTheirShape) {
  struct TCase {
    const char* Code;
    const char* Language;
  };
  const std::vector<TCase> cases = {{"ORB", "US"}, {"ORB", "GR"},  {"RHO", "US"}, {"RHO", "GR"},
                                    {"HAB", "US"}, {"GAM1", "US"}, {"AXIO", "US"}};
  for (const TCase& c : cases) {
    const TQuestionnaireInfo* info = QuestionnaireInfo(c.Code);
    std::unique_ptr<TInstrument> instrument =
        TInstrumentFactory(VTA_DEMO_HOME, c.Language).Make(c.Code);
    ASSERT_EQ(instrument->Language(), c.Language) << c.Code;
    EXPECT_EQ(instrument->LineCount(), info->HeaderStrings + info->Items * info->StringsPerItem)
        << c.Code << "." << c.Language;
    for (int alternative : {0, 1}) {
      instrument->SetAlternative(alternative);
      for (int n = 1; n <= info->HeaderStrings; ++n) {
        EXPECT_FALSE(instrument->Header(n).empty()) << c.Code << " header " << n;
      }
      for (int item = 1; item <= info->Items; ++item) {
        for (int part = 1; part <= info->StringsPerItem; ++part) {
          const std::string text = instrument->Item(item, part);
          EXPECT_FALSE(text.empty())
              << c.Code << "." << c.Language << " item " << item << " part " << part;
          EXPECT_EQ(text.find('\x18'), std::string::npos) << "unclosed group";
        }
      }
    }
  }
}
#endif

}  // namespace
