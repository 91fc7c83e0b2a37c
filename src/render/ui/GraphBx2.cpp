/*
 * Paints a set of graph controls, each showing high and optional low scores per category as bars
 * or connected dots, with headers, column labels, a scale, a drop shadow and a score box.
 * TCustomGraphBox stores colours, sizes, flags, scores and plot positions in fixed arrays reached
 * through 1-based indexes. Each setter calls update() so the next paintEvent redraws from the
 * stored state. Subclasses supply Convert, which maps a score to a 0..100 plot position or
 * nullopt. SetScore and RecomputePositions cache that result. paintEvent recomputes the geometry
 * through Layout() on every paint, so size, font and flag changes need no extra bookkeeping.
 */
#include "render/ui/GraphBx2.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "records/DerivedHAB.h"
#include "records/DiscValues.h"

namespace renderui {

namespace {

// Pixels left between the plot frame and the 0 and 100 plot positions, at both top and bottom.
constexpr int kMargin = 2;
const QColor kShadow(128, 128, 128);

// Round half to even, as the positions have always been rounded.
int Rnd(double value) {
  // In the default rounding mode, halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(value));
}

// A filled rectangle with a 1-pixel outline covering x1..x2-1, y1..y2-1.
void Rectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& fill) {
  // Corners may arrive in either order, for example a range bar whose low position lies above its
  // high one.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // An empty or one-pixel-thin span draws nothing, not even an outline.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), fill);
  p.setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen covers one pixel beyond the rect's width and height, so
  // shrinking by 1 keeps the outline on the filled area.
  p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// Text placed with its top-left corner (or centre / right end) at a point.
void TextAt(QPainter& p, int x, int top, const QString& text) {
  const QFontMetrics fm(p.font());
  // drawText takes a baseline, so the ascent is added to turn `top` into the top of the text.
  p.drawText(x, top + fm.ascent(), text);
}
void TextCentred(QPainter& p, int centreX, int top, const QString& text) {
  const QFontMetrics fm(p.font());
  TextAt(p, centreX - fm.horizontalAdvance(text) / 2, top, text);
}
void TextRight(QPainter& p, int rightX, int centreY, const QString& text) {
  const QFontMetrics fm(p.font());
  // `centreY` is the vertical middle of the text, which lets scale numbers sit level with their
  // tick marks.
  TextAt(p, rightX - fm.horizontalAdvance(text), centreY - fm.height() / 2, text);
}

}  // namespace

TGraphBox2::TGraphBox2(QWidget* parent) : QWidget(parent) {}

// ---------------------------------------------------------------------------

TCustomGraphBox::TCustomGraphBox(QWidget* parent) : TGraphBox2(parent) {
  resize(400, 300);
  setFont(QFont("Arial", 10));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // Scale, shadow and score box are on by default; range, headers and plot numbers are off.
  flags_ = {true, true, true, false, false, false};
}

int TCustomGraphBox::TLayout::Y(int position) const {
  // Position 0 lands on PlotBottom and position 100 on PlotBottom - PlotHeight, which is PlotTop;
  // with PlotHeight 200, position 50 is 100 pixels above PlotBottom.
  return PlotBottom - Rnd(position / 100.0 * PlotHeight);
}
int TCustomGraphBox::TLayout::ColumnX(int category) const {
  // In bar style, with Left 30 and ColumnWidth 38, ColumnStep is 76 and TextOffset is -19, so
  // ColumnX(1) = 30 + 76 - 19 = 87, the middle of bar 1.
  return Left + category * ColumnStep + TextOffset;
}
int TCustomGraphBox::TLayout::BarLeft(int category) const {
  // Bars fill the odd-numbered slots of the 2 * categories + 1 equal slots: with Left 30 and
  // ColumnWidth 38, bar 1 spans 68..106 and bar 2 spans 144..182.
  return Left + 2 * category * ColumnWidth - ColumnWidth;
}

QColor TCustomGraphBox::Color(int index) const {
  // Only the first `cats_` colours can be read or set, though all eight slots are stored.
  if (index < 1 || index > cats_) return {};
  return colors_[static_cast<size_t>(index - 1)];
}
void TCustomGraphBox::SetColor(int index, const QColor& color) {
  if (index < 1 || index > cats_) return;
  colors_[static_cast<size_t>(index - 1)] = color;
  update();
}

int TCustomGraphBox::Size(int index) const {
  if (index < 1 || index > 6) return 0;
  return sizes_[static_cast<size_t>(index - 1)];
}
void TCustomGraphBox::SetSize(int index, int value) {
  if (index < 1 || index > 6) return;
  // 16-bit sizes; font sizes need at least one point.
  value = std::clamp(value, index >= 5 ? 1 : 0, 32767);
  // The size goes into its slot after clamping; indexes 5 and 6 are the font point sizes and need
  // at least 1.
  sizes_[static_cast<size_t>(index - 1)] = value;
  update();
}

bool TCustomGraphBox::Flag(int index) const {
  if (index < 1 || index > 6) return false;
  return flags_[static_cast<size_t>(index - 1)];
}
void TCustomGraphBox::SetFlag(int index, bool value) {
  if (index < 1 || index > 6) return;
  flags_[static_cast<size_t>(index - 1)] = value;
  update();
}

namespace {
// Scores are kept in fixed slots (high 0..7, low 8..15) so a change of the
// category count keeps them; -1 for an index outside 1..2 * categories.
int Slot(int index, int cats) {
  // With 4 categories, indexes 1..4 map to slots 0..3, indexes 5..8 map to slots 8..11, and index
  // 9 gives -1.
  if (index >= 1 && index <= cats) return index - 1;
  if (index > cats && index <= 2 * cats) return TCustomGraphBox::kMaxCategories + index - cats - 1;
  return -1;
}
}  // namespace

int TCustomGraphBox::Score(int index) const {
  const int slot = Slot(index, cats_);
  return slot < 0 ? 0 : scores_[static_cast<size_t>(slot)];
}
void TCustomGraphBox::SetScore(int index, int value) {
  const int slot = Slot(index, cats_);
  if (slot < 0) return;
  // The score is clamped to the 16-bit range before it is stored and before it is converted.
  value = std::clamp(value, -32768, 32767);
  scores_[static_cast<size_t>(slot)] = value;
  // The plot position is derived once here, so painting never calls Convert.
  SetPlotPosition(index, Convert(index, value));
  update();
}

std::optional<int> TCustomGraphBox::PlotPosition(int index) const {
  const int slot = Slot(index, cats_);
  return slot < 0 ? std::nullopt : positions_[static_cast<size_t>(slot)];
}
void TCustomGraphBox::SetPlotPosition(int index, std::optional<int> position) {
  const int slot = Slot(index, cats_);
  if (slot < 0) return;
  positions_[static_cast<size_t>(slot)] = position;
}

void TCustomGraphBox::RecomputePositions() {
  // Each high and low index in use is converted again, for example after the category count, the
  // scale or the DISC graph number changes.
  for (int index = 1; index <= 2 * cats_; ++index)
    SetPlotPosition(index, Convert(index, Score(index)));
  update();
}

void TCustomGraphBox::SetGraphStyle(TGraphStyle style) {
  style_ = style;
  update();
}
void TCustomGraphBox::SetHeaders(const QStringList& headers) {
  headers_ = headers;
  update();
}
void TCustomGraphBox::SetValues(const QStringList& values) {
  values_ = values;
  update();
}
void TCustomGraphBox::SetDiscLetters(const QString& letters) {
  // At most four letters are kept, one per DISC column.
  discLetters_ = letters.left(4);
  update();
}

void TCustomGraphBox::SetCategories(int categories) {
  // Category counts outside 1..kMaxCategories are clamped; scores stay in their slots, and
  // positions are refreshed for the new count.
  cats_ = std::clamp(categories, 1, kMaxCategories);
  RecomputePositions();
}
void TCustomGraphBox::SetScale(int min, int max, int tickStep, int numberStep) {
  scaleMin_ = min;
  scaleMax_ = max;
  tickStep_ = tickStep;
  // The scale only takes effect at the next paint or the next RecomputePositions, and only for
  // Convert overrides that read ScaleMin and ScaleMax.
  numberStep_ = numberStep;
}

QString TCustomGraphBox::ColumnLabel(int category) const {
  // DISC columns are lettered, the others named.
  if (DiscBox())
    return category >= 1 && category <= discLetters_.size() ? QString(discLetters_[category - 1])
                                                            : QString();
  // Columns beyond the list of value names get an empty label.
  return category >= 1 && category <= values_.size() ? values_[category - 1] : QString();
}

void TCustomGraphBox::changeEvent(QEvent* event) {
  // The enabled state is read by the work-environment control's DrawsData and ShownHeaders, and
  // the font sets every text height in Layout.
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  TGraphBox2::changeEvent(event);
}

TCustomGraphBox::TLayout TCustomGraphBox::Layout() const {
  TLayout l;
  const QFontMetrics fm(font());
  const int h = fm.height();
  l.TextHeight = h;
  l.Left = 0;
  // One text row above the frame is kept for the column labels, which paintEvent draws at Top - h;
  // the 2 matches the headers' top offset.
  l.Top = h + 2;
  l.Right = width();
  l.Bottom = height();
  // ShownHeaders is used rather than headers_, so a disabled work-environment control reserves
  // exactly one row for its single line.
  if (ShowHeaders()) l.Top += static_cast<int>(ShownHeaders().size()) * h;
  if (ShowScale()) l.Left += ScaleWidth();
  if (ShowShadow()) {
    // The right shadow's width is taken twice, leaving room beyond the drop shadow at the right
    // edge.
    l.Right -= 2 * ShadowWidth();
    l.Bottom -= ShadowWidth();
  }
  // Default sizes on a 400x300 control: Bottom = 300 - 10 - (10 + 35 + 20) = 225, and Right = 400
  // - 20 = 380, with Left at the scale width of 30.
  if (ShowScores()) l.Bottom -= ShadowWidth() + ScoreBoxHeight() + ScoreBoxGap();
  l.PlotTop = l.Top + kMargin;
  l.PlotBottom = l.Bottom - kMargin;
  // PlotHeight is the distance from PlotTop to PlotBottom, so Y(100) lands exactly on PlotTop.
  l.PlotHeight = l.Bottom - 2 * kMargin - l.Top;
  const int span = l.Right - l.Left;
  // A span of 350 with 4 categories gives ColumnWidth = 350 / 9 = 38 by integer division.
  l.ColumnWidth = span / (2 * cats_ + 1);
  // Bar columns repeat every two column widths; the other styles split the span into categories +
  // 1 equal steps, giving 350 / 5 = 70.
  l.ColumnStep = style_ == TGraphStyle::gsBar ? 2 * l.ColumnWidth : span / (cats_ + 1);
  // Only bar style shifts the text, by a quarter step, so labels centre on the bar rather than on
  // the slot boundary.
  l.TextOffset = style_ == TGraphStyle::gsBar ? -l.ColumnStep / 4 : 0;
  return l;
}

void TCustomGraphBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TLayout l = Layout();
  const QColor background = palette().color(QPalette::Window);
  const QColor ink = palette().color(QPalette::WindowText);
  const QPen framePen(Qt::black, 0, Qt::SolidLine);
  const int h = l.TextHeight;

