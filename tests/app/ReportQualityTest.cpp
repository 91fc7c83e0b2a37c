// Printed reports judged by tools written by others: qpdf checks the file,
// pdfinfo its pages and paper, pdftotext what a reader sees and where each
// word lies. The respondents are made as a user makes them (record new, db add)
// on a copy of the demo installation, so every report goes through the whole
// program: catalogue, database, report text, assembly and the PDF writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;
using testsupport::TProgramRun;
using testsupport::Has;
using testsupport::Lines;
using testsupport::TTempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ToolOut(const std::vector<std::string>& argv) {
  const TProgramRun run = RunProgram(argv);
  EXPECT_EQ(run.Code, 0) << argv[0] << " " << argv.back() << ": " << run.Err;
  return run.Out;
}

// The words a reader can pick out: runs of letters, in lower case.
std::set<std::string> WordsOf(const std::string& text) {
  std::set<std::string> words;
  static const std::regex word("[A-Za-z]+");
  for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
    std::string w = it->str();
    std::transform(w.begin(), w.end(), w.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    words.insert(w);
  }
  return words;
}

struct TWordBox {
  int Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Word;
};

struct TPageBoxes {
  double Width = 0, Height = 0;
  std::vector<TWordBox> Words;
};

std::vector<TPageBoxes> WordBoxes(const std::string& path) {
  const std::string html = ToolOut({"/usr/bin/pdftotext", "-bbox", path, "-"});
  static const std::regex item(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TPageBoxes> pages;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    if ((*it)[1].matched) {
      pages.push_back({std::stod((*it)[1]), std::stod((*it)[2]), {}});
      continue;
    }
    if (pages.empty()) continue;
    pages.back().Words.push_back({static_cast<int>(pages.size()), std::stod((*it)[3]),
                                  std::stod((*it)[4]), std::stod((*it)[5]), std::stod((*it)[6]),
                                  (*it)[7]});
  }
  return pages;
}

// A bullet label is set 4 points larger than its text, so pdftotext's box for
// it (the font's full ascent and descent) is taller than one line of text and
// reaches into the label of the next item; the dot itself sits at mid-height.
// Two stacked labels only count as overlapping when they are less than half a
// box apart.
bool StackedBullets(const TWordBox& a, const TWordBox& b) {
  if (a.Word != "\xE2\x80\xA2" || b.Word != "\xE2\x80\xA2") return false;
  const double pitch = a.YMin > b.YMin ? a.YMin - b.YMin : b.YMin - a.YMin;
  return pitch >= (a.YMax - a.YMin) / 2;
}

// Characters drawn at an angle in a report, from its ops dump: the wheels set
// their labels letter by letter along a circle, and pdftotext boxes rotated
// letters upright, so neighbours on an arc seem to overlap. Taken over the
// whole report, as a run with fresh seeds may place the wheel on another page.
using TRotated = std::set<std::string>;
TRotated RotatedCharacters(const std::string& ops) {
  TRotated rotated;
  static const std::regex text(R"re("op":"text".*"angle":([-\d.]+).*"text":"(.*)"\})re");
  std::istringstream in(ops);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, text) && std::stod(m[1]) != 0) rotated.insert(m[2]);
  }
  return rotated;
}

// A word made only of characters set at an angle on its page.
bool OnAnArc(const std::string& word, const std::set<std::string>& rotated) {
  if (rotated.empty()) return false;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t n = 1;  // one UTF-8 character
    while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
    if (!rotated.contains(word.substr(i, n))) return false;
    i += n;
  }
  return true;
}

// The wheels mark a position with a marker (a dingbat or geometric shape)
// drawn over its number.
bool WheelMarker(const std::string& word) {
  if (word.size() != 3 || static_cast<unsigned char>(word[0]) != 0xE2) return false;
  const auto second = static_cast<unsigned char>(word[1]);
  return second >= 0x96 && second <= 0x9E;  // U+2580..U+27BF
}

