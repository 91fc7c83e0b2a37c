// The statement sections on the recording device: GENCHAR's name and pronoun
// order and its language branches, the statement list's labels and break
// rules, and the time wasters.

#include "report/RptSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/RptBase.h"
#include "report/RptStatements.h"
#include "support/TempDir.h"

namespace {

// One text op read back from the recorder's output: the page, the position, the font and size, and
// the string printed.
struct TText {
  int64_t Page, X, Y;
  std::string Font;
  int64_t Size;
  std::string Text;
};

// A report on the recorder with Arial 10 in every slot, options as given and
// `body` as the section body.
class TBench {
 public:
  // Builds a report on the recorder inside a fresh temp directory. The separator passed to
  // BeginDoc is empty for language 17 and a blank otherwise, which is why the language-17 checks
  // find no spaces. Every font slot is then set to Arial 10, so label fonts asserted later come
  // from the section code. Fixed seeds make every shuffle repeatable, and tests override single
  // seeds afterwards.
  TBench(int language, const std::string& body, const std::vector<std::string>& options,
         bool rightToLeft = false)
      : report_(language, report::TConfigInfo{}, settings_) {
    device_.OutputDir = dir_.Path() + "/";
    device_.OutputName = "t.ops";
    // BeginDoc has to succeed before any font slot or output op means anything.
    EXPECT_TRUE(device_.BeginDoc(true, 100, rightToLeft, language == 17 ? "" : " ", 0));
    for (render::TFontSpec& font : device_.Fonts) {
      font.Name = "Arial";
      font.Size = 10;
    }
    report_.SetDevice(device_);
    report_.Names = report::MakeNameContext(true, "Sam", "Reed", language);
    for (const std::string& option : options) report_.SetOption(option);
    report_.Text.OpenText(body);
    Respondent().Seeds[0] = 1234;
    Respondent().Seeds[1] = 777;
    // Giving graphs 0 and 1 a first style of 1 makes list sections read block 1 unless a test
    // changes it; setting Style1 to 7 later moves the items to block 7.
    Respondent().Graphs.Graphs[1].Style1 = 1;
    Respondent().Graphs.Graphs[0].Style1 = 1;
  }

  report::TQorReportBase& Report() { return report_; }
  report::TRespondentScores& Respondent() { return report_.Respondent; }
  render::TRecordDevice& Device() { return device_; }

  // Parses every recorded line and keeps only ops named "text" whose text is non-empty, so page,
  // font and layout ops are dropped.
  std::vector<TText> Texts() const {
    std::vector<TText> texts;
    for (const std::string& line : device_.Lines()) {
      const render::TOp op = render::ParseOpLine(line);
      if (!op.Has("op") || op.Text("op") != "text" || op.Text("text").empty()) continue;
      texts.push_back({op.Int("page"), op.Int("x"), op.Int("y"), op.Text("font"), op.Int("size"),
                       op.Text("text")});
    }
    return texts;
  }
  // Counts begin_page ops by looking for the quoted name in each raw line, without parsing the
  // line.
  int Pages() const {
    return static_cast<int>(std::count_if(
        device_.Lines().begin(), device_.Lines().end(),
        [](const std::string& line) { return line.find("\"begin_page\"") != std::string::npos; }));
  }
  // Every word printed, in order.
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const TText& t : Texts()) {
      size_t at = 0;
      // Splits on single blanks and skips empty pieces, so "a  b" yields "a" and "b". Setting at
      // to end + 1 after the last piece moves it past the size and ends the loop.
      while (at < t.Text.size()) {
        const size_t end = std::min(t.Text.find(' ', at), t.Text.size());
        if (end > at) words.push_back(t.Text.substr(at, end - at));
        at = end + 1;
      }
    }
    return words;
  }

 private:
  // Members are built in declaration order: dir_ must exist before settings_ builds its path from
  // it, and settings_ before report_, which takes it in its constructor.
  testsupport::TTempDir dir_;
  Cfg2::TSectionedConfigFile settings_{Cfg2::CreateEmpty, dir_.Path() + "/s.ini", 0};
  render::TRecordDevice device_;
  report::TQorReportBase report_;
};

