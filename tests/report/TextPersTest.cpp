// Personalisation of report words: names, pronouns and possessives in every
// language, the Hungarian case suffixes and British spelling. Hungarian and
// British forms are checked against hunspell's dictionaries, Japanese and
// Chinese bytes come from Python's codecs.

#include "report/TextPers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/LangTable.h"
#include "platform/CodePage.h"
#include "support/Python.h"
#include "support/RunProgram.h"

namespace {

using report::TNameContext;

// The language numbers these tests use for Japanese, Chinese and Hungarian.
constexpr int kJapanese = 17;
constexpr int kChinese = 18;
constexpr int kHungarian = 19;

// Test texts are written in UTF-8 and stored in the language's code page.
std::string In(int language, const std::string& utf8) {
  // Converts UTF-8 into the language's code page, and Out converts back, so inputs and expected
  // values can be written in UTF-8.
  return LanguageCodePageObject(language).FromUtf8(utf8);
}
std::string Out(int language, const std::string& bytes) {
  return LanguageCodePageObject(language).ToUtf8(bytes);
}

// The names are converted to the language's code page before the context is made; the last name
// defaults to empty.
TNameContext Names(int language, bool male, const std::string& first,
                   const std::string& last = {}) {
  return report::MakeNameContext(male, In(language, first), In(language, last), language);
}

// ---- every language and sex ---------------------------------------------------

struct TLanguageCase {
  int Language;
  const char* He;          // the pronoun marker alone, male respondent (UTF-8)
  const char* She;         // the same, female respondent
  const char* Possessive;  // 0x16 alone for the name "Tom"
};

// For Japanese and Chinese the pronoun marker takes the name.
const TLanguageCase kLanguages[] = {
    {0, "He", "She", "Tom's"},   {1, "Hij", "Zij", "Tom's"}, {2, "Han", "Hon", "Toms"},
    {3, "Hän", "Hän", "Toms"},   {4, "Er", "Sie", "Tom's"},  {5, "Il", "Elle", "Toms"},
    {6, "Egli", "Ella", "Toms"}, {7, "El", "Ella", "Toms"},  {8, "Il", "Elle", "Toms"},
    {9, "On", "Ona", "Toms"},    {10, "On", "Ona", "Tom's"}, {11, "Ele", "Ela", "Tom's"},
    {12, "He", "She", "Tom's"},  {13, "He", "She", "Tom's"}, {14, "Han", "Hun", "Tom's"},
    {15, "He", "She", "Tom's"},  {16, "He", "She", "Tom's"}, {17, "Tom", "Tom", "Tom's"},
    {18, "Tom", "Tom", "Tom's"}, {19, "He", "She", "Tom"},   {20, "El", "Ella", "Toms"},
    {21, "He", "She", "Tom's"},  {22, "He", "She", "Tom's"},
};

TEST(TextPersLanguages, EveryCodeAndSexGetsItsPronounNameAndPossessive) {
  // The table must hold exactly one row per language, so adding a language without a row fails
  // here.
  ASSERT_EQ(std::size(kLanguages), static_cast<std::size_t>(kLanguageCount));
  for (const TLanguageCase& c : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(c.Language));
    const TNameContext male = Names(c.Language, true, "Tom");
    const TNameContext female = Names(c.Language, false, "Tom");
    // The pronoun marker alone is replaced by the language's pronoun for the respondent's sex,
    // compared after conversion back to UTF-8.
    EXPECT_EQ(Out(c.Language, report::PersonaliseWord("\x14", male)), c.He);
    EXPECT_EQ(Out(c.Language, report::PersonaliseWord("\x14", female)), c.She);
    // The name marker gives the plain first name; the name "Tom" is ASCII, so no code page
    // conversion is needed here.
    EXPECT_EQ(report::PersonaliseWord("\x17", male), "Tom");
    EXPECT_EQ(report::PersonaliseWord("\x16", female), c.Possessive);
    // A word without a marker, and the empty word, come back unchanged.
    EXPECT_EQ(report::PersonaliseWord("plain", male), "plain");
    EXPECT_EQ(report::PersonaliseWord("", male), "");
  }
}

TEST(TextPersLanguages, FinnishPronounIsStoredInItsCodePage) {
  // The Finnish pronoun holds a byte of the code page (0xE4), not a UTF-8 sequence.
  EXPECT_EQ(report::PersonaliseWord("\x14", Names(3, true, "Tom")), "H\xE4n");
}

