/*
 * Builds the wheel selector: 64 boxes (8 styles × 8 slots), numbered from kPositions with
 * unnumbered slots hidden, a clickable name per style, a title panel and a hidden line edit for
 * typed commands. A box ticked directly emits Changed from its toggled handler. Group changes (a
 * style, all, none, a typed number) run through Change, which silences that handler with quiet_
 * and emits once if the position set differs. styleState_ is recomputed after each change and
 * decides whether a name click ticks or clears. Resizes of the box area trigger LayoutBoxes; an
 * event filter turns typed letters and digits into input evaluated on Enter.
 */
#include "render/ui/Wheel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace renderui {

namespace {

// Box order within each style, in wheel order; 0: no box.
constexpr int kPositions[TWheelBase::kStyles][TWheelBase::kBoxesPerStyle] = {
    {1, 10, 11, 26, 27, 42, 43, 57}, {2, 12, 13, 28, 29, 44, 45, 0},
    {3, 14, 15, 30, 31, 46, 47, 58}, {4, 16, 17, 32, 33, 48, 49, 0},
    {5, 18, 19, 34, 35, 50, 51, 59}, {6, 20, 21, 36, 37, 52, 53, 0},
    {7, 22, 23, 38, 39, 54, 55, 60}, {8, 24, 9, 40, 25, 56, 41, 0}};

const QColor kStyleColors[TWheelBase::kStyles] = {{255, 0, 0},   {255, 0, 255}, {255, 255, 0},
                                                  {0, 128, 128}, {0, 128, 0},   {0, 255, 255},
                                                  {0, 0, 128},   {0, 0, 255}};

const QColor kSilver(192, 192, 192);

// std::nearbyint uses the current rounding mode, so halves round to even by default: 2.5 gives 2.
int Rnd(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// Boxes are stored style by style: box 3 of style 2 is index 19.
size_t BoxIndex(int style, int box) {
  return static_cast<size_t>(style * TWheelBase::kBoxesPerStyle + box);
}

// Yellow and cyan are hard to read on silver: such texts get a thin dark
// rim, keeping their colour.
bool NeedsRim(const QColor& color) {
  // Weighted brightness: yellow (255,255,0) gives about 225.9 and gets a rim, red (255,0,0) gives
  // about 76.2 and does not.
  return 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue() > 150;
}
void RimmedText(QPainter& p, const QRect& rect, int flags, const QString& text,
                const QColor& color) {
  // Four copies offset by one pixel in dark grey form the rim, then the coloured text is drawn
  // over them.
  p.setPen(QColor(64, 64, 64));
  for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
    p.drawText(rect.translated(d), flags, text);
  p.setPen(color);
  p.drawText(rect, flags, text);
}

// A style name: a click flips the style's boxes.
class TStyleLabel : public QLabel {
 public:
  TStyleLabel(QWidget* parent, std::function<void()> onClick)
      : QLabel(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }
  void SetRim(bool rim) {
    rim_ = rim;
    update();
  }

 protected:
  // A left click runs the flip and is consumed; other buttons get the label's usual handling.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      onClick_();
      event->accept();
      return;
    }
    QLabel::mousePressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    if (!rim_) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter p(this);
    // The rect's left edge moves in one pixel so the copy drawn one pixel to the left stays inside
    // the label.
    RimmedText(p, contentsRect().adjusted(1, 0, 0, 0), int(alignment()), text(),
               palette().color(QPalette::WindowText));
  }

 private:
  std::function<void()> onClick_;
  bool rim_ = false;
};

// A position's box; its number rimmed like the style names.
class TPositionBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  void SetRim(bool rim) {
    rim_ = rim;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!rim_) {
      QCheckBox::paintEvent(event);
      return;
    }
    // The box is drawn by the style with its caption removed, then the caption is drawn rimmed in
    // the rect the style gives for the contents.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    option.text.clear();
    p.drawControl(QStyle::CE_CheckBox, option);
    RimmedText(p, textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption,
               palette().color(QPalette::WindowText));
  }

 private:
  bool rim_ = false;
};

// Only an unmodified single letter or digit counts (Shift is allowed), so Ctrl, Alt or Meta
// shortcuts and keys such as arrows pass through.
bool IsTyped(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  return text.size() == 1 && text[0].isLetterOrNumber();
}

}  // namespace