// A statement block of `texts`, each with the codes given (or none).
std::string Block(const std::vector<std::string>& texts,
                  const std::vector<std::string>& codes = {}) {
  // The block is a "[" line, the count, one code line per text (empty once codes run out), then
  // the texts, with no closing line. For example, Block({"x","y"},{"AE"}) gives
  // "[\n2\nAE\n\nx\ny\n".
  std::string block = "[\n" + std::to_string(texts.size()) + "\n";
  for (size_t i = 0; i < texts.size(); ++i) block += (i < codes.size() ? codes[i] : "") + "\n";
  for (const std::string& text : texts) block += text + "\n";
  return block;
}

// --- GENCHAR ------------------------------------------------------------------

TEST(GenChar, NameRuleByLanguage) {
  const std::string named = "\x17 is direct.";
  // Each row gives a language, a statement number K and the expected text. Depending on both, the
  // leading code byte is kept, replaced by a different code byte, or dropped with the next letter
  // capitalised.
  const struct {
    int Language;
    int K;
    std::string Out;
  } rows[] = {
      {0, 1, named},
      {0, 2, "\x14 is direct."},
      {0, 4, "\x14 is direct."},
      {0, 5, named},
      {0, 9, named},
      {4, 3, "\x14 is direct."},
      {12, 2, "\x14 is direct."},
      {6, 1, named},
      {6, 2, "Is direct."},
      {9, 3, "Is direct."},
      {19, 2, "Is direct."},
      {16, 2, named},
      {17, 2, named},
      {18, 3, named},
      {11, 2, "\x14 is direct."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(report::GenCharStatement(named, row.K, row.Language), row.Out)
        << "language " << row.Language << " statement " << row.K;
  }
  // Capitalising after the byte is dropped also applies to a letter stored as a byte above 127.
  EXPECT_EQ(report::GenCharStatement("\x17\xE9tait.", 2, 6), "\xC9tait.");
  // A statement with no leading code, or with a different code byte, comes back unchanged.
  EXPECT_EQ(report::GenCharStatement("Plain.", 2, 0), "Plain.");
  EXPECT_EQ(report::GenCharStatement("\x16 goals.", 2, 0), "\x16 goals.");
}

// Numbered(2, "a ") gives "a s1." and "a s2.": a prefix plus a distinct "sN." word that Openings
// and the distinct-count checks key on.
std::vector<std::string> Numbered(int count, const std::string& prefix) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back(prefix + "s" + std::to_string(i) + ".");
  return texts;
}

// Which statement (its "sN." word) follows each name or pronoun, in print order.
std::vector<std::pair<std::string, std::string>> Openings(const std::vector<std::string>& words) {
  // Pairs each word with the "sN." word that follows it. Only a lowercase 's' matches, so the name
  // "Sam" is never taken for a statement word.
  std::vector<std::pair<std::string, std::string>> openings;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i + 1].size() > 1 && words[i + 1][0] == 's')
      openings.emplace_back(words[i], words[i + 1]);
  }
  return openings;
}

TEST(GenChar, EnglishReadsNamePronounPronounPronounName) {
  // The statement block sits between two "|" lines. Twelve statements are offered, and
  // MAXSTATES1=10 limits the paragraph to ten.
  const std::string body = "|\n" + Block(Numbered(12, "\x17 ")) + "|\n";
  TBench bench(0, body, {"MAXSTATES1=10"});
  report::PrintGenChar(bench.Report());
  const auto openings = Openings(bench.Words());
  ASSERT_EQ(openings.size(), 10u);
  std::set<std::string> seen;
  for (size_t k = 0; k < openings.size(); ++k) {
    // The name opens statements 0, 4 and 8, and "He" opens the rest: the name followed by three
    // pronouns, repeating.
    EXPECT_EQ(openings[k].first, k % 4 == 0 ? "Sam" : "He") << k;
    seen.insert(openings[k].second);
  }
  // Ten distinct statement words show that no statement was printed twice.
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(bench.Pages(), 1);
}