  // Background and a rectangle around the whole control.
  p.setPen(ink);
  // The whole control is cleared each paint, so nothing from a previous paint survives.
  p.fillRect(rect(), background);
  p.drawRect(QRect(0, 0, width() - 1, height() - 1));

  // Header lines on the plot's centre.
  if (ShowHeaders()) {
    const int centre = (l.Left + l.Right) / 2;
    const QStringList headers = ShownHeaders();
    // Header rows start 2 pixels down, one text height apart, which matches the space Layout
    // reserves.
    for (int i = 0; i < headers.size(); ++i) TextCentred(p, centre, i * h + 2, headers[i]);
  }

  // Column labels.
  for (int i = 1; i <= cats_; ++i) TextCentred(p, l.ColumnX(i), l.Top - h, ColumnLabel(i));

  // Plot frame (and the DISC midline).
  p.setPen(framePen);
  // The plot frame is drawn with its background fill, so everything below is painted over a clean
  // plot area.
  Rectangle(p, l.Left, l.Top, l.Right, l.Bottom, background);
  if (DiscBox()) {
    // The midline sits at plot position 50.
    const int mid = l.PlotTop + l.PlotHeight / 2;
    p.drawLine(l.Left, mid, l.Right - 1, mid);
  }
  if (style_ == TGraphStyle::gsLine) {
    for (int i = 1; i <= cats_; ++i) {
      // Line-style gridlines use the same x as the dots, Left + i * ColumnStep.
      const int x = l.Left + i * l.ColumnStep;
      p.drawLine(x, l.Top, x, l.Bottom - 1);
    }
  }