// ---- single words ----------------------------------------------------------------

struct TWordCase {
  // A short label for the case, shown in the trace when it fails.
  const char* Fault;
  int Language;
  bool Male;
  const char* First;
  const char* Last;
  const char* Word;      // UTF-8 apart from the marker bytes
  const char* Expected;  // UTF-8
};

// Each row personalises one word: a marker as the first byte, optionally followed by text. For
// example, the possessive marker gives "'s", or just "'" after a name ending in s or S; a marker
// placed later leaves the word unchanged; language 12 applies British spelling; and in Hungarian a
// suffix after the name marker follows the name, e.g. "Péter" with "nak" gives "Péternek" and
// "Kovács" with "val" gives "Kováccsal".
const TWordCase kWords[] = {
    {"pronoun not replaced", 0, true, "John", "", "\x14", "He"},
    {"pronoun swallows the rest", 0, true, "John", "", "\x14s", "Hes"},
    {"name loses punctuation", 0, true, "John", "", "\x17.", "John."},
    {"possessive without apostrophe", 0, true, "John", "", "\x16.", "John's."},
    {"name ending in s gets 's", 0, true, "James", "", "\x16,", "James',"},
    {"name ending in s gets 's, bare", 0, true, "James", "", "\x16", "James'"},
    {"capital S counts as s", 0, true, "JAMES", "", "\x16", "JAMES'"},
    {"Swedish possessive has no apostrophe", 2, false, "Anna", "", "\x16", "Annas"},
    {"German drops the last name", 4, false, "Eva", "Braun", "\x17", "Eva Braun"},
    {"German possessive", 4, false, "Eva", "Braun", "\x16", "Eva Braun's"},
    {"German female pronoun", 4, false, "Eva", "Braun", "\x14", "Sie"},
    {"German first name alone without last", 4, true, "Max", "", "\x17", "Max"},
    {"English adds the last name", 0, true, "Ann", "Lee", "\x17", "Ann"},
    {"missing name invisible", 0, true, "", "", "\x17", "BLANKFIRSTNAME"},
    {"missing name possessive", 0, true, "", "Lee", "\x16", "BLANKFIRSTNAME's"},
    {"marker in the middle taken as a name", 0, true, "John", "", "a\x17", "a\x17"},
    {"UK spelling before the marker", 12, true, "John", "", "Behavior,", "Behaviour,"},
    {"UK name word", 12, false, "John", "", "\x16", "John's"},
    {"Hungarian dative back", kHungarian, true, "Péter", "", "\x17nak", "Péternek"},
    {"Hungarian lengthened a", kHungarian, false, "Anna", "", "\x17nak", "Annának"},
    {"Hungarian lengthened a before ra", kHungarian, false, "Csilla", "", "\x17ra", "Csillára"},
    {"Hungarian lengthened E", kHungarian, false, "ENIKE", "", "\x17nak", "ENIKÉNEK"},
    {"Hungarian digraph cs", kHungarian, true, "Kovács", "", "\x17val", "Kováccsal"},
    {"Hungarian x takes sz", kHungarian, true, "Max", "", "\x17val", "Maxszal"},
    {"Hungarian upper-case X", kHungarian, true, "MAX", "", "\x17val", "MAXSZAL"},
    {"Hungarian upper-case cs", kHungarian, true, "KOVÁCS", "", "\x17val", "KOVÁCCSAL"},
    {"Hungarian nc doubled at the end", kHungarian, true, "Ferenc", "", "\x17val", "Ferenccel"},
    {"Hungarian lt doubled at the end", kHungarian, true, "Zsolt", "", "\x17val", "Zsolttal"},
    {"Hungarian double letter kept", kHungarian, false, "Bernadett", "", "\x17val", "Bernadettal"},
    {"Hungarian digraph gy", kHungarian, false, "Hegy", "", "\x17val", "Heggyel"},
    {"Hungarian vowel takes v", kHungarian, false, "Éva", "", "\x17val", "Évával"},
    {"Hungarian front instrumental", kHungarian, true, "Bence", "", "\x17val", "Bencével"},
    {"Hungarian suffix keeps punctuation", kHungarian, true, "Péter", "", "\x17nak,", "Péternek,"},
    {"Hungarian sublative front", kHungarian, true, "Péter", "", "\x17ra.", "Péterre."},
    {"Hungarian without suffix", kHungarian, true, "Péter", "", "\x17.", "Péter."},
    {"Hungarian last name unused", kHungarian, true, "Péter", "Kiss", "\x17", "Péter"},
};