// The box area lays the boxes out again at every resize.
class TWheelBase::TBoxArea : public QFrame {
 public:
  TBoxArea(TWheelBase* owner) : QFrame(owner), owner_(owner) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    owner_->LayoutBoxes();
  }

 private:
  TWheelBase* owner_;
};

TWheelBase::TWheelBase(QWidget* parent) : QFrame(parent) {
  pieNames_ = {"CONDUCTOR", "PERSUADER",   "PROMOTER", "RELATER",
               "SUPPORTER", "COORDINATOR", "ANALYZER", "IMPLEMENTOR"};
  inputText_ = {"ALL", "NONE"};

  titlePanel_ = new QLabel(this);
  titlePanel_->setObjectName("TitlePanel");
  titlePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  titlePanel_->setAlignment(Qt::AlignCenter);
  QFont titleFont = font();
  titleFont.setPointSize(14);
  titlePanel_->setFont(titleFont);
  // The height is the title font's line height plus 8 pixels; minimumSizeHint and the input edit's
  // geometry both read it.
  titlePanel_->setFixedHeight(QFontMetrics(titleFont).height() + 8);

  // The edit lives inside the title panel, hidden until typing starts; its key and focus events go
  // through eventFilter.
  input_ = new QLineEdit(titlePanel_);
  input_->setObjectName("InputEdit");
  QFont inputFont = font();
  inputFont.setPointSize(12);
  input_->setFont(inputFont);
  input_->setFrame(false);
  input_->hide();
  input_->installEventFilter(this);

  area_ = new TBoxArea(this);
  area_->setObjectName("BoxArea");
  area_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(titlePanel_);
  layout->addWidget(area_, 1);

  const QFont boxFont("Arial", 9);
  for (int k = 0; k < kStyles; ++k) {
    // Each label captures its style index for FlipStyle.
    auto* label = new TStyleLabel(area_, [this, k] { FlipStyle(k); });
    label->setObjectName(QString("Style%1").arg(k));
    label->setFont(boxFont);
    labels_[static_cast<size_t>(k)] = label;
    for (int j = 0; j < kBoxesPerStyle; ++j) {
      const int number = kPositions[k][j];
      auto* box = new TPositionBox(area_);
      box->setFont(boxFont);
      box->installEventFilter(this);
      // Slots numbered 0 still get a hidden, captionless box so boxes_ indexes stay uniform;
      // Positions, SyncStyleStates, FlipStyle and CheckAll skip them.
      if (number == 0) {
        box->setObjectName(QString("Unused%1").arg(k));
        box->hide();
      } else {
        box->setObjectName(QString("Position%1").arg(number));
        box->setText(QString::number(number));
      }
      // Ticks made directly by the user are reported here; quiet_ mutes this during Change and
      // SetPositions so that a group change signals once or not at all.
      connect(box, &QCheckBox::toggled, this, [this] {
        if (quiet_) return;
        changed_ = true;
        SyncStyleStates();
        emit Changed();
      });
      boxes_[BoxIndex(k, j)] = box;
    }
  }
  // Focus given to the wheel lands on the first box, position 1.
  setFocusProxy(boxes_[0]);
  SetPieNames(pieNames_);
  ApplyColors();
  resize(sizeHint());
}

int TWheelBase::PositionOf(int style, int box) {
  if (style < 0 || style >= kStyles || box < 0 || box >= kBoxesPerStyle) return 0;
  return kPositions[style][box];
}

std::set<int> TWheelBase::Positions() const {
  std::set<int> result;
  for (int k = 0; k < kStyles; ++k)
    for (int j = 0; j < kBoxesPerStyle; ++j)
      if (kPositions[k][j] != 0 && boxes_[BoxIndex(k, j)]->isChecked())
        result.insert(kPositions[k][j]);
  return result;
}

template <typename F>
void TWheelBase::Change(F&& apply) {
  // The whole set is compared, so e.g. CheckAll with everything already ticked emits nothing and
  // leaves IsChanged as it was.
  const std::set<int> before = Positions();
  quiet_ = true;
  apply();
  quiet_ = false;
  SyncStyleStates();
  if (Positions() != before) {
    changed_ = true;
    emit Changed();
  }
}