// The language branches: the words that open statements 1 to 5, and
// whether a statement naming the respondent moves to the front.
TEST(GenChar, LanguageBranches) {
  // Statements 1..7 lack the name, 8..12 carry it; the seeds put an unnamed one first.
  std::vector<std::string> texts = Numbered(7, "x ");
  for (const std::string& t : Numbered(5, "\x17 ")) texts.push_back(t);
  // Replaces the 's' at index 2 of the five named texts, so "\x17 s1." becomes "\x17 n1.". A
  // printed line that starts with "n" therefore shows that a named statement was moved to the
  // front.
  for (int i = 7; i < 12; ++i) texts[static_cast<size_t>(i)].replace(2, 1, "n");
  const std::string body = "|\n" + Block(texts) + "|\n";
  // A seed whose shuffle puts an unnamed statement first.
  int32_t seed = 1;
  const std::vector<std::vector<std::string>> codes{std::vector<std::string>(12)};
  // Tries seeds 1, 2, 3 and so on until the shuffle over twelve uncoded statements takes index 0
  // to 6 first. The loop has no bound and stops only when such a seed exists.
  for (;; ++seed) {
    report::TSelectionRule rule;
    rule.Seed = seed;
    rule.MaxTaken = report::kMaxGenCharStatements;
    if (report::SelectByCodes(codes, report::TCodeReading{}, rule).Order.front() < 7) break;
  }
  const struct {
    int Language;
    bool RightToLeft;
    bool Swapped;
  } rows[] = {{0, false, true},  {4, false, true},  {6, false, true},  {11, false, false},
              {12, false, true}, {15, true, false}, {16, false, true}, {17, false, true}};
  for (const auto& row : rows) {
    TBench bench(row.Language, body, {"MAXSTATES1=12"}, row.RightToLeft);
    // Only the first seed is replaced, so the second stays at 777 and the paragraph order depends
    // on the seed found above.
    bench.Respondent().Seeds[0] = seed;
    report::PrintGenChar(bench.Report());
    const std::vector<TText> texts2 = bench.Texts();
    ASSERT_FALSE(texts2.empty()) << row.Language;
    const std::string all = [&] {
      std::string s;
      for (const TText& t : texts2) s += t.Text + "\n";
      return s;
    }();
    // The first printed line opens with the name exactly when the swap ran.
    const std::string& first = texts2.front().Text;
    // Any of three openings counts as starting with the named statement: "Sam", the changed "n"
    // word, or "Sam" after a leading blank.
    const bool opensWithName =
        first.rfind("Sam", 0) == 0 || first.rfind("n", 0) == 0 || first.rfind(" Sam", 0) == 0;
    EXPECT_EQ(opensWithName, row.Swapped) << row.Language << "\n" << all;
    if (row.Language == 17) {
      EXPECT_EQ(all.find(' '), std::string::npos) << "no blanks in Japanese";
    }
  }
}

TEST(GenChar, SeveralParagraphsUseConsecutiveSeedsAndFinishThePage) {
  // Paragraph words are "a" or "b", so counting those words gives how many statements each
  // paragraph printed.
  const std::string body = "|\n" + Block(Numbered(20, "a ")) + Block(Numbered(20, "b ")) + "|\n";
  TBench one(0, body, {"NOOFPARS=2", "MAXSTATES1=4", "MAXSTATES2=6"});
  report::PrintGenChar(one.Report());
  std::vector<std::string> words = one.Words();
  // The counts match MAXSTATES1=4 and MAXSTATES2=6, so each paragraph has its own limit.
  EXPECT_EQ(std::count(words.begin(), words.end(), "a"), 4);
  EXPECT_EQ(std::count(words.begin(), words.end(), "b"), 6);
  // The recorder's last line must be end_page, so the section closes the page it opened.
  EXPECT_NE(one.Device().Lines().back().find("end_page"), std::string::npos);
  // The second paragraph uses seed 2: changing seed 1 leaves it alone.
  TBench other(0, body, {"NOOFPARS=2", "MAXSTATES1=4", "MAXSTATES2=6"});
  other.Respondent().Seeds[0] = 4321;
  report::PrintGenChar(other.Report());
  const std::vector<std::string> otherWords = other.Words();
  // The tail starts at the first "b" word, which only the second paragraph prints, so comparing
  // tails checks the second paragraph alone.
  const auto tail = [](const std::vector<std::string>& w) {
    return std::vector<std::string>(std::find(w.begin(), w.end(), "b"), w.end());
  };
  EXPECT_EQ(tail(words), tail(otherWords));
}