TEST(TextPersWords, EdgeCases) {
  for (const TWordCase& c : kWords) {
    SCOPED_TRACE(c.Fault);
    const TNameContext names = Names(c.Language, c.Male, c.First, c.Last);
    // The word goes into the language's code page before personalising, and the result comes back
    // to UTF-8 for the comparison.
    EXPECT_EQ(Out(c.Language, report::PersonaliseWord(In(c.Language, c.Word), names)), c.Expected);
  }
}

// The first name is cut to 15 bytes and the last name to 20, and personalising uses the cut form.
TEST(TextPersWords, NamesAreCutToTheirStoredWidths) {
  const TNameContext names =
      report::MakeNameContext(true, "Maximilianusxxxxyyyy", "Abcdefghijklmnopqrstuvwxyz", 0);
  EXPECT_EQ(names.FirstName, "Maximilianusxxx");
  EXPECT_EQ(names.LastName, "Abcdefghijklmnopqrst");
  EXPECT_EQ(report::PersonaliseWord("\x17", names), "Maximilianusxxx");
}

// Japanese and Chinese: the name goes where the text has "@" and the pronoun
// marker is dropped. A trail byte 0x40 is part of a character, not an "@".
std::string PythonBytes(const std::string& codec, const std::string& text) {
  // Python prints the text's bytes in the given codec as hex, which the loop below turns back into
  // bytes.
  const std::string hex = testsupport::RunPython(
      "import sys\nprint(sys.argv[2].encode(sys.argv[1]).hex())\n", {codec, text});
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(TextPersWords, DoubleByteNameReplacesTheAtSign) {
  // The asserts below make sure each of these characters really has 0x40 as its second byte, so
  // the cases actually test that a trail byte is not taken for an "@".
  const std::string katakanaA = PythonBytes("cp932", "ァ");  // trail byte 0x40
  const std::string san = PythonBytes("cp932", "さん");
  const std::string chineseK = PythonBytes("cp936", "丂");  // trail byte 0x40
  ASSERT_EQ(katakanaA.size(), 2U);
  ASSERT_EQ(katakanaA[1], '@');
  ASSERT_EQ(chineseK.size(), 2U);
  ASSERT_EQ(chineseK[1], '@');
  // A female Japanese context and a male Chinese one, so both double-byte languages are covered.
  const TNameContext ja = Names(kJapanese, false, "Yuki");
  const TNameContext zh = Names(kChinese, true, "Wei");
  struct TCase {
    const char* Fault;
    const TNameContext* Names;
    std::string Word;
    std::string Expected;
  } cases[] = {
      {"at sign not replaced", &ja, "\x14@" + san, "Yuki" + san},
      {"trail byte taken as at sign", &ja, "\x14" + katakanaA + "@" + san,
       katakanaA + "Yuki" + san},
      {"no at sign leaves the marker", &ja, "\x14" + san, "Yuki" + san},
      {"Chinese trail byte taken as at sign", &zh, "\x14" + chineseK, "Wei" + chineseK},
      {"only the first at sign", &zh, "\x14@x@", "Weix@"},
      {"missing name", nullptr, "\x14@", "BLANKFIRSTNAME"},
  };
  // Context with an empty first name, used for the row whose Names pointer is null.
  const TNameContext noName = Names(kChinese, true, "");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fault);
    EXPECT_EQ(report::PersonaliseWord(c.Word, c.Names ? *c.Names : noName), c.Expected);
  }
}

// ---- strings and paragraphs --------------------------------------------------------

