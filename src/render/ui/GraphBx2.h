#pragma once
// Screen graph controls: one respondent's (or a search range's) scores as a
// bar or line graph painted on the control's own canvas. One layout engine
// (TCustomGraphBox) serves the four instruments, which differ in categories,
// scale, score conversion and score box.
//
// Indexed access: colours 1..categories; sizes 1..6 (ShadowWidth, ScaleWidth,
// ScoreBoxGap, ScoreBoxHeight, PlotNumSize, ScaleNumSize); flags 1..6
// (ShowScale, ShowShadow, ShowScores, ShowRange, ShowHeaders, ShowPlot);
// scores and plot positions 1..categories the high (or single) scores,
// categories + 1 .. 2 * categories the low scores. Indexes outside these
// ranges read as 0 / false / nullopt and are ignored when set.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

namespace renderui {

enum class TGraphStyle { gsBar, gsLine, gsDot };
enum class TORBGraphNum { gnGraphI, gnGraphII, gnGraphIII };

// The abstract accessors every graph control answers.
class TGraphBox2 : public QWidget {
  Q_OBJECT
 public:
  explicit TGraphBox2(QWidget* parent = nullptr);

  virtual QColor Color(int index) const = 0;
  virtual void SetColor(int index, const QColor& color) = 0;
  virtual int Size(int index) const = 0;
  virtual void SetSize(int index, int value) = 0;
  virtual bool Flag(int index) const = 0;
  virtual void SetFlag(int index, bool value) = 0;
  virtual int Score(int index) const = 0;
  virtual void SetScore(int index, int value) = 0;
  // nullopt: the score has no plotting position and draws no bar or dot.
  virtual std::optional<int> PlotPosition(int index) const = 0;

 protected:
  virtual void SetPlotPosition(int index, std::optional<int> position) = 0;
};

// Layout and common drawing.
class TCustomGraphBox : public TGraphBox2 {
  Q_OBJECT
 public:
  static constexpr int kMaxCategories = 8;

  explicit TCustomGraphBox(QWidget* parent = nullptr);

  QColor Color(int index) const override;
  void SetColor(int index, const QColor& color) override;
  int Size(int index) const override;
  void SetSize(int index, int value) override;
  bool Flag(int index) const override;
  void SetFlag(int index, bool value) override;
  int Score(int index) const override;
  void SetScore(int index, int value) override;
  std::optional<int> PlotPosition(int index) const override;

  bool ShowScale() const { return Flag(1); }
  void SetShowScale(bool value) { SetFlag(1, value); }
  bool ShowShadow() const { return Flag(2); }
  void SetShowShadow(bool value) { SetFlag(2, value); }
  bool ShowScores() const { return Flag(3); }
  void SetShowScores(bool value) { SetFlag(3, value); }
  bool ShowRange() const { return Flag(4); }
  void SetShowRange(bool value) { SetFlag(4, value); }
  bool ShowHeaders() const { return Flag(5); }
  void SetShowHeaders(bool value) { SetFlag(5, value); }
  bool ShowPlot() const { return Flag(6); }
  void SetShowPlot(bool value) { SetFlag(6, value); }

  int ShadowWidth() const { return Size(1); }
  void SetShadowWidth(int value) { SetSize(1, value); }
  int ScaleWidth() const { return Size(2); }
  void SetScaleWidth(int value) { SetSize(2, value); }
  int ScoreBoxGap() const { return Size(3); }
  void SetScoreBoxGap(int value) { SetSize(3, value); }
  int ScoreBoxHeight() const { return Size(4); }
  void SetScoreBoxHeight(int value) { SetSize(4, value); }
  int PlotNumSize() const { return Size(5); }
  void SetPlotNumSize(int value) { SetSize(5, value); }
  int ScaleNumSize() const { return Size(6); }
  void SetScaleNumSize(int value) { SetSize(6, value); }

  TGraphStyle GraphStyle() const { return style_; }
  void SetGraphStyle(TGraphStyle style);
  QStringList Headers() const { return headers_; }
  void SetHeaders(const QStringList& headers);
  QStringList Values() const { return values_; }
  void SetValues(const QStringList& values);
  QString DiscLetters() const { return discLetters_; }
  void SetDiscLetters(const QString& letters);
  // The number of categories (columns).
  int MaxCats() const { return cats_; }

  // Scale of the plot area: lowest and highest value, tick step, numbering
  // step.
  int ScaleMin() const { return scaleMin_; }
  int ScaleMax() const { return scaleMax_; }