// --- Statement lists ---------------------------------------------------------------

// Eight style blocks of `count` long statements "Lk-i" (k the block).
std::string ListBody(int count, int words = 30) {
  // Builds eight blocks. Block k holds count statements "Lk-i", each followed by `words` copies of
  // "word"; ListBody(1, 2) makes block 3 read "L3-1 word word".
  std::string body;
  for (int k = 1; k <= 8; ++k) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i) {
      std::string t = "L" + std::to_string(k) + "-" + std::to_string(i);
      for (int w = 0; w < words; ++w) t += " word";
      texts.push_back(t);
    }
    body += Block(texts);
  }
  return body;
}

// Keeps words longer than two characters that start with 'L' and contain '-', which are exactly
// the "Lk-i" statement ids.
std::vector<std::string> ListItems(const TBench& bench) {
  std::vector<std::string> items;
  for (const std::string& w : bench.Words()) {
    if (w.size() > 2 && w[0] == 'L' && w.find('-') != std::string::npos) items.push_back(w);
  }
  return items;
}

TEST(StatementList, LabelsByProgramAndOption) {
  const struct {
    int Program;
    int Language;
    std::vector<std::string> Options;
    std::string Label;
    std::string Font;
    int64_t Size;
    int64_t GapBeforeText;  // -1: width of the label + 100
  } rows[] = {
      {1, 0, {}, "\u2022", "Times New Roman", 14, 200},
      {1, 17, {}, "*", "Times New Roman", 10, 200},
      {1, 0, {"NUMBERS=TRUE"}, "1.", "Times New Roman", 10, 250},
      {550, 0, {}, "__", "Times New Roman", 10, 250},
      {550, 0, {"SEEDNO=4"}, "\u2022", "Times New Roman", 14, 200},
      {78, 0, {"NUMBERS=TRUE"}, "1 2 3 4", "Times New Roman", 10, -1},
  };
  for (const auto& row : rows) {
    std::vector<std::string> options = row.Options;
    // Every row is limited to three statements, and languages other than 17 must print exactly
    // three.
    options.push_back("SECTIONMAXSTATES=3");
    TBench bench(row.Language, ListBody(5, 2), options);
    bench.Respondent().Program = row.Program;
    bench.Respondent().Seeds[3] = 99;
    report::PrintStatementListSection(bench.Report(), "BULLETBP");
    const std::vector<TText> texts = bench.Texts();
    const auto label = std::find_if(texts.begin(), texts.end(),
                                    [&](const TText& t) { return t.Text == row.Label; });
    ASSERT_NE(label, texts.end()) << row.Program << " " << row.Label;
    EXPECT_EQ(label->Font, row.Font);
    EXPECT_EQ(label->Size, row.Size);
    // The entry after the label must be the statement's text, starting at x 950 on the label's
    // line.
    const TText& text = *(label + 1);
    EXPECT_EQ(text.X, 950) << row.Label;
    EXPECT_EQ(text.Y, label->Y);
    if (row.GapBeforeText > 0) {
      EXPECT_EQ(label->X, 950 - row.GapBeforeText) << row.Label;
    } else {
      // For the "1 2 3 4" label, only its position left of 950 - 300 is checked, since its gap
      // depends on its width.
      EXPECT_LT(label->X, 950 - 100 - 200) << row.Label;
    }
    // Language 17 prints no blanks, so the text can't be split into words and ListItems can't
    // count it.
    if (row.Language != 17) {
      EXPECT_EQ(ListItems(bench).size(), 3u);
    }
  }
}