  // Shadow of the plot.
  const int sw = ShadowWidth();
  if (ShowShadow() && sw > 0) {
    // Both shadow strips are offset by the shadow width, which gives a drop shadow on the right
    // and bottom edges.
    p.fillRect(QRect(l.Right, l.Top + sw, sw, l.Bottom - l.Top), kShadow);
    p.fillRect(QRect(l.Left + sw, l.Bottom, l.Right - l.Left, sw), kShadow);
  }

  // Scale.
  if (ShowScale() && scaleMax_ > scaleMin_ && tickStep_ > 0) {
    const QFont saved = p.font();
    QFont scaleFont = saved;
    scaleFont.setPointSize(ScaleNumSize());
    p.setFont(scaleFont);
    for (int v = scaleMin_; v <= scaleMax_; v += tickStep_) {
      // Ticks use the same linear mapping as the plot but are not clamped; for the 10..74 scale, v
      // = 42 lies at 32 / 64 of PlotHeight, which is position 50.
      const int y = l.PlotBottom - Rnd(static_cast<double>(v - scaleMin_) /
                                       (scaleMax_ - scaleMin_) * l.PlotHeight);
      p.drawLine(l.Left - 3, y, l.Left - 1, y);
      // Only values that are multiples of the numbering step get a number, so the 10..74 scale
      // with step 2 is numbered at 10, 20, ..., 70.
      if (numberStep_ > 0 && v % numberStep_ == 0) TextRight(p, l.Left - 4, y, QString::number(v));
    }
    p.setFont(saved);
  }