TEST(TextPersStrings, WordsAreJoinedByTheLanguagesRule) {
  // English, British-English and Japanese contexts, so that both the spelling and the joining
  // rules are covered.
  const TNameContext en = Names(0, true, "John");
  const TNameContext uk = Names(12, false, "Ann");
  const TNameContext ja = Names(kJapanese, true, "Ken");
  struct TCase {
    const char* Fault;
    const TNameContext* Names;
    const char* Text;
    const char* String;
    const char* Paragraph;
  } cases[] = {
      {"blanks not collapsed", &en, "  \x14  is\t\x16\n friend ", "He is John's friend",
       "He is John's friend "},
      {"alternatives broken at blanks", &en, "a \x18he / she\x18 b", "a \x18he / she\x18 b",
       "a \x18he / she\x18 b "},
      {"CR taken as a delimiter", &en, "a\rb c", "a\rb c", "a\rb c "},
      {"empty text", &en, "", "", ""},
      {"blanks only", &en, " \t ", "", ""},
      {"UK spelling per word", &uk, "\x14 don't behavior", "She do not behaviour",
       "She do not behaviour "},
      {"Japanese joined without blanks", &ja, "\x14@ a b", "Kenab", "Kenab"},
  };
  // PersonaliseString joins words with single blanks and no blank after the last,
  // PersonaliseParagraph leaves one blank after the last word, and Japanese joins words with
  // nothing; empty or blank-only text gives an empty result from both.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fault);
    EXPECT_EQ(report::PersonaliseString(c.Text, *c.Names), c.String);
    EXPECT_EQ(report::PersonaliseParagraph(c.Text, *c.Names), c.Paragraph);
  }
}