TEST(StatementList, BreakRules) {
  const struct {
    std::vector<std::string> Options;
    int Program, Set;
    int Pages;  // -1: any
    bool AllPrinted;
    int64_t MaxLines;  // lines from the top no text passes (0: the bottom margin)
  } rows[] = {
      {{"SECTIONMAXSTATES=19"}, 1, 1, 1, false, 0},
      {{"SECTIONMAXSTATES=30"}, 1, 1, 2, false, 0},
      {{"SECTIONMAXSTATES=30"}, 1, 3, 3, true, 0},
      {{"SECTIONMAXSTATES=30", "SEEDNO=1"}, 19, 1, 3, true, 0},
      {{"SECTIONMAXSTATES=30", "SEEDNO=5"}, 19, 1, 1, false, 0},
      {{"SECTIONMAXSTATES=30", "SECTIONHEADERPOS=7"}, 1, 1, 3, true, 0},
      {{"SECTIONMAXSTATES=30", "SECTIONHEADERPOS=2"}, 1, 1, 1, false, 29},
      {{"SECTIONMAXSTATES=30", "SECTIONHEADERPOS=4"}, 1, 1, 1, false, 31},
  };
  for (const auto& row : rows) {
    // Thirty statements of 60 words per block are enough to overflow a page, so the break rules
    // come into play.
    TBench bench(0, ListBody(30, 60), row.Options);
    bench.Respondent().Program = row.Program;
    bench.Respondent().InstrumentSet = row.Set;
    bench.Respondent().Seeds[4] = 55;
    const bool pos7 = std::find(row.Options.begin(), row.Options.end(), "SECTIONHEADERPOS=7") !=
                      row.Options.end();
    // The section must continue on an already begun page with font 9 in use, rather than start a
    // page of its own.
    if (pos7) {  // the page and font a previous section began
      bench.Device().StartPage();
      bench.Report().UseFont(9);
    }
    report::PrintStatementListSection(bench.Report(), "BULLETBP");
    const std::string what = row.Options.back() + " program " + std::to_string(row.Program);
    EXPECT_EQ(bench.Pages(), row.Pages) << what;
    const std::vector<std::string> items = ListItems(bench);
    const std::set<std::string> distinct(items.begin(), items.end());
    // Duplicates in the printed ids would mean a statement was printed twice across page breaks.
    EXPECT_EQ(distinct.size(), items.size()) << what;
    // Set 3 expects all 30 statements, the other rows 28. AllPrinted rows need at least that many,
    // and the rest must print fewer.
    const size_t wanted = row.Set == 3 ? 30u : 28u;
    if (row.AllPrinted) {
      EXPECT_GE(items.size(), wanted) << what;
    } else {
      EXPECT_LT(items.size(), wanted) << what;
    }
    const int32_t line = bench.Device().LineHeight;
    for (const TText& t : bench.Texts()) {
      // Only block-1 ids and continuation lines that start with "word" are checked. Their y must
      // stay within MaxLines line heights, or within the bottom margin when MaxLines is 0.
      if (t.Text.rfind("L1-", 0) == 0 || t.Text.rfind("word", 0) == 0) {
        EXPECT_LE(t.Y, row.MaxLines > 0 ? row.MaxLines * line : bench.Device().BottomMargin)
            << what << ": " << t.Text;
      }
    }
  }
}

TEST(StatementList, TwoStyleNumbersMergeBothBlocks) {
  const struct {
    const char* Type;
    int Graph;
    bool Merged;
  } rows[] = {{"BULLETBPS", 1, true}, {"BULLETRPS", 0, true}, {"BULLETBP", 1, false}};
  for (const auto& row : rows) {
    TBench bench(0, ListBody(6, 1), {"SECTIONMAXSTATES=4"});
    bench.Respondent().Program = 60;  // every taken statement printed
    auto& graph = bench.Respondent().Graphs.Graphs[static_cast<size_t>(row.Graph)];
    // With styles 7 and 3, the merged types print both blocks' six statements, which makes 12
    // items. BULLETBP reads only block 7, which makes 6.
    graph.Style1 = 7;
    graph.Style2 = 3;
    report::PrintStatementListSection(bench.Report(), row.Type);
    std::set<char> blocks;
    // item[1] is the block digit of an "Lk-i" id.
    for (const std::string& item : ListItems(bench)) blocks.insert(item[1]);
    const std::set<char> expected = row.Merged ? std::set<char>{'3', '7'} : std::set<char>{'7'};
    EXPECT_EQ(blocks, expected) << row.Type;
    EXPECT_EQ(ListItems(bench).size(), row.Merged ? 12u : 6u) << row.Type;
  }
}