  // Data.
  if (DrawsData()) {
    if (style_ == TGraphStyle::gsBar) {
      for (int i = 1; i <= cats_; ++i) {
        const std::optional<int> high = PlotPosition(i);
        if (!high) continue;
        // Without a range, a bar rises from the bottom of the plot; with one, it spans from the
        // high position down to the low one.
        int bottom = l.PlotBottom;
        if (ShowRange()) {
          const std::optional<int> low = PlotPosition(i + cats_);
          // A bar is drawn only when both its high and low positions exist.
          if (!low) continue;
          bottom = l.Y(*low);
        }
        Rectangle(p, l.BarLeft(i), l.Y(*high), l.BarLeft(i) + l.ColumnWidth, bottom, Color(i));
      }
    } else if (style_ == TGraphStyle::gsLine) {
      p.setPen(framePen);
      p.setBrush(Qt::black);
      p.setRenderHint(QPainter::Antialiasing, true);
      const int r = DotRadius();
      // Each row (high scores, then low scores if a range is shown) forms its own polyline and is
      // never joined to the other.
      for (int row = 0; row < (ShowRange() ? 2 : 1); ++row) {
        std::optional<QPoint> previous;
        for (int i = 1; i <= cats_; ++i) {
          const std::optional<int> pos = PlotPosition(i + row * cats_);
          if (!pos) {
            previous.reset();  // no position: the line breaks here
            continue;
          }
          const QPoint dot(l.Left + i * l.ColumnStep, l.Y(*pos));
          if (previous) p.drawLine(*previous, dot);
          p.drawEllipse(dot, r, r);
          previous = dot;
        }
      }
      // Antialiasing and the black brush are reset so the score box that follows draws with crisp
      // edges and no fill.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setBrush(Qt::NoBrush);
    }
    if (ShowPlot()) PaintPlotNumbers(p, l);
  }

  // Score box.
  if (ShowScores()) {
    // The score box fills the space that Layout took off Bottom below the plot's shadow and gap.
    const int top = l.Bottom + ScoreBoxGap();
    const int bottom = top + ScoreBoxHeight();
    if (ShowShadow() && sw > 0) {
      p.fillRect(QRect(l.Right, top + sw, sw, bottom - top), kShadow);
      p.fillRect(QRect(l.Left + sw, bottom, l.Right - l.Left, sw), kShadow);
    }
    p.setPen(framePen);
    Rectangle(p, l.Left, top, l.Right, bottom, background);
    p.setPen(ink);
    if (DiscBox()) {
      // A DISC box has two rows: the raw score above the midline and the plot position below it,
      // marked "%" at the left.
      const int mid = top + ScoreBoxHeight() / 2;
      p.drawLine(l.Left, mid, l.Right - 1, mid);
      TextRight(p, l.Left - 4, mid, "%");
      if (DrawsData()) {
        for (int i = 1; i <= cats_; ++i) {
          const int x = l.ColumnX(i);
          TextCentred(p, x, top + (mid - top - h) / 2, QString::number(Score(i)));
          const std::optional<int> pos = PlotPosition(i);
          // A score without a plot position leaves its lower cell empty.
          if (pos) TextCentred(p, x, mid + (bottom - mid - h) / 2, QString::number(*pos));
        }
      }
    } else {
      for (int i = 1; i <= cats_; ++i) {
        const int x = l.ColumnX(i);
        // A non-DISC box shows each column's label with its score underneath.
        TextCentred(p, x, top + 1, ColumnLabel(i));
        if (DrawsData()) TextCentred(p, x, top + 1 + h, QString::number(Score(i)));
      }
    }
  }
}

