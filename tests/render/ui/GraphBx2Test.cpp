// The graph controls painted offscreen and read back by pixels: the plot
// frame is found in the picture (its black lines), bars by their colour in
// the column's centre, so the checks hold whatever the layout arithmetic.
// Each control is also saved as a PNG beside the test program for a look.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "records/DerivedHAB.h"
#include "records/DiscValues.h"
#include "render/ui/GraphBx2.h"

using renderui::TCustomGraphBox;
using renderui::TGraphBoxHAB;
using renderui::TGraphBoxORB;
using renderui::TGraphBoxRHO;
using renderui::TGraphBoxTEK;
using renderui::TGraphStyle;
using renderui::TORBGraphNum;

namespace {

// Colours are compared exactly against painted pixels, so each must match the control's paint
// colour to the last bit; kGrey is also the exact grey that FindFrame expects right under the
// frame's bottom row.
const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 128, 0), kBlue(0, 0, 255),
    kPurple(128, 0, 128), kCyan(0, 255, 255), kGrey(128, 128, 128), kBlack(0, 0, 0);

// Any channel under 40 still counts as black, so dark text and slightly shaded line pixels are
// caught as well as pure black.
bool IsBlack(QRgb p) {
  return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}

// The plot frame as the picture shows it, in the column x between the left
// edge and the first bar (where only frame lines and the midline are
// black): its top is the first black row, its bottom the black row with the
// grey shadow right under it.
struct TFrame {
  // -1 means the row was not found; FindFrame leaves BottomRow at -1 when no black row has grey
  // under it. For example, TopRow 20 and BottomRow 220 give PlotTop 22, PlotBottom 219 and Height
  // 197.
  int TopRow = -1, BottomRow = -1;
  int PlotTop() const { return TopRow + 2; }
  int PlotBottom() const { return BottomRow - 1; }
  int Height() const { return PlotBottom() - PlotTop(); }
  // Maps a position from 0 to 100 onto a row: 0 gives PlotBottom, 100 gives PlotTop. With the
  // frame above, 50 gives 219 - qRound(98.5) = 219 - 99 = 120.
  int Y(int position) const { return PlotBottom() - qRound(position / 100.0 * Height()); }
};

// Walks down the column from fromY. The first black row becomes the top; later black rows without
// exact grey beneath, such as the midline, are passed over. The loop stops one row early so that y
// + 1 stays inside the image.
TFrame FindFrame(const QImage& img, int x, int fromY) {
  TFrame f;
  for (int y = fromY; y + 1 < img.height(); ++y) {
    if (!IsBlack(img.pixel(x, y))) continue;
    if (f.TopRow < 0) {
      f.TopRow = y;
    } else if (img.pixel(x, y + 1) == qRgb(128, 128, 128)) {
      f.BottomRow = y;
      break;
    }
  }
  return f;
}

// First and last row of the column at x painted exactly in `color`.
std::pair<int, int> ColourRun(const QImage& img, int x, const QColor& color) {
  // Both stay -1 when the colour never appears. Only exact matches count, and the pair spans from
  // the first to the last match, whether or not the run between them is unbroken.
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y)
    if (img.pixel(x, y) == color.rgb()) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

// For example, BarLeft 100 with ColumnWidth 30 gives column 115. That is the middle of the bar,
// away from its outline.
int BarCentre(const TCustomGraphBox& g, int category) {
  const auto l = g.Layout();
  return l.BarLeft(category) + l.ColumnWidth / 2;
}
// Half a column right of the plot's left edge, the column the frame finder scans.
int GapX(const TCustomGraphBox& g) {
  return g.Layout().Left + g.Layout().ColumnWidth / 2;
}