// --- Time wasters --------------------------------------------------------------------

TEST(TimeWasters, OnlyTheFirstNineCanBeChosenAndEachIsPrintedWhole) {
  std::vector<std::string> names, codes;
  std::string records;
  // Builds twelve entries W1 to W12, and only W2 carries the code "AE". Odd entries have a second
  // description line. Even entries have "]" in its place, which is read as a line of the record
  // and must never be printed.
  for (int i = 1; i <= 12; ++i) {
    const std::string n = "W" + std::to_string(i);
    names.push_back(n);
    codes.push_back(i == 2 ? "AE" : "");
    records += "[\n" + n + "title\n" + n + "desc\n" + (i % 2 ? n + "desctwo" : "]") + "\n" + n +
               "causes\n";
    for (int s = 1; s <= 7; ++s) records += n + "cause" + std::to_string(s) + "\n";
    records += "]\n" + n + "remedies\n" + n + "remedy1\n]\n";
  }
  const std::string body = "|\n" + Block(names, codes) + records + "|\n";
  std::set<std::string> chosenEver;
  // Forty seeds (multiples of 97) spread the choices, so every eligible entry should turn up at
  // least once.
  for (int seed = 1; seed <= 40; ++seed) {
    TBench bench(0, body, {"SECTIONMAXSTATES=6"});
    bench.Respondent().Seeds[0] = seed * 97;
    report::PrintTimeWasters(bench.Report());
    const std::vector<std::string> words = bench.Words();
    std::vector<std::string> titles;
    for (const std::string& w : words) {
      if (w.size() > 5 && w.substr(w.size() - 5) == "title")
        titles.push_back(w.substr(0, w.size() - 5));
    }
    // With SECTIONMAXSTATES=6, each run prints between four and six entries.
    EXPECT_GE(titles.size(), 4u);
    EXPECT_LE(titles.size(), 6u);
    for (const std::string& n : titles) {
      chosenEver.insert(n);
      const int index = std::stoi(n.substr(1));
      // Only W1 to W9 may be chosen, and W2 never is, so eight entries qualify in all.
      EXPECT_LE(index, 9) << n;
      EXPECT_NE(index, 2) << "excluded";
      std::vector<std::string> expected = {n + "desc", n + "causes", n + "remedies", n + "remedy1"};
      // Causes 1 to 6 must appear and cause 7 must not, so at most six causes are printed per
      // entry.
      for (int s = 1; s <= 6; ++s) expected.push_back(n + "cause" + std::to_string(s));
      if (index % 2) expected.push_back(n + "desctwo");
      for (const std::string& e : expected) {
        EXPECT_NE(std::find(words.begin(), words.end(), e), words.end()) << e;
      }
      EXPECT_EQ(std::find(words.begin(), words.end(), n + "cause7"), words.end());
      EXPECT_EQ(std::find(words.begin(), words.end(), "]"), words.end());
    }
    // Each printed entry gets a number, "1." up to the count of titles.
    for (size_t k = 1; k <= titles.size(); ++k) {
      EXPECT_NE(std::find(words.begin(), words.end(), std::to_string(k) + "."), words.end());
    }
  }
  EXPECT_EQ(chosenEver.size(), 8u);  // every readable, kept one turns up
}

TEST(TimeWasters, ARecordWithoutItsCloseFailsWithEof) {
  // The record opens with "[" and has headers, but the body ends before its remedies and closing
  // lines, so reading it runs out of text and raises EInOutError.
  const std::string body = "|\n" + Block({"W1"}) + "[\nT\nD\n]\nC\nc1\n";
  TBench bench(0, body, {"SECTIONMAXSTATES=6"});
  EXPECT_THROW(report::PrintTimeWasters(bench.Report()), report::EInOutError);
}

}  // namespace