  QSize sizeHint() const override { return {400, 300}; }

  // The plot area and column geometry of the current size, as painted; for
  // tests and for windows placing things beside the columns.
  struct TLayout {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // the plot frame R
    int PlotTop = 0, PlotBottom = 0, PlotHeight = 0;
    int ColumnWidth = 0, ColumnStep = 0, TextOffset = 0, TextHeight = 0;
    int Y(int position) const;        // height of a plot position
    int ColumnX(int category) const;  // centre of a column's texts
    int BarLeft(int category) const;  // bar style, 1-based
  };
  TLayout Layout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void SetPlotPosition(int index, std::optional<int> position) override;

  // Instrument parts.
  void SetCategories(int categories);
  void SetScale(int min, int max, int tickStep, int numberStep);
  virtual std::optional<int> Convert(int index, int score) const = 0;
  virtual QString ColumnLabel(int category) const;
  // Behavioural style and work environment: midline, two-row score box.
  virtual bool DiscBox() const { return false; }
  virtual int DotRadius() const { return 4; }
  virtual bool DrawsData() const { return true; }
  virtual QStringList ShownHeaders() const { return headers_; }
  virtual void PaintPlotNumbers(class QPainter& painter, const TLayout& layout);
  void RecomputePositions();

 private:
  std::array<QColor, kMaxCategories> colors_{};
  std::array<int, 6> sizes_{10, 30, 20, 35, 7, 10};
  std::array<bool, 6> flags_{};
  std::array<int, 2 * kMaxCategories> scores_{};
  std::array<std::optional<int>, 2 * kMaxCategories> positions_{};
  TGraphStyle style_ = TGraphStyle::gsBar;
  QStringList headers_, values_;
  QString discLetters_ = "DISC";
  int cats_ = 4;
  int scaleMin_ = 0, scaleMax_ = 100, tickStep_ = 5, numberStep_ = 10;
};

// Behavioural style (DISC graphs I, II, III).
class TORBCustomGraphBox : public TCustomGraphBox {
  Q_OBJECT
 public:
  explicit TORBCustomGraphBox(QWidget* parent = nullptr);

  TORBGraphNum GraphNum() const { return graphNum_; }
  void SetGraphNum(TORBGraphNum graphNum);
  // Value limits per factor 1..4 (D..C) of a graph; 0 for a bad factor.
  static int MaxValue(TORBGraphNum graphNum, int factor);
  static int MinValue(TORBGraphNum graphNum, int factor);

 protected:
  std::optional<int> Convert(int index, int score) const override;
  bool DiscBox() const override { return true; }
  int DotRadius() const override { return 3; }
  void PaintPlotNumbers(QPainter& painter, const TLayout& layout) override;

 private:
  TORBGraphNum graphNum_ = TORBGraphNum::gnGraphI;
};

// Values: rnd((score - 10) / 64 * 100), clamped to the scale.
class TRHOCustomGraphBox : public TCustomGraphBox {
  Q_OBJECT
 public:
  explicit TRHOCustomGraphBox(QWidget* parent = nullptr);

 protected:
  std::optional<int> Convert(int index, int score) const override;
};

// Skills: the score is the position, clamped to 0..100.
class TTEKCustomGraphBox : public TCustomGraphBox {
  Q_OBJECT
 public:
  explicit TTEKCustomGraphBox(QWidget* parent = nullptr);
  // Number of categories shown, 1..8.
  void SetMaxCats(int categories);

 protected:
  std::optional<int> Convert(int index, int score) const override;
};

// Work environment: the position of a total 14..56; disabled, the control
// shows NotUsedText and an empty plot.
class THABCustomGraphBox : public TCustomGraphBox {
  Q_OBJECT
 public:
  explicit THABCustomGraphBox(QWidget* parent = nullptr);

  QString NotUsedText() const { return notUsedText_; }
  void SetNotUsedText(const QString& text);

 protected:
  std::optional<int> Convert(int index, int score) const override;
  bool DiscBox() const override { return true; }
  int DotRadius() const override { return 3; }
  bool DrawsData() const override { return isEnabled(); }
  QStringList ShownHeaders() const override;

 private:
  QString notUsedText_ = "Not Used";
};

// Named colour and score properties of the published controls.
#define VTA_GRAPH_COLOR(Name, i)         \
  QColor Color##Name() const {           \
    return Color(i);                     \
  }                                      \
  void SetColor##Name(const QColor& c) { \
    SetColor(i, c);                      \
  }