// Paragraphs are copied in runs of plain words; the result must be what
// personalising word by word and joining by the language's rule gives, over
// random texts of words, markers, blanks, tabs, line feeds, CRs and
// alternatives runs (closed or not).
TEST(TextPersStrings, RunCopyMatchesWordByWordJoin) {
  // Reference model: splits as the word splitter's single-byte rule does, personalises each word
  // and appends a gap, which is empty for Japanese and Chinese and one blank otherwise.
  auto wordByWord = [](const std::string& text, const TNameContext& names, bool blankAfterLast) {
    const std::string gap = names.Language == kJapanese || names.Language == kChinese ? "" : " ";
    std::string out;
    std::string word;
    bool inRun = false;
    auto endWord = [&] {
      if (!word.empty()) out += report::PersonaliseWord(word, names) + gap;
      word.clear();
    };
    for (char c : text) {
      if (c == '\x18') inRun = !inRun;
      if (!inRun && (c == ' ' || c == '\t' || c == '\n')) {
        endWord();
      } else {
        word += c;
      }
    }
    endWord();
    // Without blankAfterLast, the final blank is dropped, which matches what PersonaliseString
    // gives.
    if (!blankAfterLast && !out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  // The blank appears twice, so random texts get blanks more often.
  const std::vector<std::string> pieces{"a",    "word", "behavior", "don't", "\x14", "\x16",
                                        "\x17", "@",    " ",        " ",     "  ",   "\t",
                                        "\n",   "\r",   "\x18",     "/",     "s"};
  // The Hungarian literal is split after \xE1 because a following c, being a hex digit, would
  // otherwise extend the escape.
  const TNameContext contexts[] = {Names(0, true, "James"), Names(12, false, "Ann"),
                                   Names(kJapanese, true, "Ken"),
                                   Names(kHungarian, true,
                                         "Kov\xE1"
                                         "cs"),
                                   Names(4, false, "Eva", "Maier")};
  // Texts in the usual form (words one blank apart) take a path of their own:
  // half the texts are built so, marker words and CRs or markers inside words
  // included, some with more marker words than that path takes.
  const std::vector<std::string> words{"a",     "paragraph",  "\x14",   "\x16s",    "\x17",
                                       "\x17,", "in\x17side", "line\r", "\xA0\x80", "s"};
  std::mt19937 rnd(7);
  for (int n = 0; n < 4000; ++n) {
    std::string text;
    // Even rounds join up to 23 random pieces; odd rounds join words with single blanks, one gap
    // in 50 being a random piece instead, and one odd round in four has 40 to 69 words.
    if (n % 2 == 0) {
      const size_t count = rnd() % 24;
      for (size_t i = 0; i < count; ++i) text += pieces[rnd() % pieces.size()];
    } else {
      const size_t count = rnd() % 4 == 0 ? 40 + rnd() % 30 : rnd() % 16;
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += rnd() % 50 == 0 ? pieces[rnd() % pieces.size()] : " ";
        text += words[rnd() % words.size()];
      }
    }
    for (const TNameContext& names : contexts) {
      SCOPED_TRACE(testing::Message()
                   << "language " << names.Language << ", text \"" << text << "\"");
      // Both functions are checked against the model for every context.
      ASSERT_EQ(report::PersonaliseParagraph(text, names), wordByWord(text, names, true));
      ASSERT_EQ(report::PersonaliseString(text, names), wordByWord(text, names, false));
    }
  }
}

// ---- British spelling ---------------------------------------------------------------

TEST(TextPersUK, ConvertToUKWords) {
  // ConvertToUK only converts a word written all in lower case, capitalised or all in capitals,
  // keeping that form; a word in any other mix of cases is left as it is.
  struct TCase {
    const char* Us;
    const char* Uk;
  } cases[] = {
      {"behavior", "behaviour"},
      {"behavioral", "behavioural"},
      {"Behavior,", "Behaviour,"},
      {"BEHAVIOR", "BEHAVIOUR"},
      {"FULFILLED", "FULFILLED"},
      {"fulfilled", "fulfilled"},
      {"fulfill", "fulfil"},
      {"Fulfill", "Fulfil"},
      {"ensure", "insure"},
      {"ensured", "insured"},
      {"labor", "labour"},
      {"humor", "humour"},
      {"skillful", "skilful"},
      {"traveling", "travelling"},
      {"nervy", "daring"},
      {"vacations", "time out"},
      {"aBEHAVIOR", "aBEHAVIOR"},  // neither capitalised nor lower case
      // Kept: the words hold a US form but are British as they stand.
      {"laboratory", "laboratory"},
      {"Laboratory", "Laboratory"},
      {"LABORATORY", "LABORATORY"},
      {"laborious", "laborious"},
      {"collaborate", "collaborate"},
      {"Collaborated", "Collaborated"},
      {"elaborate", "elaborate"},
      {"humorous", "humorous"},
      {"fulfilling", "fulfilling"},
      {"Fulfilling", "Fulfilling"},
      // Contractions only where the word starts.
      {"don't", "do not"},
      {"Don't", "Do not"},
      {"DON'T", "DO NOT"},
      {"(don't", "(do not"},
      {"\"it's", "\"it is"},
      {"\x93It's", "\x93It is"},
      {"(DON'T", "(DO NOT"},
      {"it's.", "it is."},
      {"unit's", "unit's"},
      {"bandit's", "bandit's"},
      {"he's", "he is"},
      {"she's", "she is"},
      {"She'll", "She will"},
      {"I'm", "I am"},
      {"I'll", "I will"},
      {"Here's", "Here is"},
      {"HERE'S", "HERE IS"},
      {"here's", "here's"},  // stored capitalised: no lower-case form
      {"Nervy", "Daring"},
      {"VACATIONS", "TIME OUT"},
      {"can't", "cannot"},
      {"mustn't", "mustn't"},
      {"x-don't", "x-don't"},
      {"", ""},
  };
  // The US word is printed with any failure.
  for (const auto& c : cases) EXPECT_EQ(report::ConvertToUK(c.Us), c.Uk) << c.Us;
}

TEST(TextPersUK, ConvertStringToUKKeepsWordsAndJoinsWithBlanks) {
  // Words split at blanks, tabs and line feeds are converted one by one and joined with single
  // blanks, with no blank at either end.
  EXPECT_EQ(report::ConvertStringToUK("  The unit's  behavior,\tdon't\nfulfill "),
            "The unit's behaviour, do not fulfil");
  EXPECT_EQ(report::ConvertStringToUK(""), "");
}

// ---- names in short texts -----------------------------------------------------------

TEST(TextPersInsertNames, Placeholders) {
  // #1 stands for the primary name and #2 for the secondary; an s right after the placeholder
  // makes the possessive by the language's rule, e.g. "#1s goal" with Ann gives "Ann's goal".
  struct TCase {
    const char* Fault;
    const char* Text;
    const char* First;
    const char* Last;
    int Language;
    bool FullName;
    const char* SecondFirst;
    const char* SecondLast;
    const char* Expected;
  } cases[] = {
      {"possessive", "#1s goal", "Ann", "Lee", 0, false, "", "", "Ann's goal"},
      {"full-name flag ignored", "#1s goal", "Ann", "Lee", 0, true, "", "", "Ann Lee's goal"},
      {"name ending in s", "#1s", "Chris", "", 0, false, "", "", "Chris'"},
      {"upper-case name, lower-case suffix", "#1s", "ANN", "", 0, false, "", "", "ANN'S"},
      {"German always full", "#1 und #1s", "Eva", "Braun", 4, false, "", "",
       "Eva Braun und Eva Braun's"},
      {"Dutch suffix", "#1s", "Ann", "", 1, false, "", "", "Anns'"},
      {"Dutch suffix after s", "#1s", "Kees", "", 1, false, "", "", "Kees'"},
      {"Swedish suffix after s", "#1s bil", "Hans", "", 2, false, "", "", "Hans bil"},
      {"Swedish suffix", "#1s bil", "Anna", "", 2, false, "", "", "Annas bil"},
      {"Hungarian family name first", "#1", "János", "Kovács", kHungarian, false, "", "",
       "Kovács János"},
      {"secondary name", "#1 vs #2s", "Ann", "", 0, false, "Bob", "", "Ann vs Bob's"},
      {"primary falls back to secondary", "#1 = #2", "", "", 0, false, "Bob", "Ray", "Bob = Bob"},
      {"other # made a pronoun", "No. #3 of #1", "Ann", "", 0, false, "", "", "No. #3 of Ann"},
      {"lone # at the end", "#1 #", "Ann", "", 0, false, "", "", "Ann #"},
      {"name holding a placeholder searched again", "#1 and #2", "#2", "", 0, false, "Bob", "",
       "#2 and Bob"},
      {"name holding its own placeholder loops", "#1#1", "#1", "", 0, false, "", "", "#1#1"},
      {"last name alone", "#1", "", "Lee", 0, true, "", "", "Lee"},
      {"no names", "(#1s)", "", "", 0, false, "", "", "('s)"},
  };
  // Text and names go into the language's code page and the result comes back to UTF-8.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault);
    const int l = c.Language;
    EXPECT_EQ(Out(l, report::InsertNames(In(l, c.Text), In(l, c.First), In(l, c.Last), l,
                                         c.FullName, In(l, c.SecondFirst), In(l, c.SecondLast))),
              c.Expected);
  }
}