// Every word at least 0.4 in (28.8 pt) inside the paper, no page without
// words, and no two words whose boxes intersect by more than 0.5 pt both ways.
void ExpectWordsPlacedCleanly(const std::string& path, const TRotated& rotated) {
  const std::vector<TPageBoxes> pages = WordBoxes(path);
  ASSERT_FALSE(pages.empty()) << path;
  int faults = 0;
  for (const TPageBoxes& page : pages) {
    const int number = static_cast<int>(&page - pages.data()) + 1;
    EXPECT_FALSE(page.Words.empty()) << path << ": page " << number << " is empty";
    const auto drawn = [&](const TWordBox& a, const TWordBox& b) {
      return WheelMarker(a.Word) || WheelMarker(b.Word) ||
             (OnAnArc(a.Word, rotated) && OnAnArc(b.Word, rotated));
    };
    for (std::size_t i = 0; i < page.Words.size() && faults < 10; ++i) {
      const TWordBox& a = page.Words[i];
      const bool inside = a.XMin >= 28.8 && a.YMin >= 28.8 && a.XMax <= page.Width - 28.8 &&
                          a.YMax <= page.Height - 28.8;
      if (!inside) {
        ++faults;
        ADD_FAILURE() << path << " page " << number << ": '" << a.Word << "' at (" << a.XMin << ", "
                      << a.YMin << ")-(" << a.XMax << ", " << a.YMax
                      << ") is closer than 0.4 in to the edge";
      }
      for (std::size_t j = i + 1; j < page.Words.size(); ++j) {
        const TWordBox& b = page.Words[j];
        const double dx = std::min(a.XMax, b.XMax) - std::max(a.XMin, b.XMin);
        const double dy = std::min(a.YMax, b.YMax) - std::max(a.YMin, b.YMin);
        if (dx > 0.5 && dy > 0.5 && !StackedBullets(a, b) && !drawn(a, b)) {
          ++faults;
          ADD_FAILURE() << path << " page " << number << ": '" << a.Word << "' (" << a.XMin << ", "
                        << a.YMin << ") overlaps '" << b.Word << "' (" << b.XMin << ", " << b.YMin
                        << ") by " << dx << " x " << dy << " pt";
        }
      }
    }
  }
}

int PdfPages(const std::string& info) {
  std::smatch m;
  static const std::regex pages(R"(Pages:\s+(\d+))");
  return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

std::string PdfPaper(const std::string& info) {
  std::smatch m;
  static const std::regex size(R"(Page size:\s+([\d.]+ x [\d.]+) pts)");
  return std::regex_search(info, m, size) ? m[1].str() : "";
}

int OpsPages(const std::string& ops) {
  int pages = 0;
  for (const std::string& line : Lines(ops)) pages += Has(line, "\"op\":\"begin_page\"") ? 1 : 0;
  return pages;
}

// The checks every printed report must pass, whoever it is for.
// `ops`: the ops dump of the same report, which tells text set at an angle
// (none: no text is taken as set at an angle).
void ExpectSoundPdf(const std::string& path, const std::string& paper,
                    const std::string& ops = "") {
  const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(check.Code, 0) << path << "\n" << check.Out << check.Err;
  EXPECT_EQ(PdfPaper(ToolOut({"/usr/bin/pdfinfo", path})), paper) << path;
  const std::string text = ToolOut({"/usr/bin/pdftotext", path, "-"});
  for (char c = '\x14'; c <= '\x18'; ++c) {
    EXPECT_FALSE(Has(text, std::string(1, c))) << path << ": marker byte " << int(c);
  }
  EXPECT_FALSE(Has(text, "{")) << path << ": an unresolved {token}";
  ExpectWordsPlacedCleanly(path, ops.empty() ? TRotated{} : RotatedCharacters(ReadFile(ops)));
}

// Words that betray the other sex in an English report (others are "they").
const std::set<std::string> kHerWords = {"she", "her", "hers", "herself"};
const std::set<std::string> kHisWords = {"he", "him", "his", "himself"};

void ExpectPronounsOf(bool male, const std::string& text, const std::string& where) {
  const std::set<std::string> words = WordsOf(text);
  for (const std::string& w : male ? kHerWords : kHisWords) {
    EXPECT_EQ(words.count(w), 0u) << where << ": '" << w << "' in a report on a "
                                  << (male ? "man" : "woman");
  }
  const std::string own = male ? "his" : "her";
  EXPECT_EQ(words.count(own), 1u) << where << ": never '" << own << "'";
}

// 30 fixed statement seeds, none 0, different for each respondent.
std::string Seeds(int base) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += (i ? "," : "") + std::to_string((base * 7919 + i * 1237) % 32767 + 1);
  }
  return text;
}