// The base control paints no plot numbers.
void TCustomGraphBox::PaintPlotNumbers(QPainter&, const TLayout&) {}

// ---------------------------------------------------------------------------

namespace {
// Value limits of the three DISC graphs per factor D, I, S, C.
constexpr int kMaxValues[3][4] = {{20, 17, 19, 15}, {21, 19, 19, 16}, {20, 17, 19, 15}};
constexpr int kMinValues[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-21, -19, -19, -16}};
int GraphNumber(TORBGraphNum graphNum) {
  // gnGraphI gives 1, which is the 1-based graph number the value tables and Disc::PlotPosition
  // take.
  return static_cast<int>(graphNum) + 1;
}
}  // namespace

TORBCustomGraphBox::TORBCustomGraphBox(QWidget* parent) : TCustomGraphBox(parent) {
  // graphNum_ is already initialised when this runs, so the positions recomputed here use graph I.
  SetCategories(4);
  SetScale(0, 100, 5, 10);
  SetColor(1, QColor(255, 0, 0));
  SetColor(2, QColor(255, 255, 0));
  SetColor(3, QColor(0, 128, 0));
  SetColor(4, QColor(0, 0, 255));
  SetHeaders({"Graph I: MOST", "Response to Environment"});
  SetShowHeaders(true);
  SetPlotNumSize(7);
  SetScaleNumSize(10);
  // Positions are derived from every score once setup is complete.
  RecomputePositions();
}

void TORBCustomGraphBox::SetGraphNum(TORBGraphNum graphNum) {
  graphNum_ = graphNum;
  RecomputePositions();
}

int TORBCustomGraphBox::MaxValue(TORBGraphNum graphNum, int factor) {
  const int g = GraphNumber(graphNum);
  // Guards against enum values outside the three graphs as well as against bad factors.
  if (g < 1 || g > 3 || factor < 1 || factor > 4) return 0;
  return kMaxValues[g - 1][factor - 1];
}
int TORBCustomGraphBox::MinValue(TORBGraphNum graphNum, int factor) {
  const int g = GraphNumber(graphNum);
  if (g < 1 || g > 3 || factor < 1 || factor > 4) return 0;
  return kMinValues[g - 1][factor - 1];
}

std::optional<int> TORBCustomGraphBox::Convert(int index, int score) const {
  // The low scores 5..8 use the factors D..C again.
  const int factor = (index - 1) % 4 + 1;
  // Index 5 gives factor 1 (D), just like index 1.
  return Disc::PlotPosition(GraphNumber(graphNum_), factor, score);
}

void TORBCustomGraphBox::PaintPlotNumbers(QPainter& painter, const TLayout& l) {
  // Beside each column, the values that have a plotting position, at their
  // height; a value is left out where it would overwrite the one before.
  const QFont saved = painter.font();
  QFont small = saved;
  small.setPointSize(PlotNumSize());
  painter.setFont(small);
  const QFontMetrics fm(small);
  for (int factor = 1; factor <= 4; ++factor) {
    // Numbers start 2 pixels right of the bar's right edge, or of the dot's rim in line style.
    const int x = GraphStyle() == TGraphStyle::gsBar
                      ? l.BarLeft(factor) + l.ColumnWidth + 2
                      : l.Left + factor * l.ColumnStep + DotRadius() + 2;
    // The sentinel lies far from any y, so the first value that has a position is always drawn.
    int lastY = -100000;
    for (int v = MinValue(graphNum_, factor); v <= MaxValue(graphNum_, factor); ++v) {
      const std::optional<int> pos = Disc::PlotPosition(GraphNumber(graphNum_), factor, v);
      if (!pos) continue;
      // Kept inside the frame at the ends of the scale.
      const int half = fm.height() / 2;
      // The max keeps the clamp range non-empty when the plot is shorter than one text line.
      const int y =
          std::clamp(l.Y(*pos), l.PlotTop + half, std::max(l.PlotTop + half, l.PlotBottom - half));
      // A value closer than one text height to the last one drawn is skipped.
      if (std::abs(y - lastY) < fm.height()) continue;
      TextAt(painter, x, y - fm.height() / 2, QString::number(v));
      lastY = y;
    }
  }
  painter.setFont(saved);
}