#define VTA_GRAPH_SCORE(Name, i) \
  int Score##Name() const {      \
    return Score(i);             \
  }                              \
  void SetScore##Name(int v) {   \
    SetScore(i, v);              \
  }

class TGraphBoxORB : public TORBCustomGraphBox {
  Q_OBJECT
 public:
  explicit TGraphBoxORB(QWidget* parent = nullptr) : TORBCustomGraphBox(parent) {}
  VTA_GRAPH_COLOR(D, 1)
  VTA_GRAPH_COLOR(I, 2)
  VTA_GRAPH_COLOR(S, 3)
  VTA_GRAPH_COLOR(C, 4)
  VTA_GRAPH_SCORE(D, 1)
  VTA_GRAPH_SCORE(I, 2)
  VTA_GRAPH_SCORE(S, 3)
  VTA_GRAPH_SCORE(C, 4)
  VTA_GRAPH_SCORE(LoD, 5)
  VTA_GRAPH_SCORE(LoI, 6)
  VTA_GRAPH_SCORE(LoS, 7)
  VTA_GRAPH_SCORE(LoC, 8)
};

class TGraphBoxRHO : public TRHOCustomGraphBox {
  Q_OBJECT
 public:
  explicit TGraphBoxRHO(QWidget* parent = nullptr) : TRHOCustomGraphBox(parent) {}
  VTA_GRAPH_COLOR(The, 1)
  VTA_GRAPH_COLOR(Uti, 2)
  VTA_GRAPH_COLOR(Aes, 3)
  VTA_GRAPH_COLOR(Soc, 4)
  VTA_GRAPH_COLOR(Ind, 5)
  VTA_GRAPH_COLOR(Tra, 6)
  VTA_GRAPH_SCORE(The, 1)
  VTA_GRAPH_SCORE(Uti, 2)
  VTA_GRAPH_SCORE(Aes, 3)
  VTA_GRAPH_SCORE(Soc, 4)
  VTA_GRAPH_SCORE(Ind, 5)
  VTA_GRAPH_SCORE(Tra, 6)
  VTA_GRAPH_SCORE(LoThe, 7)
  VTA_GRAPH_SCORE(LoUti, 8)
  VTA_GRAPH_SCORE(LoAes, 9)
  VTA_GRAPH_SCORE(LoSoc, 10)
  VTA_GRAPH_SCORE(LoInd, 11)
  VTA_GRAPH_SCORE(LoTra, 12)
};

class TGraphBoxTEK : public TTEKCustomGraphBox {
  Q_OBJECT
 public:
  explicit TGraphBoxTEK(QWidget* parent = nullptr) : TTEKCustomGraphBox(parent) {}
  // Scores of category i (1..8) are ScoreHi(i) / ScoreLo(i).
  int ScoreHi(int category) const { return Score(category); }
  void SetScoreHi(int category, int value) { SetScore(category, value); }
  int ScoreLo(int category) const { return Score(category + MaxCats()); }
  void SetScoreLo(int category, int value) { SetScore(category + MaxCats(), value); }
  VTA_GRAPH_COLOR(1, 1)
  VTA_GRAPH_COLOR(2, 2)
  VTA_GRAPH_COLOR(3, 3)
  VTA_GRAPH_COLOR(4, 4)
  VTA_GRAPH_COLOR(5, 5)
  VTA_GRAPH_COLOR(6, 6)
  VTA_GRAPH_COLOR(7, 7)
  VTA_GRAPH_COLOR(8, 8)
};

class TGraphBoxHAB : public THABCustomGraphBox {
  Q_OBJECT
 public:
  explicit TGraphBoxHAB(QWidget* parent = nullptr) : THABCustomGraphBox(parent) {}
  VTA_GRAPH_COLOR(D, 1)
  VTA_GRAPH_COLOR(I, 2)
  VTA_GRAPH_COLOR(S, 3)
  VTA_GRAPH_COLOR(C, 4)
  VTA_GRAPH_SCORE(D, 1)
  VTA_GRAPH_SCORE(I, 2)
  VTA_GRAPH_SCORE(S, 3)
  VTA_GRAPH_SCORE(C, 4)
  VTA_GRAPH_SCORE(LoD, 5)
  VTA_GRAPH_SCORE(LoI, 6)
  VTA_GRAPH_SCORE(LoS, 7)
  VTA_GRAPH_SCORE(LoC, 8)
};

#undef VTA_GRAPH_COLOR
#undef VTA_GRAPH_SCORE

}  // namespace renderui