class ReportQuality : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    fs::copy(VTA_DEMO_HOME, home_, fs::copy_options::recursive);
    out_ = dir_.File("out");
    // A style program of our own whose graphs II and III rank all eight slots
    // (P15=1): the demo programs rank only the four above the midline, so
    // only this one reaches primary styles 5-8. It prints the demo text.
    const std::string program = home_ + "/System/PRG0101.DAT";
    std::ofstream(program, std::ios::binary)
        << "P01=101\r\nP02=1\r\nP05=9900\r\nP06=1\r\nP07=1\r\nP09=Fixture Style Report\r\n"
           "P10=Style\r\nP11=ORB1\r\nP12=ORB1\r\nP14=1\r\nP15=1\r\n";
    const TProgramRun sign = RunProgram({VTA_PROGSIGN_PATH, program});
    ASSERT_EQ(sign.Code, 0) << sign.Err;
  }

  TProgramRun Cli(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"VANTORA_HOME", home_}});
  }

  struct TPerson {
    int Program = 101;
    std::string First, Last;
    bool Male = false;
    std::string Scores;
    std::vector<std::string> Extra;
  };

  // A sealed image of the person, written by record new.
  std::string NewImage(const TPerson& p, const std::string& seeds) const {
    const std::string image = dir_.File(p.First + p.Last + ".img");
    std::vector<std::string> args{"record",    "new",
                                  "--program", std::to_string(p.Program),
                                  "--first",   p.First,
                                  "--last",    p.Last,
                                  "--sex",     p.Male ? "M" : "F",
                                  "--scores",  p.Scores,
                                  "--seeds",   seeds,
                                  "-o",        image};
    args.insert(args.end(), p.Extra.begin(), p.Extra.end());
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, 0) << p.First << ": " << run.Err;
    return image;
  }

  // Stores the image; its new identity.
  std::string Store(const std::string& image) const {
    const TProgramRun run = Cli({"db", "add", image});
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    return lines.empty() ? "" : lines.back();
  }

  std::string Add(const TPerson& p, int seedBase) { return Store(NewImage(p, Seeds(seedBase))); }

  // The one path a report run printed.
  std::string ReportPath(const std::vector<std::string>& args, int code = 0) const {
    std::vector<std::string> all{"report", "--out", out_, "--force"};
    all.insert(all.end(), args.begin(), args.end());
    const TProgramRun run = Cli(all);
    EXPECT_EQ(run.Code, code) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    EXPECT_EQ(lines.size(), 1u) << run.Out << run.Err;
    return lines.empty() ? "" : lines[0];
  }

  // Prints the respondent as PDF and as ops in the same settings: the PDF
  // passes every check and has the ops dump's pages (unless `fixedSeeds` is
  // off: seeds 0 draw afresh each run, so two runs may choose other
  // statements). Returns the PDF's text.
  std::string PrintAndCheck(const std::string& recid, const std::vector<std::string>& options,
                            const std::string& paper = "612 x 792", bool fixedSeeds = true) {
    std::vector<std::string> args = options;
    args.push_back(recid);
    const std::string pdf = ReportPath(args);
    args.insert(args.begin(), {"--format", "ops"});
    const std::string ops = ReportPath(args);
    ExpectSoundPdf(pdf, paper, ops);
    const int pages = PdfPages(ToolOut({"/usr/bin/pdfinfo", pdf}));
    EXPECT_GT(pages, 0) << pdf;
    if (fixedSeeds) {
      EXPECT_EQ(pages, OpsPages(ReadFile(ops))) << pdf;
    }
    return ToolOut({"/usr/bin/pdftotext", pdf, "-"});
  }

  TTempDir dir_;
  std::string home_;
  std::string out_;
};