void TWheelBase::SetPositions(const std::set<int>& positions) {
  // setChecked still fires toggled for every box it changes; quiet_ keeps that from emitting
  // Changed, and IsChanged ends false.
  quiet_ = true;
  for (int k = 0; k < kStyles; ++k)
    for (int j = 0; j < kBoxesPerStyle; ++j) {
      const int number = kPositions[k][j];
      boxes_[BoxIndex(k, j)]->setChecked(number != 0 && positions.count(number) != 0);
    }
  quiet_ = false;
  SyncStyleStates();
  changed_ = false;
  update();
}

void TWheelBase::CheckAll() {
  Change([this] {
    for (QCheckBox* box : boxes_)
      if (box->objectName().startsWith("Position")) box->setChecked(true);
  });
}

void TWheelBase::UncheckAll() {
  Change([this] {
    for (QCheckBox* box : boxes_) box->setChecked(false);
  });
}

void TWheelBase::SyncStyleStates() {
  // A style counts as ticked when all its boxes are, so a click on its name
  // ticks a partly ticked style first.
  for (int k = 0; k < kStyles; ++k) {
    bool all = true;
    for (int j = 0; j < kBoxesPerStyle; ++j)
      if (kPositions[k][j] != 0 && !boxes_[BoxIndex(k, j)]->isChecked()) all = false;
    styleState_[static_cast<size_t>(k)] = all;
  }
}

void TWheelBase::FlipStyle(int style) {
  if (style < 0 || style >= kStyles) return;
  // A fully ticked style is cleared; a style with none or only some ticked gets all its numbered
  // boxes ticked.
  const bool state = !styleState_[static_cast<size_t>(style)];
  Change([this, style, state] {
    for (int j = 0; j < kBoxesPerStyle; ++j)
      if (kPositions[style][j] != 0) boxes_[BoxIndex(style, j)]->setChecked(state);
  });
}

void TWheelBase::SetTitle(const QString& title) {
  // The title is cut to kMaxTitle (63) characters before it is shown.
  title_ = title.left(kMaxTitle);
  titlePanel_->setText(title_);
}

void TWheelBase::SetPieNames(const QStringList& names) {
  pieNames_ = names;
  for (int k = 0; k < kStyles; ++k)
    labels_[static_cast<size_t>(k)]->setText(k < names.size() ? names[k] : QString());
}

void TWheelBase::SetInputText(const QStringList& commands) {
  // Evaluate takes entry 0 as tick-all and entry 1 as clear-all; a missing entry disables that
  // command.
  inputText_ = commands;
}

void TWheelBase::SetUseColor(bool useColor) {
  useColor_ = useColor;
  ApplyColors();
}

void TWheelBase::ApplyColors() {
  const QPalette base = palette();
  // With colour on, both panels fill with silver; with it off they take the plain palette and do
  // not fill their background.
  for (QWidget* panel : {static_cast<QWidget*>(titlePanel_), static_cast<QWidget*>(area_)}) {
    QPalette pal = base;
    if (useColor_) pal.setColor(QPalette::Window, kSilver);
    panel->setPalette(pal);
    panel->setAutoFillBackground(useColor_);
  }
  for (int k = 0; k < kStyles; ++k) {
    QPalette pal = base;
    if (useColor_) {
      // A style's label and its boxes share the style colour and the same rim setting.
      pal.setColor(QPalette::WindowText, kStyleColors[k]);
      pal.setColor(QPalette::ButtonText, kStyleColors[k]);
    }
    const bool rim = useColor_ && NeedsRim(kStyleColors[k]);
    labels_[static_cast<size_t>(k)]->setPalette(pal);
    static_cast<TStyleLabel*>(labels_[static_cast<size_t>(k)])->SetRim(rim);
    for (int j = 0; j < kBoxesPerStyle; ++j) {
      boxes_[BoxIndex(k, j)]->setPalette(pal);
      static_cast<TPositionBox*>(boxes_[BoxIndex(k, j)])->SetRim(rim);
    }
  }
}

QSize TWheelBase::minimumSizeHint() const {
  // The first style name starts at W / 9 - 40 (kept off the bevel); a band's names (18 pixels
  // high) fit under its last row while the row height H / 19 is 18 or more.
  return {380, titlePanel_->height() + 337};
}