// Hungarian puts the family name first, and when the last name already holds the first name
// (compared upper-cased) the last name is used alone; an empty part is left out.
TEST(TextPersInsertNames, FullName) {
  struct TCase {
    const char* First;
    const char* Last;
    int Language;
    const char* Expected;
  } cases[] = {
      {"János", "Kovács János", kHungarian, "Kovács János"},
      {"János", "Kovács", kHungarian, "Kovács János"},
      {"jános", "KOVÁCS JÁNOS", kHungarian, "KOVÁCS JÁNOS"},  // compared upper-cased
      {"Ann", "Lee", 0, "Ann Lee"},
      {"Ann", "", 0, "Ann"},
      {"", "Lee", 4, "Lee"},
  };
  for (const auto& c : cases) {
    const int l = c.Language;
    EXPECT_EQ(Out(l, report::FullName(In(l, c.First), In(l, c.Last), l)), c.Expected)
        << c.First << " " << c.Last;
  }
}

// ---- against hunspell --------------------------------------------------------------------

std::string FindOnPath(const std::string& program) {
  // Walks the PATH entries separated by ':', skipping empty ones, and returns the first existing
  // candidate, or an empty string when none exists or PATH is unset.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
  }
  return {};
}

// The words (UTF-8, one a line) hunspell's `dictionary` does not know; nullopt
// when hunspell or the dictionary is missing.
std::optional<std::string> Misspelled(const std::string& dictionary,
                                      const std::vector<std::string>& words) {
  const std::string hunspell = FindOnPath("hunspell");
  if (hunspell.empty()) return std::nullopt;
  std::string input;
  for (const std::string& w : words) input += w + "\n";
  const testsupport::TProgramRun probe =
      testsupport::RunProgram({hunspell, "-d", dictionary, "-l", "-i", "UTF-8"}, {}, "a\n");
  if (probe.Code != 0 || !probe.Err.empty()) return std::nullopt;
  const testsupport::TProgramRun run =
      testsupport::RunProgram({hunspell, "-d", dictionary, "-l", "-i", "UTF-8"}, {}, input);
  EXPECT_EQ(run.Code, 0) << run.Err;
  // An empty output means hunspell knew every word.
  return run.Out;
}