// Converting to RGB32 makes pixel() return plain QRgb values, so the exact comparisons in these
// tests do not depend on the grab's native format.
QImage Grab(QWidget& w) {
  return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// QVERIFY returns only from this helper, so a failed save is recorded while the calling test goes
// on.
void Shot(QWidget& w, const char* name) {
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/" + name + ".png"));
}

// Pixels of the plot's inside that are not background (the frame, the
// midline and the DISC scale's midline row excluded).
int InkInside(const QImage& img, const TCustomGraphBox& g, const TFrame& f) {
  // The midline row comes from the layout: PlotTop 22 with PlotHeight 197 gives 22 + 98 = 120.
  // Rows strictly between the frame lines and columns Left+1 to Right-2 are scanned, and any
  // non-white pixel counts.
  const auto l = g.Layout();
  const int mid = l.PlotTop + l.PlotHeight / 2;
  int ink = 0;
  for (int y = f.TopRow + 1; y < f.BottomRow; ++y) {
    if (y == mid) continue;
    for (int x = l.Left + 1; x < l.Right - 1; ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  }
  return ink;
}

}  // namespace

// Each private slot is a test that QTEST_MAIN runs; a slot ending in _data feeds its rows to the
// slot of the same name through QFETCH.
class TGraphBx2Test : public QObject {
  Q_OBJECT

 private slots:
  // Ties the pixel frame to the layout: the top line sits on Layout().Top and the bottom line one
  // row above Layout().Bottom.
  void FrameFoundWherePainted() {
    // The pixel frame finder against the layout, once, so later checks can
    // trust either.
    TGraphBoxRHO g;
    const QImage img = Grab(g);
    const TFrame f = FindFrame(img, GapX(g), 1);
    QCOMPARE(f.TopRow, g.Layout().Top);
    QCOMPARE(f.BottomRow, g.Layout().Bottom - 1);
    QCOMPARE(f.PlotTop(), g.Layout().PlotTop);
    QCOMPARE(f.PlotBottom(), g.Layout().PlotBottom);
  }

  // Scores 10, 42 and 74 map to 0, 50 and 100; 26 gives 25. Scores outside 10 to 74 are expected
  // to pin to the scale's ends.
  void ValuesPlotOnTheirScale_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("position");
    QTest::newRow("lowest") << 10 << 0;
    QTest::newRow("highest") << 74 << 100;
    QTest::newRow("middle") << 42 << 50;
    QTest::newRow("below the scale") << 0 << 0;
    QTest::newRow("above the scale") << 90 << 100;
    QTest::newRow("one step") << 26 << 25;
  }
  // All six categories get the same score, so every bar should reach the same height. The checks
  // compare PlotPosition first and then the painted bars.
  void ValuesPlotOnTheirScale() {
    QFETCH(int, score);
    QFETCH(int, position);
    TGraphBoxRHO g;
    for (int i = 1; i <= 6; ++i) g.SetScore(i, score);
    for (int i = 1; i <= 6; ++i) QCOMPARE(g.PlotPosition(i), std::optional<int>(position));
    const QImage img = Grab(g);
    const TFrame f = FindFrame(img, GapX(g), 1);
    const QColor colors[] = {kRed, kYellow, kGreen, kBlue, kPurple, kCyan};
    for (int i = 1; i <= 6; ++i) {
      const auto [first, last] = ColourRun(img, BarCentre(g, i), colors[i - 1]);
      if (position == 0) {
        // A position of 0 leaves no pixel of the bar's colour in its column.
        QCOMPARE(first, -1);  // a bar of no height
        continue;
      }
      // The bar's outline lies on the score's height, its colour below, down
      // to the outline on the plot's bottom; never above the frame.
      QVERIFY(std::abs(first - 1 - f.Y(position)) <= 1);
      QCOMPARE(last, f.PlotBottom() - 2);
      QVERIFY(first > f.TopRow);
      if (position == 100) QCOMPARE(first - 1, f.PlotTop());
    }
  }

  void SkillsClampToTheirScale_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("position");
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("inside") << 37 << 37;
    QTest::newRow("above") << 150 << 100;
  }
  // TEK keeps the raw high score while its plot position is held within 0 to 100: 150 reads back
  // as 150 but plots at 100, and -5 plots at 0.
  void SkillsClampToTheirScale() {
    QFETCH(int, score);
    QFETCH(int, position);
    TGraphBoxTEK g;
    g.SetScoreHi(8, score);
    QCOMPARE(g.PlotPosition(8), std::optional<int>(position));
    QCOMPARE(g.ScoreHi(8), score);
  }

  // With the range shown, categories 1 to 4 hold the high ends and 5 to 8 the low ends of the same
  // four factors.
  void GraphNumMovesAllEightBars() {
    TGraphBoxORB g;
    g.SetShowRange(true);
    const int high[] = {15, 12, 14, 11}, low[] = {3, 2, 4, 1};
    for (int f = 1; f <= 4; ++f) {
      g.SetScore(f, high[f - 1]);
      g.SetScore(f + 4, low[f - 1]);
    }
    const QImage before = Grab(g);
    std::array<std::optional<int>, 8> was{};
    for (int i = 1; i <= 8; ++i) was[size_t(i - 1)] = g.PlotPosition(i);
    g.SetGraphNum(TORBGraphNum::gnGraphII);
    for (int i = 1; i <= 8; ++i) {
      // Folds the index onto its factor: i = 7 gives (6 % 4) + 1 = 3.
      const int factor = (i - 1) % 4 + 1;
      // The first argument to Disc::PlotPosition is the graph number, 2 for Graph II.
      QCOMPARE(g.PlotPosition(i), Disc::PlotPosition(2, factor, g.Score(i)));
      QVERIFY(g.PlotPosition(i) != was[size_t(i - 1)]);
    }
    // On the picture every bar's top and bottom moved.
    const QImage after = Grab(g);
    const QColor colors[] = {kRed, kYellow, kGreen, kBlue};
    for (int f = 1; f <= 4; ++f) {
      const auto a = ColourRun(before, BarCentre(g, f), colors[f - 1]);
      const auto b = ColourRun(after, BarCentre(g, f), colors[f - 1]);
      // Both pictures must show the bar before its ends can be compared.
      QVERIFY(a.first >= 0 && b.first >= 0);
      QVERIFY(a.first != b.first);
      QVERIFY(a.second != b.second);
    }
    // Graph III plots differences, negative ones included.
    g.SetGraphNum(TORBGraphNum::gnGraphIII);
    // -7 is a difference score, and it must still get a position on Graph III.
    g.SetScore(1, -7);
    QCOMPARE(g.PlotPosition(1), Disc::PlotPosition(3, 1, -7));
    QVERIFY(g.PlotPosition(1).has_value());
  }

  void StylesDrawTheirData() {
    // gsDot: the line picture without its dots, lines and column lines;
    // everything outside the plot (frame, scale, score box) the same.
    auto make = [](TGraphStyle style) {
      // The widget is built on the heap and returned through unique_ptr because a QObject cannot
      // be copied out of the lambda.
      auto g = std::make_unique<TGraphBoxORB>();
      const int scores[] = {12, 8, 3, 9};
      for (int i = 1; i <= 4; ++i) g->SetScore(i, scores[i - 1]);
      g->SetGraphStyle(style);
      return g;
    };
    auto bar = make(TGraphStyle::gsBar), line = make(TGraphStyle::gsLine),
         dot = make(TGraphStyle::gsDot);
    const QImage barImg = Grab(*bar), lineImg = Grab(*line), dotImg = Grab(*dot);
    // The frame found in the dot picture is used for all three pictures, so the three must share
    // one layout.
    const TFrame f = FindFrame(dotImg, GapX(*dot), 1);
    QCOMPARE(f.TopRow, dot->Layout().Top);
    // Bars fill large areas of the plot and lines far fewer pixels, while dots leave the inside
    // blank.
    QVERIFY(InkInside(barImg, *bar, f) > 1000);
    QVERIFY(InkInside(lineImg, *line, f) > 100);
    QCOMPARE(InkInside(dotImg, *dot, f), 0);
    int outsideDiffers = 0;
    for (int y = 0; y < dotImg.height(); ++y)
      for (int x = 0; x < dotImg.width(); ++x) {
        // "Inside" is the frame's rows, both frame lines included, across columns Left to Right-1.
        // Every pixel outside that box must match between the dot and line pictures.
        const bool inside =
            y >= f.TopRow && y <= f.BottomRow && x >= dot->Layout().Left && x < dot->Layout().Right;
        if (!inside && dotImg.pixel(x, y) != lineImg.pixel(x, y)) ++outsideDiffers;
      }
    QCOMPARE(outsideDiffers, 0);
    // The score box still holds the scores: ink below the plot.
    int boxInk = 0;
    // Starts two rows below the gap under the frame and keeps two pixels clear of each edge, so
    // only the score box's contents are counted.
    for (int y = f.BottomRow + dot->ScoreBoxGap() + 2; y < dotImg.height() - 2; ++y)
      for (int x = dot->Layout().Left + 2; x < dot->Layout().Right - 2; ++x)
        if (IsBlack(dotImg.pixel(x, y))) ++boxInk;
    QVERIFY(boxInk > 50);
    // Turns the range on after the checks, with the low ends set to 1, for the saved picture only.
    line->SetShowRange(true);
    for (int i = 5; i <= 8; ++i) line->SetScore(i, 1);
    Shot(*line, "GraphBoxORB-line-range");
  }

  void BarColoursAtColumnCentres() {
    struct TCase {
      const char* name;
      // Each case makes its control behind the base class, so one loop can check every control
      // alike.
      std::function<std::unique_ptr<TCustomGraphBox>()> make;
      std::vector<QColor> colors;
    };
    const std::vector<TCase> cases = {
        {"ORB",
         [] {
           auto g = std::make_unique<TGraphBoxORB>();
           const int s[] = {18, 14, 16, 12};
           for (int i = 1; i <= 4; ++i) g->SetScore(i, s[i - 1]);
           return g;
         },
         {kRed, kYellow, kGreen, kBlue}},
        {"RHO",
         [] {
           auto g = std::make_unique<TGraphBoxRHO>();
           const int s[] = {60, 50, 30, 44, 38, 22};
           for (int i = 1; i <= 6; ++i) g->SetScore(i, s[i - 1]);
           return g;
         },
         {kRed, kYellow, kGreen, kBlue, kPurple, kCyan}},
        {"TEK",
         [] {
           auto g = std::make_unique<TGraphBoxTEK>();
           const int s[] = {80, 65, 50, 72, 40, 90, 55, 66};
           for (int i = 1; i <= 8; ++i) g->SetScore(i, s[i - 1]);
           return g;
         },
         {kRed, kYellow, kGreen, kBlue, kPurple, kCyan, kGrey, kBlack}},
        {"HAB",
         [] { return std::unique_ptr<TCustomGraphBox>(new TGraphBoxHAB); },
         {kRed, kYellow, kGreen, kBlue}},
    };
    for (const TCase& c : cases) {
      auto g = c.make();
      QCOMPARE(g->MaxCats(), int(c.colors.size()));
      const QImage img = Grab(*g);
      // Eight rows above the plot's bottom lies inside every bar for the scores chosen in these
      // cases.
      const int y = g->Layout().PlotBottom - 8;
      for (int i = 1; i <= g->MaxCats(); ++i) {
        const QColor seen = img.pixelColor(BarCentre(*g, i), y);
        if (seen != c.colors[size_t(i - 1)])
          QFAIL(qPrintable(QString("%1 column %2: %3").arg(c.name).arg(i).arg(seen.name())));
      }
      Shot(*g, (QString("GraphBox") + c.name + "-bar").toUtf8().constData());
    }
  }

  void RangeBarsRunFromLowToHigh() {
    // Categories 7 to 9 hold the low ends of categories 1 to 3. The trailing comments give each
    // score's plot position.
    TGraphBoxRHO g;
    g.SetShowRange(true);
    g.SetScore(1, 58);  // 75
    g.SetScore(7, 26);  // 25
    // The high end sits below the low end, so the bar should cover the same rows as category 1,
    // from 25 to 75.
    g.SetScore(2, 26);  // high under low: the same bar
    g.SetScore(8, 58);
    g.SetScore(3, 50);  // 62.5, rounded to even
    g.SetScore(9, 0);   // below the scale: down to the plot's bottom
    const QImage img = Grab(g);
    const TFrame f = FindFrame(img, GapX(g), 1);
    for (int i : {1, 2}) {
      const auto [first, last] = ColourRun(img, BarCentre(g, i), i == 1 ? kRed : kYellow);
      QVERIFY(std::abs(first - 1 - f.Y(75)) <= 1);
      // The low end's outline sits two rows below the last coloured row.
      QVERIFY(std::abs(last + 2 - f.Y(25)) <= 1);
    }
    const auto [first, last] = ColourRun(img, BarCentre(g, 3), kGreen);
    QCOMPARE(g.PlotPosition(3), std::optional<int>(62));
    QVERIFY(std::abs(first - 1 - f.Y(62)) <= 1);
    QCOMPARE(last, f.PlotBottom() - 2);
    Shot(g, "GraphBoxRHO-range");

    // The ORB range is only saved for a look; nothing is asserted about it.
    TGraphBoxORB orb;
    orb.SetShowRange(true);
    const int high[] = {16, 12, 15, 10}, low[] = {4, 2, 6, 3};
    for (int i = 1; i <= 4; ++i) {
      orb.SetScore(i, high[i - 1]);
      orb.SetScore(i + 4, low[i - 1]);
    }
    Shot(orb, "GraphBoxORB-range");
  }

  void ValueWithoutPositionDrawsNoBar_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("range");
    // Each row gives a score that has no plot position on its control: a DISC count outside the
    // table, or a work environment score outside 14 to 56.
    QTest::newRow("DISC count above the table") << "ORB" << 25 << false;
    QTest::newRow("DISC negative count") << "ORB" << -1 << false;
    QTest::newRow("DISC low end outside") << "ORB" << 99 << true;
    QTest::newRow("work environment below 14") << "HAB" << 10 << false;
    QTest::newRow("work environment above 56") << "HAB" << 57 << false;
  }
  void ValueWithoutPositionDrawsNoBar() {
    QFETCH(QString, control);
    QFETCH(int, score);
    QFETCH(bool, range);
    std::unique_ptr<TCustomGraphBox> g;
    if (control == "ORB")
      g = std::make_unique<TGraphBoxORB>();
    else
      g = std::make_unique<TGraphBoxHAB>();
    // Scores 16 to 19 make every other bar drawable, so the yellow check below proves that
    // painting ran.
    for (int i = 1; i <= 4; ++i) g->SetScore(i, 15 + i);  // all plottable
    g->SetShowRange(range);
    // With the range on, the low end of factor 1 is set. A low end without a position must remove
    // the whole first bar, not just its lower part.
    if (range)
      g->SetScore(5, score);
    else
      g->SetScore(1, score);
    // The raw score is kept even though it cannot be plotted.
    QCOMPARE(g->Score(range ? 5 : 1), score);
    QVERIFY(!g->PlotPosition(range ? 5 : 1).has_value());
    const QImage img = Grab(*g);
    QCOMPARE(ColourRun(img, BarCentre(*g, 1), kRed).first, -1);
    QVERIFY(ColourRun(img, BarCentre(*g, 2), kYellow).first >= 0);
  }

  void DisabledWorkEnvironmentShowsNotUsed() {
    TGraphBoxHAB g;
    QCOMPARE(g.NotUsedText(), QString("Not Used"));
    QCOMPARE(g.Headers(), QStringList{"Present Work Environment"});
    // A fresh HAB plots its first category from 40, the ScoreD default checked in
    // DefaultsOfEachControl, and puts category 5 at 0.
    QCOMPARE(g.PlotPosition(1), Derived::HABPosition(40));
    QCOMPARE(g.PlotPosition(5), std::optional<int>(0));
    // A disabled HAB must leave the plot empty and show the text that NotUsedText returns in place
    // of its header.
    g.setEnabled(false);
    const QImage img = Grab(g);
    const TFrame f = FindFrame(img, GapX(g), 1);
    QVERIFY(f.TopRow > 0);
    QCOMPARE(InkInside(img, g, f), 0);
    // The header strip reads as an enabled control headed "Not Used".
    TGraphBoxHAB ref;
    ref.SetHeaders({"Not Used"});
    const QImage refImg = Grab(ref);
    // The strip is everything above the header text's row band; it must be more than four rows
    // tall for the comparison to mean anything.
    const int strip = ref.Layout().Top - ref.Layout().TextHeight;
    QVERIFY(strip > 4);
    QCOMPARE(img.copy(0, 0, img.width(), strip), refImg.copy(0, 0, img.width(), strip));
    // Not the enabled header.
    TGraphBoxHAB enabled;
    // The comparison must fail against the default header, or the check above would prove nothing.
    QVERIFY(Grab(enabled).copy(0, 0, img.width(), strip) != img.copy(0, 0, img.width(), strip));
    Shot(g, "GraphBoxHAB-disabled");
    // Its own text, in any language.
    g.SetNotUsedText("Nicht verwendet");
    ref.SetHeaders({"Nicht verwendet"});
    QCOMPARE(Grab(g).copy(0, 0, img.width(), strip), Grab(ref).copy(0, 0, img.width(), strip));
  }

  void DefaultsOfEachControl() {
    TGraphBoxORB orb;
    // A fresh ORB is 400 by 300 with scale, shadow, scores and headers on, and range and plot
    // numbers off.
    QCOMPARE(orb.size(), QSize(400, 300));
    QVERIFY(orb.ShowScale() && orb.ShowShadow() && orb.ShowScores() && orb.ShowHeaders());
    QVERIFY(!orb.ShowRange() && !orb.ShowPlot());
    QCOMPARE(orb.GraphNum(), TORBGraphNum::gnGraphI);
    QCOMPARE(orb.GraphStyle(), TGraphStyle::gsBar);
    QCOMPARE(orb.Headers(), (QStringList{"Graph I: MOST", "Response to Environment"}));
    QCOMPARE(orb.DiscLetters(), QString("DISC"));
    QCOMPARE(orb.ShadowWidth(), 10);
    QCOMPARE(orb.ScaleWidth(), 30);
    QCOMPARE(orb.ScoreBoxGap(), 20);
    QCOMPARE(orb.ScoreBoxHeight(), 35);
    QCOMPARE(orb.PlotNumSize(), 7);
    QCOMPARE(orb.ScaleNumSize(), 10);
    TGraphBoxRHO rho;
    QCOMPARE(rho.Values(), (QStringList{"The.", "Uti.", "Aes.", "Soc.", "Ind.", "Tra."}));
    QVERIFY(rho.ShowScale() && rho.ShowShadow() && rho.ShowScores() && !rho.ShowHeaders());
    QCOMPARE(rho.ColorTra(), kCyan);
    TGraphBoxTEK tek;
    QCOMPARE(tek.Values(), (QStringList{"P", "F", "Q", "D", "I", "C", "G", "Total"}));
    QCOMPARE(tek.ScaleNumSize(), 7);
    QCOMPARE(tek.Color8(), kBlack);
    TGraphBoxHAB hab;
    QCOMPARE(hab.ScoreD(), 40);
    QCOMPARE(hab.ScoreC(), 50);
    QCOMPARE(hab.ScoreLoS(), 56);
    // Indexes outside the control's range read as nothing and change nothing.
    QCOMPARE(rho.Score(13), 0);
    rho.SetScore(13, 50);
    rho.SetScore(0, 50);
    QCOMPARE(rho.Score(13), 0);
    QVERIFY(!rho.PlotPosition(0).has_value());
    QVERIFY(!rho.Color(7).isValid());
  }

  void SkillsCategoriesKeepTheirScores() {
    TGraphBoxTEK g;
    g.SetScoreHi(2, 40);
    g.SetScoreLo(2, 20);
    // Cutting the categories to three keeps the scores already set. The low ends then follow the
    // three high ones, so Score(5) is ScoreLo(2).
    g.SetMaxCats(3);
    QCOMPARE(g.MaxCats(), 3);
    QCOMPARE(g.ScoreHi(2), 40);
    QCOMPARE(g.ScoreLo(2), 20);
    QCOMPARE(g.Score(5), 20);  // low scores follow the high ones
    // On the TEK scale the position equals the score, 20 here, as 37 gave 37 in
    // SkillsClampToTheirScale.
    QCOMPARE(g.PlotPosition(5), std::optional<int>(20));
    Shot(g, "GraphBoxTEK-three");
  }

  void GraphLimitsHavePlottingPositions() {
    // The limits the range windows offer: the table's values, each with a
    // plotting position on its graph.
    const int maxI[] = {20, 17, 19, 15}, maxII[] = {21, 19, 19, 16},
              minIII[] = {-21, -19, -19, -16};
    // Graph III shares Graph I's maxima, and its minima are the negatives of Graph II's maxima.
    for (int f = 1; f <= 4; ++f) {
      QCOMPARE(TGraphBoxORB::MaxValue(TORBGraphNum::gnGraphI, f), maxI[f - 1]);
      QCOMPARE(TGraphBoxORB::MaxValue(TORBGraphNum::gnGraphII, f), maxII[f - 1]);
      QCOMPARE(TGraphBoxORB::MaxValue(TORBGraphNum::gnGraphIII, f), maxI[f - 1]);
      QCOMPARE(TGraphBoxORB::MinValue(TORBGraphNum::gnGraphI, f), 0);
      QCOMPARE(TGraphBoxORB::MinValue(TORBGraphNum::gnGraphII, f), 0);
      QCOMPARE(TGraphBoxORB::MinValue(TORBGraphNum::gnGraphIII, f), minIII[f - 1]);
      for (int g = 0; g < 3; ++g) {
        // The loop index doubles as the enum value 0 to 2; Disc::PlotPosition takes the graph
        // number, which is one more.
        const auto num = TORBGraphNum(g);
        for (int v = TGraphBoxORB::MinValue(num, f); v <= TGraphBoxORB::MaxValue(num, f); ++v)
          QVERIFY(Disc::PlotPosition(g + 1, f, v).has_value());
      }
    }
    // A factor outside 1 to 4 gives 0 for both limits.
    QCOMPARE(TGraphBoxORB::MaxValue(TORBGraphNum::gnGraphI, 5), 0);
    QCOMPARE(TGraphBoxORB::MinValue(TORBGraphNum::gnGraphIII, 0), 0);
  }

  void TinySizesPaint() {
    // Too small for a plot: painting must still hold (the sanitizer watches).
    for (const QSize size : {QSize(1, 1), QSize(40, 30), QSize(120, 90)}) {
      TGraphBoxORB orb;
      orb.resize(size);
      orb.SetShowRange(true);
      orb.SetShowPlot(true);
      orb.SetGraphStyle(TGraphStyle::gsLine);
      QVERIFY(!orb.grab().isNull());
      TGraphBoxTEK tek;
      tek.resize(size);
      // TEK with a single category is the narrowest layout the control can be given.
      tek.SetMaxCats(1);
      QVERIFY(!tek.grab().isNull());
    }
  }

  void PlotNumbersBesideColumns() {
    TGraphBoxORB g;
    for (int i = 1; i <= 4; ++i) g.SetScore(i, 10);
    const QImage without = Grab(g);
    // Turning plot numbers on must change the picture.
    g.SetShowPlot(true);
    const QImage with = Grab(g);
    QVERIFY(with != without);
    Shot(g, "GraphBoxORB-plot-numbers");
  }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TGraphBx2Test)
#include "GraphBx2Test.moc"