// Graph II counts that give each primary style under the fixture program
// (record show confirms the slot before anything is printed).
TEST_F(ReportQuality, EveryPrimaryStyleForBothSexesPrintsCleanly) {
  const struct {
    int Primary;
    const char* Scores;
  } styles[] = {
      {1, "4,7,5,8,2,5,7,10"},  {2, "11,3,8,2,11,1,3,9"}, {3, "3,6,4,11,8,8,1,7"},
      {4, "1,13,9,1,14,3,6,1"}, {5, "7,2,5,10,18,2,0,4"}, {6, "2,7,2,13,5,10,4,5"},
      {7, "6,8,2,8,2,8,11,3"},  {8, "1,6,4,13,5,2,6,11"},
  };
  static const char* const kFirst[] = {"Abel", "Bea"};
  for (const auto& s : styles) {
    for (const bool male : {true, false}) {
      SCOPED_TRACE("primary " + std::to_string(s.Primary) + (male ? " M" : " F"));
      const std::string first = kFirst[male ? 0 : 1] + std::to_string(s.Primary);
      const std::string image =
          NewImage({101, first, "Fixture", male, s.Scores, {}}, Seeds(s.Primary));
      const std::string shown = Cli({"record", "show", image}).Out;
      EXPECT_TRUE(Has(shown, "\"style2\": {\"primary\": " + std::to_string(s.Primary) + ","))
          << shown.substr(shown.find("\"style2\""), 80);
      const std::string recid = Store(image);
      const std::string text = PrintAndCheck(recid, {});
      EXPECT_TRUE(Has(text, first + " Fixture")) << text.substr(0, 300);
      ExpectPronounsOf(male, text, first);
      // Without Status bit 1 the header carries no company line.
      EXPECT_FALSE(Has(text, "People and teams at work"));
    }
  }
}

TEST_F(ReportQuality, PaperAndLanguageVariants) {
  const std::string man = Add({101, "Conrad", "Vale", true, "11,3,8,2,11,1,3,9", {}}, 21);
  const std::string woman = Add({1, "Dagny", "Holm", false, "3,6,4,11,8,8,1,7", {}}, 22);

  // A4: the same checks on the other paper.
  PrintAndCheck(man, {"--paper", "a4"}, "595 x 842");

  // British English: the spelling is converted everywhere.
  for (const std::string& who : {man, woman}) {
    const std::string text = PrintAndCheck(who, {"--lang", "UK"});
    EXPECT_TRUE(Has(text, "behaviour")) << who;
    EXPECT_FALSE(Has(text, "behavior")) << who;
    EXPECT_FALSE(Has(text, "Behavior")) << who;
  }

  // A language without report files falls back to English, named "us".
  const std::string french = ReportPath({"--lang", "FR", woman});
  EXPECT_TRUE(french.ends_with(woman + "us.pdf")) << french;
  const std::string english = ToolOut({"/usr/bin/pdftotext", french, "-"});
  EXPECT_TRUE(Has(english, "Dagny Holm"));
  EXPECT_TRUE(Has(english, "Introduction")) << english.substr(0, 300);

  // German: the statements of the general characteristics open with the
  // respondent's pronoun and never with the other one ("Sie" elsewhere may be
  // plural, so only that page counts).
  if (!fs::exists(home_ + "/Text/RPTORB1.GR")) GTEST_SKIP() << "no German demo text";
  for (const auto& [who, male] : {std::pair{man, true}, std::pair{woman, false}}) {
    const std::string text = PrintAndCheck(who, {"--lang", "GR"});
    std::string page;
    std::istringstream pages(text);
    for (std::string p; std::getline(pages, p, '\f');) {
      if (Has(p, "Allgemeine Merkmale")) page = p;
    }
    ASSERT_FALSE(page.empty()) << who << ": no general characteristics page";
    std::replace(page.begin(), page.end(), '\n', ' ');
    static const std::regex opening(R"([.!?] (Er|Sie) )");
    int er = 0, sie = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), opening), end; it != end; ++it) {
      ((*it)[1] == "Er" ? er : sie) += 1;
    }
    EXPECT_GE(male ? er : sie, 3) << page;
    EXPECT_EQ(male ? sie : er, 0) << page;
  }
}