// ---------------------------------------------------------------------------

TRHOCustomGraphBox::TRHOCustomGraphBox(QWidget* parent) : TCustomGraphBox(parent) {
  // Scale 10..74, ticks every 2 and numbers every 10, are set before the categories so that
  // SetCategories' recompute already uses this scale.
  SetScale(10, 74, 2, 10);
  SetCategories(6);
  SetValues({"The.", "Uti.", "Aes.", "Soc.", "Ind.", "Tra."});
  const QColor colors[] = {{255, 0, 0}, {255, 255, 0}, {0, 128, 0},
                           {0, 0, 255}, {128, 0, 128}, {0, 255, 255}};
  for (int i = 0; i < 6; ++i) SetColor(i + 1, colors[i]);
  SetScaleNumSize(10);
}

namespace {
// A score's height in percent of a linear scale; beyond the scale at 0 or 100.
int LinearPosition(int score, int min, int max) {
  // An empty or inverted scale puts every score at 0.
  if (max <= min) return 0;
  // On the 10..74 scale, 42 gives 50, and 5 clamps to 0.
  return std::clamp(Rnd(static_cast<double>(score - min) / (max - min) * 100.0), 0, 100);
}
}  // namespace

std::optional<int> TRHOCustomGraphBox::Convert(int, int score) const {
  return LinearPosition(score, ScaleMin(), ScaleMax());
}

TTEKCustomGraphBox::TTEKCustomGraphBox(QWidget* parent) : TCustomGraphBox(parent) {
  SetScale(0, 100, 5, 10);
  SetCategories(8);
  SetValues({"P", "F", "Q", "D", "I", "C", "G", "Total"});
  const QColor colors[] = {{255, 0, 0},   {255, 255, 0}, {0, 128, 0},     {0, 0, 255},
                           {128, 0, 128}, {0, 255, 255}, {128, 128, 128}, {0, 0, 0}};
  for (int i = 0; i < 8; ++i) SetColor(i + 1, colors[i]);
  SetScaleNumSize(7);
}

void TTEKCustomGraphBox::SetMaxCats(int categories) {
  // Goes through SetCategories, so the count is clamped to 1..8 and the positions are recomputed.
  SetCategories(categories);
}

std::optional<int> TTEKCustomGraphBox::Convert(int, int score) const {
  return LinearPosition(score, ScaleMin(), ScaleMax());
}

// ---------------------------------------------------------------------------

THABCustomGraphBox::THABCustomGraphBox(QWidget* parent) : TCustomGraphBox(parent) {
  SetCategories(4);
  SetScale(0, 100, 5, 10);
  SetColor(1, QColor(255, 0, 0));
  SetColor(2, QColor(255, 255, 0));
  SetColor(3, QColor(0, 128, 0));
  SetColor(4, QColor(0, 0, 255));
  SetHeaders({"Present Work Environment"});
  SetShowHeaders(true);
  SetScaleNumSize(10);
  // Four high and four low scores are set, each converted through HABPosition as it is stored.
  const int scores[] = {40, 30, 20, 50, 56, 56, 56, 56};
  for (int i = 0; i < 8; ++i) SetScore(i + 1, scores[i]);
}

void THABCustomGraphBox::SetNotUsedText(const QString& text) {
  notUsedText_ = text;
  update();
}

std::optional<int> THABCustomGraphBox::Convert(int, int score) const {
  return Derived::HABPosition(score);
}

QStringList THABCustomGraphBox::ShownHeaders() const {
  // A disabled control shows just the not-used text as its single header line, and DrawsData then
  // suppresses all data.
  if (!isEnabled()) return {notUsedText_};
  return Headers();
}

}  // namespace renderui