// Common nouns take the suffixes by the rule the names do (the noun stands in
// the name's place). Expected forms written by us; hunspell must know them all.
TEST(TextPersHunspell, HungarianSuffixesOnCommonNouns) {
  struct TCase {
    const char* Noun;
    const char* Nak;
    const char* Val;
    const char* Ra;
  } cases[] = {
      {"ház", "háznak", "házzal", "házra"},
      {"toll", "tollnak", "tollal", "tollra"},
      {"kert", "kertnek", "kerttel", "kertre"},
      {"alma", "almának", "almával", "almára"},
      {"kefe", "kefének", "kefével", "kefére"},
      {"kulcs", "kulcsnak", "kulccsal", "kulcsra"},
      {"hegy", "hegynek", "heggyel", "hegyre"},
      {"lány", "lánynak", "lánnyal", "lányra"},
      {"könyv", "könyvnek", "könyvvel", "könyvre"},
      {"asztal", "asztalnak", "asztallal", "asztalra"},
      {"tojás", "tojásnak", "tojással", "tojásra"},
      {"füzet", "füzetnek", "füzettel", "füzetre"},
      {"sajt", "sajtnak", "sajttal", "sajtra"},
      {"kéz", "kéznek", "kézzel", "kézre"},
      {"ágy", "ágynak", "ággyal", "ágyra"},
      {"virág", "virágnak", "virággal", "virágra"},
      {"szem", "szemnek", "szemmel", "szemre"},
      {"ceruza", "ceruzának", "ceruzával", "ceruzára"},
      {"kávé", "kávénak", "kávéval", "kávéra"},
      {"fa", "fának", "fával", "fára"},
  };
  // The forms are collected in UTF-8, as hunspell is told to read them.
  std::vector<std::string> forms;
  for (const auto& c : cases) {
    const TNameContext noun = Names(kHungarian, true, c.Noun);
    const char* expected[] = {c.Nak, c.Val, c.Ra};
    const char* suffix[] = {"\x17nak", "\x17val", "\x17ra"};
    // Each noun, in the name's place, takes the three suffixes after the name marker, in the order
    // nak, val, ra.
    for (int i = 0; i < 3; ++i) {
      const std::string got = Out(kHungarian, report::PersonaliseWord(suffix[i], noun));
      EXPECT_EQ(got, expected[i]) << c.Noun;
      forms.push_back(got);
    }
  }
  const std::optional<std::string> unknown = Misspelled("hu_HU", forms);
  // A missing hunspell or dictionary skips the check; the expected forms above have already been
  // compared.
  if (!unknown) GTEST_SKIP() << "hunspell or its hu_HU dictionary is not installed";
  EXPECT_EQ(*unknown, "") << "forms hunspell -d hu_HU does not know";
}

// US words of report texts, their British forms and words the conversion must
// leave alone; every resulting word must be British English by hunspell.
TEST(TextPersHunspell, ConvertStringToUKGivesBritishWords) {
  // US forms, contractions, capitalised words and words that must stay as they are, all in one
  // string, so ConvertStringToUK is tested on a whole text.
  const std::string us =
      "behavior behavioral humor favorable fulfilled demeanor neighbor skeptical endeavor "
      "skillful analyzing favorite traveling ensure ensured labor fulfill zapped vacations "
      "physicals cataloging nervy Behavior Favorite "
      "aren't isn't I'll you're hasn't doesn't don't won't can't I'm you'll Here's what's "
      "it's didn't haven't he'll she'll he's she's Don't "
      "collaborate collaboration laboratory laborious elaborate elaborated humorous "
      "fulfilling unit's results' team's";
  const std::string uk = report::ConvertStringToUK(us);
  std::vector<std::string> words;
  // The converted text is split at whitespace, so a contraction expanded into two words such as
  // "do not" is checked word by word.
  std::stringstream split(uk);
  std::string word;
  while (split >> word) words.push_back(word);
  const std::optional<std::string> unknown = Misspelled("en_GB", words);
  if (!unknown) GTEST_SKIP() << "hunspell or its en_GB dictionary is not installed";
  EXPECT_EQ(*unknown, "") << "words hunspell -d en_GB does not know in: " << uk;
}

}  // namespace