TEST_F(ReportQuality, DamagedChecksumStatusLineAndSeedZero) {
  // Status bit 1 set before sealing: the header carries the report text's
  // company line.
  const std::string plain = NewImage(
      {1, "Edda", "Marsh", false, "10,6,7,1,7,5,11,1", {"--company", "Fernleaf"}}, Seeds(31));
  std::string bytes = ReadFile(plain);
  ASSERT_EQ(bytes.size(), 1024u);
  bytes[316] = static_cast<char>(bytes[316] | 1);
  const std::string flagged = dir_.Write("flagged.img", bytes);
  ASSERT_EQ(Cli({"record", "seal", flagged}).Code, 0);
  const std::string withLine = PrintAndCheck(Store(flagged), {});
  EXPECT_TRUE(Has(withLine, "People and teams at work")) << withLine.substr(0, 400);
  EXPECT_TRUE(Has(withLine, "Edda Marsh"));

  // Seeds all 0 start afresh: a report still comes out.
  std::string zeros = "0";
  for (int i = 1; i < 30; ++i) zeros += ",0";
  const std::string zero =
      Store(NewImage({101, "Finn", "Zero", true, "7,2,5,10,18,2,0,4", {}}, zeros));
  const std::string zeroText = PrintAndCheck(zero, {}, "612 x 792", false);
  EXPECT_TRUE(Has(zeroText, "Finn Zero"));
  ExpectPronounsOf(true, zeroText, "seed 0");

  // A byte flipped in the stored record after sealing: only the checksum
  // page, and the respondent counts as refused.
  const std::string damaged =
      Store(NewImage({1, "Gus", "Crcfail", true, "4,7,5,8,2,5,7,10", {}}, Seeds(33)));
  {
    const std::string db = home_ + "/DATABASE.DAT";
    std::string data = ReadFile(db);
    const std::string surname("C\0r\0c\0f\0a\0i\0l\0", 14);
    const std::size_t at = data.find(surname);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ((at - 45) % 1024, 0u) << "the last name is not where the record layout puts it";
    data[at - 45 + 240] = static_cast<char>(data[at - 45 + 240] ^ 0x40);  // a seed byte
    std::ofstream(db, std::ios::binary | std::ios::in) << data;
  }
  const TProgramRun run = Cli({"report", "--out", out_, damaged});
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_TRUE(Has(run.Err, damaged + ": the stored answers do not match their checksum"))
      << run.Err;
  const std::vector<std::string> written = Lines(run.Out);
  ASSERT_EQ(written.size(), 1u) << run.Out;
  ExpectSoundPdf(written[0], "612 x 792");
  EXPECT_EQ(PdfPages(ToolOut({"/usr/bin/pdfinfo", written[0]})), 1);
  const std::string page = ToolOut({"/usr/bin/pdftotext", written[0], "-"});
  EXPECT_TRUE(Has(page, "the stored answers do not match their checksum")) << page;
  EXPECT_FALSE(Has(page, "Introduction")) << page;
}

// Seeds are stored, so printing twice gives the same pages to the byte.
TEST_F(ReportQuality, TheSameRespondentTwiceGivesIdenticalOps) {
  const std::string fixture = Add({101, "Hal", "Twice", true, "6,8,2,8,2,8,11,3", {}}, 41);
  std::string carter;
  for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
    if (Has(line, "Carter, James")) carter = line.substr(0, 16);
  }
  ASSERT_FALSE(carter.empty());
  for (const std::string& who : {fixture, carter}) {
    const std::string first = ReadFile(ReportPath({"--format", "ops", who}));
    const std::string second = ReadFile(ReportPath({"--format", "ops", who}));
    EXPECT_GT(OpsPages(first), 1) << who;
    EXPECT_TRUE(first == second) << who << ": the two dumps differ";
  }
}

// Every demo respondent with a report: the page geometry and page count the
// process test does not look at.
TEST_F(ReportQuality, DemoReportsKeepTheirWordsApartAndInsideThePage) {
  const TProgramRun pdfs = Cli({"report", "--all", "--out", out_});
  const TProgramRun ops = Cli({"report", "--all", "--format", "ops", "--out", out_});
  EXPECT_EQ(pdfs.Err, ops.Err);
  std::vector<std::string> written = Lines(pdfs.Out);
  ASSERT_GE(written.size(), 30u) << pdfs.Err;
  const std::vector<std::string> dumps = Lines(ops.Out);
  ASSERT_EQ(dumps.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i]);
    ExpectSoundPdf(written[i], "612 x 792", dumps[i]);
    EXPECT_EQ(PdfPages(ToolOut({"/usr/bin/pdfinfo", written[i]})), OpsPages(ReadFile(dumps[i])));
  }
}

}  // namespace
