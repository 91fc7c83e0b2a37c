/*
 * Builds the one-page candidate summary. It reads a benchmark XML document from the report text
 * after a "|" marker and picks the benchmark that INFO/NORM names. It scores the respondent's
 * natural and adapted graphs against that benchmark's ranges and gathers every text into a
 * TSummary. Everything that can throw happens before the page begins. A TPainter then lays the
 * page out, first measuring with smaller body faces (9 down to 6 points) until the page fits above
 * the closing notice, and then drawing with the room left over shared among the interviewer's
 * comment boxes. Font slot 19, the top margin and the body font are put back before the page is
 * finished.
 */
#include "report/RptConcord.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "config/LangTable.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "render/BasePrinter.h"

namespace report {

namespace {

// A text of the interchange document (UTF-8) in the page's ANSI.
// A text of the interchange document (UTF-8, as the user's files are) in the
// report language's code page, the one the page is drawn in.
std::string InfoString(const TQorReportBase& report, std::string_view name,
                       std::string_view def = {}) {
  // Dereferences report.Info without a check, so every caller tests it first (Gather's infoText,
  // InfoActionValues); the name is looked up under "INFO/".
  return LanguageCodePageObject(report.Language)
      .FromUtf8(report.Info->GetString("INFO/" + std::string(name), def));
}

// Index f 0..3 gives the letter that prefixes each factor's element names, e.g.
// "D/RANGES/RANGE1/FLOOR" or "SSUBHEAD".
constexpr std::string_view kFactorLetters = "DISC";
constexpr std::string_view kBenchmarksRoot = "BENCHMARKS";
// Values dimensions are 1-based: dimension 2 reads Totals[1] and is named kValuesNames[1].
constexpr int32_t kUtilitarian = 2;
constexpr int32_t kAesthetic = 3;
// Indexed by dimension - 1 when the motivators line is built from values.Order.
constexpr const char* kValuesNames[6] = {"Theoretical", "Utilitarian", "Aesthetic",
                                         "Social",      "Individual",  "Traditional"};

// Only spaces and tabs count as blanks; the result views the argument's memory, so the text must
// outlive it. Example: "  ab \t" gives first 2, last 3, "ab".
std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A single blank joins the two only when both are non-empty, so "" and "Smith" give "Smith".
std::string Joined(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + " " + std::string(b);
}

// A whole decimal number with an optional sign, blanks around it allowed.
std::optional<int32_t> WholeNumber(std::string_view text) {
  // The magnitude is checked against INT32_MAX before the sign is applied, so the accepted range
  // is -2147483647..2147483647; tabs or blanks inside the digits reject the text.
  text = TrimBlanks(text);
  size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    at = 1;
  }
  // An empty text or a lone sign such as "-" is no number.
  if (at >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// A missing element counts as 0, but a present element whose text is no whole number (an empty one
// included) throws EBenchmarkError naming the benchmark and the path.
int32_t NumberAt(const xml::TElement& benchmark, const std::string& path) {
  const xml::TElement* element = benchmark.Find(path);
  if (element == nullptr) return 0;
  const std::optional<int32_t> value = WholeNumber(element->Text());
  if (!value) {
    throw EBenchmarkError("benchmark " + benchmark.Name() + ": " + path + " \"" + element->Text() +
                          "\" is not a whole number");
  }
  return *value;
}

// ASCII-only upper-casing after trimming, so " yes " and "True" are on; anything else, including
// "on", is off.
bool IsOn(std::string_view text) {
  std::string upper(TrimBlanks(text));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "1" || upper == "TRUE" || upper == "YES";
}

// Widens the four graph positions to int, the form WheelPosition60 takes.
std::array<int, 4> PositionsOf(const TGraphRecord& graph) {
  std::array<int, 4> positions{};
  for (size_t f = 0; f < 4; ++f) positions[f] = graph.Position[f];
  return positions;
}

// --- Drawing ------------------------------------------------------------------

// The page draws in a font slot of its own, set for each face it needs.
constexpr int32_t kFaceSlot = 19;

// Compared as a whole so TPainter::Use can skip reselecting an unchanged face; brace initialisers
// list Points, Bold, Italic, Color in that order.
struct TFace {
  int32_t Points = 9;
  bool Bold = false;
  bool Italic = false;
  uint32_t Color = render::kBlack;
  friend bool operator==(const TFace&, const TFace&) = default;
};

// A piece of a paragraph in one face.
struct TRun {
  // Whole runs become one word in Flow, never split at blanks and never merged with neighbouring
  // words.
  std::string Text;
  TFace Face;
  bool Whole = false;  // one piece, never broken (its blanks kept)
};

// Draws (or, in a measuring pass, only measures) texts and frames. Text
// stands with its top at the given y. Lines that would pass the limit are
// left out, so the page never runs into its footer.
class TPainter {
 public:
  // With draw false every call measures and reports fits but writes nothing. Device() throws
  // before SetDevice.
  TPainter(TQorReportBase& report, bool draw) : device_(report.Device()), draw_(draw) {}

  // The device writes on the baseline; the page lays out line tops. Arial's
  // ascent is four fifths of its line.
  static int32_t Baseline(int32_t top, int32_t lineHeight) { return top + lineHeight * 4 / 5; }

  bool Drawing() const { return draw_; }
  render::TBasePrinter& Device() { return device_; }
  // Lines reaching below it are left out.
  int32_t Limit = INT32_MAX;

  // Every face is written into slot 19 of the device, so the caller must restore that slot
  // afterwards. current_ starts empty, so each new painter's first Use always selects.
  void Use(const TFace& face) {
    // Measuring selects faces word by word; the device hears of changes only.
    if (current_ && *current_ == face) return;
    current_ = face;
    render::TFontSpec spec;
    spec.Name = "Arial";
    spec.Size = face.Points;
    spec.Style = std::string(face.Bold ? "B" : "") + (face.Italic ? "I" : "");
    spec.Color = face.Color;
    // Borrows the body slot's character set so the Arial face shows the report language's
    // characters.
    spec.Charset = device_.Fonts[static_cast<size_t>(kBodyFontSlot)].Charset;
    device_.Fonts[static_cast<size_t>(kFaceSlot)] = spec;
    device_.SelectFont(kFaceSlot);
  }
  // The device's LineHeight belongs to the selected font, hence the Use first.
  int32_t LineHeight(const TFace& face) {
    Use(face);
    return device_.LineHeight;
  }
  int32_t Width(const TFace& face, std::string_view text) {
    Use(face);
    return device_.TextWidth(text);
  }

  // One line of text from x; false when it was left out at the limit.
  bool Text(const TFace& face, int32_t x, int32_t y, std::string_view text) {
    Use(face);
    // Checked in both passes, so a measuring painter reports the same omissions a drawing one
    // makes.
    if (y + device_.LineHeight > Limit) return false;
    // An empty text writes nothing but still counts as fitting.
    if (draw_ && !text.empty()) {
      device_.GotoXY(x, Baseline(y, device_.LineHeight));
      device_.WriteText(text);
    }
    return true;
  }
  // The longest start of the text no wider than width.
  std::string_view Fitted(const TFace& face, std::string_view text, int32_t width) {
    // Binary search over byte prefixes keeping fits within width and over beyond it, until they
    // are adjacent. Example: 10 bytes too wide gives mids 5, then 7 or 2, and so on; if even one
    // byte is too wide the result is empty.
    if (Width(face, text) <= width) return text;
    size_t fits = 0;
    size_t over = text.size();
    while (over - fits > 1) {
      const size_t mid = fits + (over - fits) / 2;
      (Width(face, text.substr(0, mid)) <= width ? fits : over) = mid;
    }
    return text.substr(0, fits);
  }
  // Example: a text 1000 wide centred at 4250 starts at 3750.
  void Centred(const TFace& face, int32_t centreX, int32_t y, std::string_view text) {
    Text(face, centreX - Width(face, text) / 2, y, text);
  }
  void Right(const TFace& face, int32_t rightX, int32_t y, std::string_view text) {
    Text(face, rightX - Width(face, text), y, text);
  }

  // The runs flowed as one paragraph between left and right, from y; the y
  // below its last line.
  int32_t Flow(const std::vector<TRun>& runs, int32_t left, int32_t right, int32_t y) {
    // A word remembers its run so its face, space width and line height can be found again when
    // lines are built.
    struct TWord {
      size_t Run;
      std::string Text;
      int32_t Width;
    };
    std::vector<TWord> words;
    std::vector<int32_t> spaces(runs.size());
    std::vector<int32_t> heights(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
      Use(runs[r].Face);
      heights[r] = device_.LineHeight;
      spaces[r] = device_.TextWidth(" ");
      std::string_view rest = runs[r].Text;
      if (runs[r].Whole) {
        words.push_back({r, std::string(rest), device_.TextWidth(rest)});
        continue;
      }
      // Splits at spaces only; tabs stay inside words.
      while (true) {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const size_t end = std::min(rest.find(' '), rest.size());
        const std::string word(rest.substr(0, end));
        words.push_back({r, word, device_.TextWidth(word)});
        rest.remove_prefix(end);
      }
    }
    // At least 1, so a degenerate column still lets the line loop advance.
    const int32_t width = std::max(right - left, 1);
    size_t at = 0;
    while (at < words.size()) {
      // Collect the words of one line: at least one, however wide.
      size_t end = at + 1;
      // The first word is always taken even when wider than the line; without that the loop would
      // never advance past it.
      int32_t used = words[at].Width;
      // The gap before a word is the space width of that word's own run.
      while (end < words.size() && used + spaces[words[end].Run] + words[end].Width <= width) {
        used += spaces[words[end].Run] + words[end].Width;
        ++end;
      }
      int32_t height = 0;
      // Mixed faces on one line share the tallest run's height.
      for (size_t w = at; w < end; ++w) height = std::max(height, heights[words[w].Run]);
      // The paragraph stops at the first line that passes the limit and returns that line's top,
      // leaving the rest unprinted.
      if (y + height > Limit) return y;
      int32_t x = left;
      for (size_t w = at; w < end;) {
        // Words of the same run go out as one text.
        std::string piece = words[w].Text;
        int32_t pieceWidth = words[w].Width;
        const size_t run = words[w].Run;
        size_t next = w + 1;
        // Consecutive words of the same non-whole run go out in one WriteText call.
        while (next < end && words[next].Run == run && !runs[run].Whole) {
          piece += " " + words[next].Text;
          pieceWidth += spaces[run] + words[next].Width;
          ++next;
        }
        Use(runs[run].Face);
        if (draw_) {
          // The baseline comes from the line's height, not the run's, so all faces of the line
          // stand on one baseline.
          device_.GotoXY(x, Baseline(y, height));
          device_.WriteText(piece);
        }
        // The gap after a piece uses the space width of the following word's run; no gap follows
        // the line's last piece.
        x += pieceWidth + (next < end ? spaces[words[next].Run] : 0);
        w = next;
      }
      y += height;
      at = end;
    }
    return y;
  }

  // Draws nothing when measuring; the pen is reset with SetPen(0, 0) afterwards.
  void Frame(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t thickness) {
    if (!draw_) return;
    device_.SetPen(thickness, 0);
    device_.SetPenColor(render::kBlack);
    device_.Rectangle(x, y, width, height);
    device_.SetPen(0, 0);
  }
  // A filled band; measuring passes skip it.
  void Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    if (draw_) device_.FillRect(x, y, width, height, color);
  }
  // A thin black underline, drawn only in the drawing pass.
  void Rule(int32_t x, int32_t y, int32_t length) {
    if (!draw_) return;
    device_.SetPen(0, 0);
    device_.SetPenColor(render::kBlack);
    device_.HorzLine(x, y, length);
  }

 private:
  // The device lives in the report; the painter must not outlive it.
  render::TBasePrinter& device_;
  bool draw_;
  // The face last selected through this painter, so repeated selections are skipped.
  std::optional<TFace> current_;
};

// Everything the page prints, gathered before the first line is drawn.
struct TSummary {
  // The title is personalised from the section option TITLE, with "Candidate Summary" as its
  // default.
  std::string Title;
  std::string BenchmarkName;
  // Label and value pairs in page order: even indices go to the left column, odd ones to the
  // right.
  std::array<std::pair<std::string, std::string>, 6> Fields;
  bool ShowScores = true;
  TCandidateScores Scores;
  // Copies HasDisc; the factor blocks are drawn only when it is set.
  bool HasGraph = false;
  struct TFactor {
    std::string Heading, Note, Heading2, Zone1, Zone2;
  };
  std::array<TFactor, 4> Factors;
  struct TValuesLine {
    std::string Warning, Text;
  };
  // Two lines (Utilitarian, then Aesthetic) when values are present, none otherwise.
  std::vector<TValuesLine> ValuesLines;
  std::string Motivators;  // empty without values
  // "N/A" without a wheel position, else the sector's style name or "NON-PLACEABLE".
  std::string WheelPosition;
  // Width and height are clamped in Gather, to 1..3000 and 1..1200.
  std::string Logo;  // the picture's path, empty for none
  int32_t LogoWidth = 0;
  int32_t LogoHeight = 0;
};

// Everything that can throw (EBenchmarkError from scoring) happens here, before the page starts.
TSummary Gather(TQorReportBase& report, const xml::TElement& benchmark) {
  const TRespondentScores& respondent = report.Respondent;
  const xml::TDocument* info = report.Info;
  // Without an interchange document each field takes its default, e.g. Branch becomes "123456".
  auto infoText = [&](std::string_view name, std::string_view def) {
    return info != nullptr ? InfoString(report, name, def) : std::string(def);
  };
  TSummary s;
  s.Title = report.PersonaliseString(report.GetOption("TITLE", "Candidate Summary"));
  s.BenchmarkName = benchmark.GetString("NAME");
  std::string position = infoText("POSITION", "");
  // The document's POSITION wins unless it is blank, in which case the respondent's own position
  // is used.
  if (TrimBlanks(position).empty()) position = report.Person.Position;
  s.Fields = {{{"Date:", report.Person.Date},
               {"Branch:", infoText("BRANCH", "123456")},
               {"Position:", std::string(TrimBlanks(position))},
               {"Department:", infoText("DIVISION", "")},
               {"Candidate:",
                Joined(TrimBlanks(report.Names.FirstName), TrimBlanks(report.Names.LastName))},
               {"Bus. Unit:", infoText("BRAND", "")}}};
  s.ShowScores = !IsOn(benchmark.GetString("HIDESCORE"));
  // Scoring reads the benchmark's ranges and may throw for a non-numeric FLOOR or POINTS.
  s.Scores = ScoreCandidate(benchmark, respondent);
  s.HasGraph = respondent.HasDisc;
  const TGraphRecord& graph = respondent.Graphs.II();
  for (size_t f = 0; f < 4; ++f) {
    const std::string letter(1, kFactorLetters[f]);
    TSummary::TFactor& factor = s.Factors[f];
    factor.Heading = benchmark.GetString(letter + "SUBHEAD");
    factor.Heading2 = benchmark.GetString(letter + "SUBHEAD2");
    // The range note and the benchmark's HIGH or LOW note joined, e.g. "D/NOTES/HIGH" when
    // graph.High[0] is set.
    factor.Note = Joined(
        TrimBlanks(s.Scores.Factors[f].Note),
        TrimBlanks(benchmark.GetString(letter + "/NOTES/" + (graph.High[f] ? "HIGH" : "LOW"))));
    factor.Zone1 = benchmark.GetString(letter + "/ZONES/Z1");
    factor.Zone2 = benchmark.GetString(letter + "/ZONES/Z2");
  }
  const TValuesScores& values = respondent.Values;
  if (values.Present) {
    // A total with no zone becomes "0", so the keys read end in "ZONE0".
    const auto zoneOf = [&](int32_t dimension) {
      const std::optional<Derived::TValuesZone> zone =
          Derived::ValuesZone(dimension, values.Totals[static_cast<size_t>(dimension - 1)]);
      return std::to_string(zone ? zone->Zone : 0);
    };
    const std::string uti = zoneOf(kUtilitarian);
    s.ValuesLines.push_back({benchmark.GetString("RHO/WARNINGS/UTI/ZONE" + uti),
                             "The candidate has indicated their drive for money $ is " +
                                 benchmark.GetString("RHO/NOTES/UTI/ZONE" + uti)});
    const std::string aes = zoneOf(kAesthetic);
    s.ValuesLines.push_back({benchmark.GetString("RHO/WARNINGS/AES/ZONE" + aes),
                             benchmark.GetString("RHO/NOTES/AES/ALL") + " Aesthetic. " +
                                 benchmark.GetString("RHO/NOTES/AES/ZONE" + aes)});
    // Entries outside 1..6 are skipped; each name is followed by two blanks, kept because the run
    // is drawn whole.
    for (int32_t dimension : values.Order) {
      if (dimension >= 1 && dimension <= 6) {
        s.Motivators += std::string(kValuesNames[dimension - 1]) + "  ";
      }
    }
  }
  // Without behavioural answers there is no position on the wheel, so the position is 0.
  const int32_t wheel = respondent.HasDisc ? Derived::WheelPosition60(PositionsOf(graph)) : 0;
  if (wheel == 0) {
    s.WheelPosition = "N/A";
  } else {
    const char* style = Derived::StyleName(Derived::Sector(wheel));
    // An empty style name for the sector means the position cannot be placed.
    s.WheelPosition = *style != '\0' ? style : "NON-PLACEABLE";
  }
  // The path is resolved against ProgramDir. A non-numeric width or height reads as 0 and is
  // clamped up to 1.
  const std::string logo(TrimBlanks(report.GetOption("CUSTOMLOGOBMP", "")));
  if (!logo.empty()) {
    s.Logo = platform::ResolvePath(report.Context.ProgramDir, logo);
    s.LogoWidth = std::clamp(report.GetIntOption("CUSTOMLOGOWIDTH", 1000), 1, 3000);
    s.LogoHeight = std::clamp(report.GetIntOption("CUSTOMLOGOHEIGHT", 778), 1, 1200);
  }
  return s;
}

constexpr std::string_view kConfidentialNotice =
    "This summary is confidential. It is meant for the people who take part in this hiring "
    "decision and for internal use only; do not pass it on to the candidate or to others.";
constexpr std::string_view kExplorationNotice =
    "The summary is a tool for exploring how the candidate may fit the role, to be followed up "
    "in the interview and with references. It is never the sole factor of a decision about a "
    "person.";

// Lays out (and with a drawing painter draws) the page from its top to the
// notices; the y below the last line. `spare` is room the page would leave
// empty, shared out between the factor blocks.
int32_t Layout(TPainter& p, TQorReportBase& report, const TSummary& s, int32_t body,
               int32_t spare) {
  // All positions are absolute page coordinates in 1/1000 inch.
  render::TBasePrinter& device = p.Device();
  // The frame stands 500 in from each edge and the text 250 further in. With PageWidth 8500, left
  // is 750, right is 7750 and the width is 7000.
  const int32_t frameLeft = 500;
  const int32_t frameRight = device.PageWidth - 500;
  const int32_t left = frameLeft + 250;
  const int32_t right = frameRight - 250;
  // Colour accents appear only on colour devices; elsewhere they are black.
  const uint32_t accent = device.ColorOutput ? report.BoxColor : render::kBlack;
  // Faces follow the body size; at body 9 the heading is 10 points and small is 7, never below 6.
  const TFace plain{body};
  const TFace bold{body, true};
  const TFace label{body, true, false, accent};
  const TFace heading{body + 1, true, false, accent};
  const TFace small{std::max(body - 2, 6), false, true};

  // Head: logo at the left, title and benchmark at the right.
  int32_t y = 800;
  int32_t headBottom = y;
  // The logo is drawn only when drawing, but its height counts in both passes so the measured
  // layout matches the drawn one.
  if (!s.Logo.empty()) {
    if (p.Drawing()) {
      try {
        device.DrawImage(left, y, s.LogoWidth, s.LogoHeight, s.Logo);
      } catch (const std::exception& e) {
        // The summary matters more than its logo.
        device.Aborted = false;
        if (report.Callbacks.PictureSkipped) report.Callbacks.PictureSkipped(s.Logo, e.what());
      }
    }
    headBottom = y + s.LogoHeight;
  }
  // The title face stays 16 points whatever body size was chosen.
  const TFace title{16, true, false, accent};
  p.Right(title, right, y + 100, s.Title);
  int32_t titleBottom = y + 100 + p.LineHeight(title);
  if (!s.BenchmarkName.empty()) {
    const TFace name{11, false, true};
    p.Right(name, right, titleBottom + 40, "Benchmark: " + s.BenchmarkName);
    titleBottom += 40 + p.LineHeight(name);
  }
  // The head ends below the lower of logo and title, then a 30-high accent bar.
  y = std::max(headBottom, titleBottom) + 150;
  p.Fill(left, y, right - left, 30, accent);
  y += 180;

  // Field block: two columns of three labelled lines, values on rules.
  const TFace fieldLabel{10, true};
  const TFace fieldValue{10};
  const int32_t column = (right - left) / 2;
  // Rows are a value line plus 110 for the rule and the gap.
  const int32_t row = p.LineHeight(fieldValue) + 110;
  for (size_t i = 0; i < s.Fields.size(); ++i) {
    const int32_t x = left + (i % 2 == 0 ? 0 : column + 150);
    // Fields 0 and 1 share row 0, fields 2 and 3 row 1, fields 4 and 5 row 2.
    const int32_t fieldY = y + static_cast<int32_t>(i / 2) * row;
    const int32_t valueX = x + 1100;
    p.Text(fieldLabel, x, fieldY, s.Fields[i].first);
    // Left-column rules stop 150 before the middle and right-column rules run to the right edge.
    // Values are cut to this width.
    const int32_t ruleWidth = (i % 2 == 0 ? left + column - 150 : right) - valueX;
    // A value longer than its rule is cut there.
    p.Text(fieldValue, valueX, fieldY, p.Fitted(fieldValue, s.Fields[i].second, ruleWidth));
    p.Rule(valueX, fieldY + p.LineHeight(fieldValue) + 10, ruleWidth);
  }
  // Three field rows plus a 120 gap.
  y += 3 * row + 120;

  // The scores, or why there are none. The notice stands even when the
  // benchmark hides the scores: the notes below are then no firm guide.
  if (s.Scores.Inconclusive) {
    // Inconclusive wins over ShowScores, so this box replaces the score boxes even when scores
    // would show.
    const int32_t height = 820;
    p.Frame(left, y, right - left, height, 1);
    const TFace big{16, true};
    const int32_t centre = (left + right) / 2;
    p.Centred(big, centre, y + 120, "INCONCLUSIVE");
    const int32_t lineY = y + 140 + p.LineHeight(big);
    p.Centred(fieldValue, centre, lineY, "Accurate analysis cannot be");
    p.Centred(fieldValue, centre, lineY + p.LineHeight(fieldValue),
              "derived from candidate response.");
    y += height + 200;
  } else if (s.ShowScores) {
    constexpr int32_t kGap = 250;
    // Three boxes with two gaps. Example: (7000 - 500) / 3 gives 2166 each.
    const int32_t width = (right - left - 2 * kGap) / 3;
    const int32_t band = p.LineHeight(fieldLabel) + 120;
    const int32_t height = band + 620;
    const std::array<std::pair<const char*, int32_t>, 3> boxes{
        {{"Core Behavior", s.Scores.CoreBehavior},
         {"Performance", s.Scores.Performance},
         {"Model Alignment", s.Scores.ModelAlignment}}};
    for (size_t b = 0; b < boxes.size(); ++b) {
      const int32_t x = left + static_cast<int32_t>(b) * (width + kGap);
      p.Fill(x, y, width, band, accent);
      p.Frame(x, y, width, height, 1);
      const TFace boxLabel{10, true, false, render::kWhite};
      const TFace number{26, true};
      // Label centred vertically in the coloured band and the number in the space below it.
      p.Centred(boxLabel, x + width / 2, y + (band - p.LineHeight(boxLabel)) / 2, boxes[b].first);
      p.Centred(number, x + width / 2, y + band + (height - band - p.LineHeight(number)) / 2,
                std::to_string(boxes[b].second));
    }
    y += height + 200;
  }

  // Per factor: the benchmark's notes beside a box for the interviewer.
  if (s.HasGraph) {
    // Notes flow in the left part, ending 200 before the 2000-wide comment box.
    const int32_t commentWidth = 2000;
    const int32_t textRight = right - commentWidth - 200;
    for (size_t f = 0; f < s.Factors.size(); ++f) {
      const TSummary::TFactor& factor = s.Factors[f];
      const int32_t top = y;
      if (!factor.Heading.empty()) y = p.Flow({{factor.Heading, heading}}, left, textRight, y);
      if (!factor.Note.empty()) y = p.Flow({{factor.Note, plain}}, left, textRight, y);
      if (!factor.Heading2.empty()) {
        // Heading2 starts 40 below the note.
        y = p.Flow({{factor.Heading2, label}}, left, textRight, y + 40);
      }
      // Each zone line is its own two-run paragraph, indented 100.
      for (const std::string* zone : {&factor.Zone1, &factor.Zone2}) {
        if (!zone->empty()) y = p.Flow({{"\x95", bold}, {*zone, plain}}, left + 100, textRight, y);
      }
      // Room the page has to spare goes to the interviewer's boxes.
      const int32_t bottom = std::max(y, top + 4 * p.LineHeight(plain)) + spare / 4;
      // The box is at least four plain lines tall plus a quarter of spare (e.g. spare 800 adds
      // 200). Spare is 0 while measuring. The frame is drawn only when it ends within the limit,
      // but y advances either way.
      if (bottom <= p.Limit) {
        p.Frame(right - commentWidth, top, commentWidth, bottom - top, 0);
        p.Text(small, right - commentWidth + 60, top + 30, "(Comment)");
      }
      y = bottom + 140;
    }
  }

  // Values, motivators and the wheel.
  p.Fill(left, y, right - left, 15, accent);
  // Room below the 15-high accent bar.
  y += 100;
  for (const TSummary::TValuesLine& line : s.ValuesLines) {
    // A blank warning is skipped; a present one is bold and gets a colour of its own on colour
    // devices.
    if (!TrimBlanks(line.Warning).empty()) {
      y = p.Flow({{line.Warning, {body, true, false, device.ColorOutput ? 0x1A1AB0u : 0u}}}, left,
                 right, y);
    }
    y = p.Flow({{line.Text, plain}}, left, right, y) + 60;
  }
  // Only present when values were answered.
  if (!s.Motivators.empty()) {
    y = p.Flow({{"Motivators (1st - 6th): ", bold}, {s.Motivators, plain, true}}, left, right, y) +
        60;
  }
  // The wheel line always prints, with "N/A" when there is no position.
  y = p.Flow({{"Core Competency Wheel Position: ", bold}, {s.WheelPosition, plain}}, left, right,
             y) +
      140;

  // The notices.
  y = p.Flow({{std::string(kConfidentialNotice), small}}, left, right, y) + 30;
  // The y returned here is what the measuring loop compares with the limit.
  y = p.Flow({{std::string(kExplorationNotice), small}}, left, right, y);
  return y;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scoring

TRangeMatch MatchRange(const xml::TElement& benchmark, char letter, int32_t position) {
  // Ranges RANGE1, RANGE2, and so on are tried in order until one has no FLOOR; the first whose
  // FLOOR is at or below the position wins. Example: floors 70, 50, 0 and position 60 give RANGE2.
  for (int32_t e = 1; e < INT32_MAX; ++e) {
    const std::string base = std::string(1, letter) + "/RANGES/RANGE" + std::to_string(e) + "/";
    if (benchmark.Find(base + "FLOOR") == nullptr) break;
    if (NumberAt(benchmark, base + "FLOOR") <= position) {
      // A missing POINTS counts 0 through NumberAt; a non-numeric one throws.
      return {true, e, NumberAt(benchmark, base + "POINTS"), benchmark.GetString(base + "NOTE")};
    }
  }
  return {};
}

// Summed in 64 bits and clamped, so four large range values cannot overflow.
int32_t RangePoints(const xml::TElement& benchmark, const std::array<int16_t, 4>& positions) {
  int64_t sum = 0;
  for (size_t f = 0; f < 4; ++f)
    sum += MatchRange(benchmark, kFactorLetters[f], positions[f]).Points;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Regions 5..8 lose 5 points and the result never goes below 0. Example: 12 in region 6 gives 7,
// and 3 in region 5 gives 0.
int32_t ModelAlignment(int32_t points, int32_t region) {
  const int64_t adjusted = int64_t{points} - (region >= 5 && region <= 8 ? 5 : 0);
  return static_cast<int32_t>(std::clamp<int64_t>(adjusted, 0, INT32_MAX));
}

// Inconclusive without a wheel position, or when all four positions lie in 40..60. Example: 45,
// 50, 55, 40 is inconclusive; 39, 50, 55, 40 is not.
bool IsInconclusive(int32_t wheelPosition, const std::array<int16_t, 4>& positions) {
  if (wheelPosition == 0) return true;
  return std::all_of(positions.begin(), positions.end(),
                     [](int16_t p) { return p >= 40 && p <= 60; });
}

// Core behaviour and the factor notes come from the natural graph (II), performance from the
// adapted graph (I).
TCandidateScores ScoreCandidate(const xml::TElement& benchmark, const TRespondentScores& scores) {
  TCandidateScores result;
  const TGraphRecord& natural = scores.Graphs.II();
  const TGraphRecord& adapted = scores.Graphs.I();
  // Without behavioural answers there is no graph to place on the wheel.
  const int32_t wheel = scores.HasDisc ? Derived::WheelPosition60(PositionsOf(natural)) : 0;
  // The region is taken even for wheel position 0; the page then shows the inconclusive notice.
  result.Region = Derived::Sector(wheel);
  result.Inconclusive = IsInconclusive(wheel, natural.Position);
  int64_t core = 0;
  for (size_t f = 0; f < 4; ++f) {
    result.Factors[f] = MatchRange(benchmark, kFactorLetters[f], natural.Position[f]);
    core += result.Factors[f].Points;
  }
  // Clamped the same way as RangePoints.
  result.CoreBehavior = static_cast<int32_t>(std::clamp<int64_t>(core, INT32_MIN, INT32_MAX));
  result.Performance = RangePoints(benchmark, adapted.Position);
  result.ModelAlignment = ModelAlignment(result.CoreBehavior, result.Region);
  return result;
}

// ---------------------------------------------------------------------------
// The documents

std::unique_ptr<xml::TDocument> ReadBenchmarkDocument(TQorReportBase& report) {
  // A text without the marker throws from SkipToMarker; that is rethrown with a message the user
  // can act on.
  try {
    report.Text.SkipToMarker('|', 1);
  } catch (const std::exception&) {
    throw EBenchmarkError("the candidate summary has no benchmark (a \"|\" part) in its text");
  }
  // The marker line itself is not part of the XML.
  report.Text.ReadLine();  // the line after the marker
  std::string text;
  // Lines are joined with single blanks up to a line starting with "]" or the end of the text.
  while (!report.Text.Eof()) {
    const std::string line = report.Text.ReadLine();
    if (!line.empty() && line.front() == ']') break;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return std::make_unique<xml::TDocument>(text);
}

const xml::TElement& ChosenBenchmark(const xml::TDocument& benchmarks, const xml::TDocument* info) {
  // Without an interchange document, or without INFO/NORM, benchmark 1 is used. Example: NORM 3
  // selects BENCHMARKS/BENCHMARK3.
  const int32_t number = info != nullptr ? info->GetInteger("INFO/NORM", 1) : 1;
  const std::string name = "BENCHMARK" + std::to_string(number);
  const xml::TElement* root = benchmarks.Find(kBenchmarksRoot);
  const xml::TElement* benchmark = root != nullptr ? root->Find(name) : nullptr;
  // A missing root or benchmark throws before any page is begun.
  if (benchmark == nullptr) {
    throw EBenchmarkError("the benchmark document has no " + std::string(kBenchmarksRoot) + "/" +
                          name);
  }
  return *benchmark;
}

// No document means no values. RPTUSER1..RPTUSER5 fill indices 0..4.
std::optional<TActionValues> InfoActionValues(const TQorReportBase& report) {
  if (report.Info == nullptr) return std::nullopt;
  TActionValues values;
  values.LinkId = InfoString(report, "LINKID");
  values.RespId = InfoString(report, "RESPID");
  for (size_t i = 0; i < 5; ++i) {
    values.RptUser[i] = InfoString(report, "RPTUSER" + std::to_string(i + 1));
  }
  return values;
}

// ---------------------------------------------------------------------------
// The page

void PrintCandidateSummary(TQorReportBase& report) {
  // Everything that can fail is read before the page begins.
  const std::unique_ptr<xml::TDocument> benchmarks = ReadBenchmarkDocument(report);
  // The benchmark is read and chosen before StartPage, so a throw leaves no half-begun page.
  const xml::TElement& benchmark = ChosenBenchmark(*benchmarks, report.Info);
  const TSummary summary = Gather(report, benchmark);

  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  // The top margin is put back explicitly before FinishPage runs.
  const int32_t savedTop = device.TopMargin;
  // TPainter overwrites slot 19; its previous face is restored at the end.
  const render::TFontSpec savedFace = device.Fonts[static_cast<size_t>(kFaceSlot)];

  // PrepareFooter sets the bottom margin above the footer, and the frame ends 40 below that
  // margin.
  device.StartPage();
  report.PrepareFooter();
  const int32_t frameBottom = device.BottomMargin + 40;
  // Margins are opened to the whole page; the painter places everything at absolute positions.
  device.LeftMargin = 0;
  device.RightMargin = device.PageWidth;
  device.TopMargin = 0;

  // The largest body face whose page fits above the closing notice.
  const TFace confidential{9, true};
  // The last line must end above the lower "Confidential". Example: frameBottom 10040 and a line
  // of 150 give 9640.
  int32_t limit = 0;
  {
    TPainter measure(report, false);
    limit = frameBottom - 150 - measure.LineHeight(confidential) - 100;
  }
  // Each size gets a fresh measuring painter with no spare. Example: 9900 at body 9 is too tall,
  // 9500 at body 8 fits, so body is 8 and spare is 140.
  constexpr int32_t kLargestBody = 9;
  constexpr int32_t kSmallestBody = 6;
  int32_t body = kLargestBody;
  int32_t bottom = 0;
  for (;; --body) {
    TPainter measure(report, false);
    bottom = Layout(measure, report, summary, body, 0);
    if (bottom <= limit || body == kSmallestBody) break;
  }
  // Spare is capped at 1000, so boxes grow by at most 250 each.
  const int32_t spare = std::clamp(limit - bottom, 0, 1000);
  TPainter p(report, true);
  const int32_t frameLeft = 500;
  const int32_t frameWidth = device.PageWidth - 1000;
  // The frame runs from 400 down to frameBottom, with "Confidential" centred inside it at top and
  // bottom.
  p.Frame(frameLeft, 400, frameWidth, frameBottom - 400, 1);
  p.Centred(confidential, device.PageWidth / 2, 500, "Confidential");
  p.Centred(confidential, device.PageWidth / 2, frameBottom - 100 - p.LineHeight(confidential),
            "Confidential");
  // What still does not fit at the smallest face is left out at the foot.
  p.Limit = limit;
  // Only the drawing painter has a limit; whatever still does not fit at body 6 is left out at the
  // foot.
  Layout(p, report, summary, body, spare);

  device.Fonts[static_cast<size_t>(kFaceSlot)] = savedFace;
  // Reselects the body font so later drawing does not continue in slot 19's face.
  report.UseFont(kBodyFontSlot);
  device.TopMargin = savedTop;
  // Prints the footer, then ends the page on the device.
  report.FinishPage();
}

}  // namespace report