void TWheelBase::LayoutBoxes() {
  const int w = area_->width();
  const int h = area_->height();
  // Column pitch a = w/4.4, row height r = h/19, top offset t = h/13, left margin l = w/9; e.g. a
  // 440 × 380 area gives a=100, r=20, t=29, l=49.
  const int a = Rnd(w / 4.4);
  const int r = Rnd(h / 19.0);
  const int t = Rnd(h / 13.0);
  const int l = Rnd(w / 9.0);
  for (int k = 0; k < kStyles; ++k) {
    const int inBand = k % 4;
    // Styles 0–3 form the top band and 4–7 start nine rows lower; in the 380-high example style
    // 4's first box sits at y = 9·20 + 29 = 209.
    const int band = k < 4 ? 0 : 9;  // first row of the band
    const int x = inBand * a + l;
    // Odd styles sit 19 pixels lower than their neighbours, so adjacent names are at different
    // heights.
    const int d = k % 2 == 1 ? 19 : 0;
    // The name is 18 pixels high, ends where the column's first box starts, begins 40 pixels left
    // of it and is a + 20 wide; e.g. style 1 in the example gets x = 109, y = 30.
    labels_[static_cast<size_t>(k)]->setGeometry(x - 40, band * r + t + d - 18, a + 20, 18);
    for (int j = 0; j < kBoxesPerStyle; ++j)
      boxes_[BoxIndex(k, j)]->setGeometry(x, (j + band) * r + t + d, 40, r);
  }
}

void TWheelBase::StartTyping(const QString& text) {
  if (!input_->isVisible()) {
    QWidget* focused = focusWidget();
    // Escape returns focus here: to the widget focused before, or else to the focus proxy, the
    // first box.
    typingFrom_ = focused != nullptr && focused != input_ ? focused : focusProxy();
    input_->setGeometry(2, 2, 50, titlePanel_->height() - 4);
    input_->show();
    input_->raise();
  }
  input_->setFocus(Qt::OtherFocusReason);
  input_->insert(text.toUpper());
}

void TWheelBase::HideInput() {
  input_->clear();
  input_->setGeometry(0, 0, 0, 0);
  input_->hide();
}

void TWheelBase::Evaluate(const QString& typed) {
  // The text is trimmed and compared in upper case, so "conductor " matches the name "CONDUCTOR".
  const QString text = typed.trimmed().toUpper();
  if (text.isEmpty()) return;
  // Whole names only: "CONDUCTORX" is no style.
  for (int k = 0; k < kStyles && k < pieNames_.size(); ++k)
    if (!pieNames_[k].isEmpty() && text == pieNames_[k].toUpper()) {
      FlipStyle(k);
      return;
    }
  if (inputText_.size() > 0 && text == inputText_[0].toUpper()) {
    CheckAll();
    return;
  }
  if (inputText_.size() > 1 && text == inputText_[1].toUpper()) {
    UncheckAll();
    return;
  }
  bool ok = false;
  const int number = text.toInt(&ok);
  // Non-numbers, 0 and negatives do nothing; a number missing from kPositions, such as 61, runs
  // through Change, ticks nothing and emits nothing.
  if (!ok || number <= 0) return;
  Change([this, number] {
    for (int k = 0; k < kStyles; ++k)
      for (int j = 0; j < kBoxesPerStyle; ++j)
        if (kPositions[k][j] == number) {
          QCheckBox* box = boxes_[BoxIndex(k, j)];
          box->setChecked(!box->isChecked());
        }
  });
}

bool TWheelBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    // Losing focus clears and hides the edit; the event is still passed on.
    if (event->type() == QEvent::FocusOut) {
      HideInput();
      return false;
    }
    if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // The text is taken and cleared before Evaluate, so the edit stays open and empty for the
        // next entry.
        const QString text = input_->text();
        input_->clear();
        Evaluate(text);
        return true;
      }
      case Qt::Key_Backspace:
      // These keys get the edit's usual handling; a Tab moves focus away, and FocusOut then hides
      // the edit.
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return false;
      case Qt::Key_Escape:
        // Back to the boxes, the typed text dropped.
        (typingFrom_ != nullptr ? typingFrom_ : focusProxy())->setFocus(Qt::OtherFocusReason);
        // The focus change fires the FocusOut branch above, which clears and hides the edit.
        return true;
      default:
        // Letters and digits are inserted in upper case here; every other key is swallowed.
        if (IsTyped(key)) input_->insert(key->text().toUpper());
        return true;
    }
  }
  // On a box, a typed letter or digit opens the input edit with that character; other keys, such
  // as Space, reach the box.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsTyped(key)) {
      StartTyping(key->text());
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace renderui
