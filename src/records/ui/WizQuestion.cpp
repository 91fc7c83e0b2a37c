/*
 * Implements the shared pages form behind every questionnaire. TQuestionPagesForm stacks its pages
 * in a QStackedWidget keyed by wizard page number, and its builders add text pages, TFramesPage
 * item pages and TDirectPage totals pages. The wizard drives it through ShowPage, Next, Back and
 * JumpToEndAndNext, which act by the current page's kind. Frames pages write each answer into
 * their score holder through Enter and report completeness with 'F' or 'f'; direct pages copy
 * their boxes into the holder on Next and let it check them. Key presses reach a frames page both
 * through its event filters and through the form's keyPressEvent, and both end in HandleKey.
 */
#include "records/ui/WizQuestion.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "records/Instrmnt.h"
#include "records/ScoreBase.h"

namespace wizui {

namespace {

// Items and positions are numbered from 1 throughout; the vectors behind them are indexed from 0.
std::size_t Index(int oneBased) {
  return static_cast<std::size_t>(oneBased - 1);
}

// A word-wrapped label that asks its layout for the height its lines need at
// its present width (a plain one keeps the height of its first guess and cuts
// lines off inside a stacked page).
class TWrapLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override {
    QSize size = QLabel::minimumSizeHint();
    // Only a label on show has a width of its own; a hidden one (a page not
    // shown yet) still has the default width, far too narrow to count.
    if (isVisible() && width() > 0)
      size.setHeight(std::max(size.height(), heightForWidth(width())));
    return size;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const int height = heightForWidth(width());
    // The geometry is renewed only when the needed height changed. lastHeight_ starts at -1, so
    // the first resize always asks the layout again.
    if (height != lastHeight_) {
      lastHeight_ = height;
      updateGeometry();
    }
  }

 private:
  int lastHeight_ = -1;
};

QLabel* WrappedLabel(const QString& name, QWidget* parent) {
  auto* label = new TWrapLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  // Plain text keeps item and instruction texts from being read as rich text when they contain
  // markup characters.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// `text` with its "%d" placeholders filled in order.
QString FillNumbers(QString text, std::initializer_list<int> values) {
  // Example: "from %d to %d" with {1, 18} gives "from 1 to 18". Values beyond the last %d are
  // ignored, and any %d without a value stays as it is.
  for (int value : values) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at < 0) break;
    text.replace(at, 2, QString::number(value));
  }
  return text;
}

bool IsEnter(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFramesPage

TFramesPage::TFramesPage(TQuestionPagesForm& form, TScoreBase& holder, TInstrument& items,
                         const TFramesSpec& spec)
    : QWidget(nullptr), form_(form), holder_(holder), items_(items), spec_(spec) {
  // From the top: an optional bold heading (HeaderNo above 0), the item group, the most/least hint
  // (hidden until needed), then a stretch. Inside the group a grid holds stem rows spanning four
  // columns, a caption row for most/least items, then one row per position.
  auto* layout = new QVBoxLayout(this);
  if (spec_.HeaderNo > 0) {
    heading_ = WrappedLabel(spec_.Prefix + "HeadingLbl", this);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    layout->addWidget(heading_);
  }
  group_ = new QGroupBox(this);
  group_->setObjectName(spec_.Prefix + "ItemGrp");
  layout->addWidget(group_);
  if (spec_.MostLeast) {
    hint_ = WrappedLabel(spec_.Prefix + "HintLbl", this);
    hint_->hide();
    layout->addWidget(hint_);
  }
  layout->addStretch(1);
  auto* grid = new QGridLayout(group_);
  int row = 0;
  // The stems take the item's first StemParts strings, and position k shows string StemParts + k
  // (see Redraw).
  for (int k = 1; k <= spec_.StemParts; ++k) {
    QLabel* stem = WrappedLabel(spec_.Prefix + QString("Stem%1Lbl").arg(k), group_);
    QFont bold = stem->font();
    bold.setBold(true);
    stem->setFont(bold);
    grid->addWidget(stem, row++, 0, 1, 4);
    stems_.push_back(stem);
  }
  if (spec_.MostLeast) {
    auto* mostLbl = new QLabel(tr("Most"), group_);
    mostLbl->setObjectName(spec_.Prefix + "MostLbl");
    auto* leastLbl = new QLabel(tr("Least"), group_);
    leastLbl->setObjectName(spec_.Prefix + "LeastLbl");
    grid->addWidget(mostLbl, row, 2, Qt::AlignHCenter);
    grid->addWidget(leastLbl, row, 3, Qt::AlignHCenter);
    ++row;
  }
  for (int k = 1; k <= spec_.Positions; ++k) {
    QLabel* text = WrappedLabel(spec_.Prefix + QString("Part%1Lbl").arg(k), group_);
    texts_.push_back(text);
    if (spec_.MostLeast) {
      auto* number = new QLabel(QString("%1.").arg(k), group_);
      number->setObjectName(spec_.Prefix + QString("No%1Lbl").arg(k));
      grid->addWidget(number, row, 0);
      grid->addWidget(text, row, 1);
      auto* most = new QRadioButton(group_);
      most->setObjectName(spec_.Prefix + QString("Most%1RB").arg(k));
      // The buttons are not auto-exclusive, so their checks follow the holder alone. Each Enter
      // ends in Redraw, which checks the stored Most and Least and unchecks the rest, even after a
      // click on an already checked button.
      most->setAutoExclusive(false);
      auto* least = new QRadioButton(group_);
      least->setObjectName(spec_.Prefix + QString("Least%1RB").arg(k));
      least->setAutoExclusive(false);
      grid->addWidget(most, row, 2, Qt::AlignHCenter);
      grid->addWidget(least, row, 3, Qt::AlignHCenter);
      most_.push_back(most);
      least_.push_back(least);
      // A click makes its column the active one and enters word k as that column's answer: Most
      // goes to answer position 1, Least to position 2.
      connect(most, &QRadioButton::clicked, this, [this, k] {
        column_ = 1;
        Enter(1, k);
      });
      connect(least, &QRadioButton::clicked, this, [this, k] {
        column_ = 2;
        Enter(2, k);
      });
      most->installEventFilter(this);
      least->installEventFilter(this);
    } else {
      auto* box = new QLineEdit(group_);
      box->setObjectName(spec_.Prefix + QString("Rank%1Box").arg(k));
      // The box is read-only: ranks arrive through the event filter and HandleKey, never as edited
      // text. Its width fits three digits.
      box->setReadOnly(true);
      box->setAlignment(Qt::AlignHCenter);
      box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
      grid->addWidget(box, row, 0);
      grid->addWidget(text, row, 1, 1, 2);
      ranks_.push_back(box);
      box->installEventFilter(this);
    }
    ++row;
  }
  // Long profiles stay on one screen.
  if (spec_.Positions > 6) grid->setVerticalSpacing(2);
  if (spec_.MostLeast) {
    grid->setColumnMinimumWidth(1, 160);
    grid->setColumnStretch(4, 1);
  } else {
    grid->setColumnStretch(1, 1);
  }
  // The page and the group filter keys as well, so digits reach HandleKey wherever the focus sits
  // inside the page.
  installEventFilter(this);
  group_->installEventFilter(this);
}

int TFramesPage::ItemCount() const {
  return holder_.ItemCount();
}

void TFramesPage::ShowItem(int item) {
  // A half-typed two-digit rank is entered for the item being left before item_ changes; otherwise
  // it would land on the new item.
  CommitPending();
  // Clamped to 1..ItemCount, and item 1 when there are no items. Example: with 24 items, 30 gives
  // 24 and 0 gives 1.
  item_ = std::max(1, std::min(item, std::max(1, ItemCount())));
  if (hint_ != nullptr) hint_->hide();
  // Each item starts with Most active, rank box 1 focused and no pending digit.
  column_ = 1;
  focused_ = 1;
  pending_ = -1;
  Redraw();
  FocusFirst();
}

void TFramesPage::Redraw() {
  if (heading_ != nullptr) heading_->setText(configui::FromAnsi(items_.Header(spec_.HeaderNo)));
  // An empty instrument shows no item number in the group title.
  group_->setTitle(ItemCount() > 0 ? QString("#%1").arg(item_) : QString());
  for (int k = 1; k <= spec_.StemParts; ++k) {
    stems_[Index(k)]->setText(configui::FromAnsi(items_.Item(item_, k)));
  }
  for (int k = 1; k <= spec_.Positions; ++k) {
    texts_[Index(k)]->setText(configui::FromAnsi(items_.Item(item_, spec_.StemParts + k)));
  }
  if (spec_.MostLeast) {
    // Most/least items store the chosen word number in answer positions 1 and 2; ranked items
    // store the rank of word k in position k.
    const int most = holder_.GetAnswer(item_, 1);
    const int least = holder_.GetAnswer(item_, 2);
    for (int k = 1; k <= spec_.Positions; ++k) {
      most_[Index(k)]->setChecked(most == k);
      least_[Index(k)]->setChecked(least == k);
    }
  } else {
    for (int k = 1; k <= spec_.Positions; ++k) {
      const int rank = holder_.GetAnswer(item_, k);
      QString text = rank > 0 ? QString::number(rank) : QString();
      // A pending first digit shows in the focused box while the second is awaited.
      if (pending_ >= 0 && k == focused_) text = QString::number(pending_);
      ranks_[Index(k)]->setText(text);
    }
  }
}

void TFramesPage::FocusFirst() {
  // The first open answer of the item, else its first.
  if (spec_.MostLeast) {
    const int most = holder_.GetAnswer(item_, 1);
    const int least = holder_.GetAnswer(item_, 2);
    const bool mostSet = most >= 1 && most <= spec_.Positions;
    const bool leastSet = least >= 1 && least <= spec_.Positions;
    // Least becomes active only when Most is set and Least is not. Otherwise the focus goes to the
    // chosen Most button, or to the first one when Most is unset.
    column_ = mostSet && !leastSet ? 2 : 1;
    if (column_ == 1)
      most_[Index(mostSet ? most : 1)]->setFocus();
    else
      least_[0]->setFocus();
    return;
  }
  int position = 1;
  // A complete item starts at position 1; otherwise the focus goes to the first position whose
  // rank is 0.
  if (!holder_.ItemComplete(item_)) {
    for (int k = 1; k <= spec_.Positions; ++k) {
      if (holder_.GetAnswer(item_, k) == 0) {
        position = k;
        break;
      }
    }
  }
  FocusPosition(position);
}

void TFramesPage::FocusPosition(int position) {
  focused_ = position;
  ranks_[Index(position)]->setFocus();
  ranks_[Index(position)]->selectAll();
}

void TFramesPage::SendCompleteState() {
  bool done = holder_.AllComplete();
  // In edit mode Done also needs at least one changed item, so it stays off until something was
  // changed.
  if (form_.Editing()) done = done && holder_.ChangedCount() > 0;
  form_.Send(done ? QChar('F') : QChar('f'));
}

void TFramesPage::Enter(int position, int value, bool advance) {
  // An unchanged value skips the holder, so choosing the current answer again uses up none of the
  // edit limit.
  if (holder_.GetAnswer(item_, position) != value) {
    const TAnswerResult result = holder_.EnterAnswer(item_, position, value, form_.Editing());
    // The holder refused a change to a further item. The controls are redrawn from the stored
    // answers on both sides of the modal warning, and the completion state is sent again.
    if (result == TAnswerResult::EditLimit) {
      Redraw();
      form_.Warn(form_.Text("App", kTextEditLimit,
                            "You can change the answers of at most three items of a saved "
                            "record. Please undo one of your changes before you change "
                            "another item."));
      Redraw();
      SendCompleteState();
      return;
    }
    // A refused value leaves the holder as it was, and Redraw puts the controls back to match it.
    if (result == TAnswerResult::Refused) {
      Redraw();
      return;
    }
  }
  Redraw();
  if (spec_.MostLeast) {
    // After a Most choice, Least becomes active and takes the focus at its chosen word or, if
    // there is none, at the word just chosen for Most.
    if (position == 1) {
      column_ = 2;
      const int least = holder_.GetAnswer(item_, 2);
      least_[Index(least >= 1 && least <= spec_.Positions ? least : value)]->setFocus();
    } else {
      least_[Index(value)]->setFocus();
    }
  } else if (value > 0 && advance) {
    // Example with 4 positions: position 4 wraps to 1 (4 % 4 + 1). A cleared rank (0), or advance
    // set to false, keeps the focus where it is.
    FocusPosition(position % spec_.Positions + 1);
  }
  SendCompleteState();
}

void TFramesPage::CommitPending(bool advance) {
  if (pending_ < 0) return;
  const int rank = pending_;
  // pending_ is reset before Enter, since Enter redraws and Redraw would still show the pending
  // digit.
  pending_ = -1;
  Enter(focused_, rank, advance);
}

bool TFramesPage::HandleKey(int key, const QString& text) {
  if (IsEnter(key)) {
    CommitPending();
    form_.Send('N');
    return true;
  }
  int digit = -1;
  // Key codes cover the digit keys; otherwise the typed text counts when it is a single digit
  // character.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    digit = key - Qt::Key_0;
  else if (text.size() == 1 && text[0].isDigit())
    digit = text[0].digitValue();
  if (spec_.MostLeast) {
    if (hint_ != nullptr) hint_->hide();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      // Left and Right choose the column the digits act on.
      column_ = key == Qt::Key_Left ? 1 : 2;
      const int chosen = holder_.GetAnswer(item_, column_);
      const auto& buttons = column_ == 1 ? most_ : least_;
      buttons[Index(chosen >= 1 && chosen <= spec_.Positions ? chosen : 1)]->setFocus();
      return true;
    }
    // A digit outside 1..Positions is swallowed (true) and does nothing; a key that is no digit is
    // left to default handling (false).
    if (digit < 1 || digit > spec_.Positions) return digit >= 0;
    // The MOST word typed again for LEAST moves it there (a word is never
    // both) and leaves MOST empty, and the digits keep going to LEAST: the
    // page says so and how to get back to MOST.
    const bool clearsMost = column_ == 2 && holder_.GetAnswer(item_, 1) == digit;
    Enter(column_, digit);
    // The hint appears only if the holder really left Most empty after the move.
    if (clearsMost && hint_ != nullptr && holder_.GetAnswer(item_, 1) == 0) {
      hint_->setText(FillNumbers(form_.Text("Wizard", kWizTextLeastClearsMost,
                                            "%d is now LEAST, so MOST is empty again. Press "
                                            "Left, then type the number for MOST."),
                                 {digit}));
      hint_->show();
    }
    return true;
  }
  // Up and Down wrap. With 4 positions, Up from 1 gives (1 + 4 - 2) % 4 + 1 = 4, and Down from 4
  // gives 1. A pending digit is entered first, without moving the focus on.
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    const int from = focused_;
    CommitPending(false);
    FocusPosition(key == Qt::Key_Up ? (from + spec_.Positions - 2) % spec_.Positions + 1
                                    : from % spec_.Positions + 1);
    return true;
  }
  // Backspace and Delete drop a pending digit and clear the focused rank.
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    pending_ = -1;
    Enter(focused_, 0);
    return true;
  }
  if (digit < 0) return false;
  // With one-digit ranks, 0 clears the rank and 1..Positions sets it; a larger digit is swallowed.
  if (Digits() == 1) {
    if (digit == 0) {
      Enter(focused_, 0);
    } else if (digit <= spec_.Positions) {
      Enter(focused_, digit);
    }
    return true;
  }
  // Two-digit ranks: a leading 0 or 1 waits for the second digit.
  if (pending_ >= 0) {
    // Example with 18 positions: 1 then 5 gives 15, while 1 then 9 gives 19, which is over 18, so
    // it is ignored and the 1 stays pending.
    const int rank = pending_ * 10 + digit;
    if (rank <= spec_.Positions) {
      pending_ = -1;
      Enter(focused_, rank);
    }
    return true;
  }
  // A first digit that could start a two-digit rank waits. With 18 positions, 0 and 1 wait (0 and
  // 10 are at most 18), while 2..9 are entered at once.
  if (digit * 10 <= spec_.Positions) {
    pending_ = digit;
    Redraw();
  } else if (digit <= spec_.Positions) {
    Enter(focused_, digit);
  }
  return true;
}

bool TFramesPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Control and Alt combinations pass on untouched, so they keep their usual meaning.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (HandleKey(key->key(), key->text())) return true;
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    // Focus reaching a radio button by Tab or mouse makes that button's column the active one.
    for (int k = 1; k <= static_cast<int>(most_.size()); ++k) {
      if (watched == most_[Index(k)]) column_ = 1;
      if (watched == least_[Index(k)]) column_ = 2;
    }
    for (int k = 1; k <= static_cast<int>(ranks_.size()); ++k) {
      if (watched == ranks_[Index(k)] && focused_ != k) {
        // The focus went elsewhere by mouse or Tab: it stays where it went.
        CommitPending(false);
        focused_ = k;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TDirectPage

TDirectPage::TDirectPage(TQuestionPagesForm& form, TScoreBase& holder, const TDirectSpec& spec)
    : QWidget(nullptr), form_(form), holder_(holder), spec_(spec) {
  auto* layout = new QVBoxLayout(this);
  title_ = WrappedLabel(spec_.Prefix + "ScoresTitleLbl", this);
  layout->addWidget(title_);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  layout->addStretch(1);
  // There is at least one column, so a spec without column captions still gets a caption cell.
  const int columns = std::max<int>(1, static_cast<int>(spec_.ColumnCaptions.size()));
  const int rows = static_cast<int>(spec_.RowCaptions.size());
  for (int c = 0; c < columns; ++c) {
    auto* caption =
        new QLabel(c < spec_.ColumnCaptions.size() ? spec_.ColumnCaptions[c] : "", this);
    caption->setObjectName(spec_.Prefix + QString("Column%1Lbl").arg(c + 1));
    grid->addWidget(caption, 0, c + 1, Qt::AlignHCenter);
  }
  for (int r = 0; r < rows; ++r) {
    auto* caption = new QLabel(spec_.RowCaptions[r], this);
    caption->setObjectName(spec_.Prefix + QString("Row%1Lbl").arg(r + 1));
    grid->addWidget(caption, r + 1, 0);
  }
  // The validator allows up to three digits as the user types, so a blank box is the only text
  // Value reads as 0.
  auto* validator =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int n = 1; n <= holder_.DirectCount(); ++n) {
    auto* box = new QLineEdit(this);
    box->setObjectName(spec_.Prefix + QString("Direct%1Edit").arg(n));
    box->setValidator(validator);
    box->setMaxLength(3);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // Boxes fill down each column. With 4 rows, box 6 lands in grid row 2 (5 % 4 + 1) and column 2
    // (5 / 4 + 1). With no row captions, all boxes share one row.
    const int r = rows > 0 ? (n - 1) % rows : 0;
    const int c = rows > 0 ? (n - 1) / rows : n - 1;
    grid->addWidget(box, r + 1, c + 1, Qt::AlignHCenter);
    box->installEventFilter(this);
    boxes_.push_back(box);
  }
  grid->setColumnStretch(columns + 1, 1);
}

QLineEdit* TDirectPage::Box(int n) const {
  // An out-of-range number gives null, so CopyAndCheck skips the focus step for a problem without
  // a valid box.
  return n >= 1 && n <= static_cast<int>(boxes_.size()) ? boxes_[Index(n)] : nullptr;
}

void TDirectPage::Load() {
  // The boxes show numbers when the holder is marked direct or any stored total is non-zero;
  // otherwise they stay blank, so a fresh page shows no row of zeros.
  bool any = holder_.IsDirect();
  for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) any = any || holder_.GetDirect(n) != 0;
  for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) {
    boxes_[Index(n)]->setText(any ? QString::number(holder_.GetDirect(n)) : QString());
  }
}

void TDirectPage::Keep() {
  // Back keeps what was typed, unchecked and capped at 255, and restores the direct flag as it
  // was, so only Next marks the holder direct.
  const bool direct = holder_.IsDirect();
  for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) {
    holder_.SetDirect(n, std::min(Value(n), 255));
  }
  holder_.SetDirectFlag(direct);
}

void TDirectPage::FocusFirst() {
  if (!boxes_.empty()) {
    boxes_[0]->setFocus();
    boxes_[0]->selectAll();
  }
}

int TDirectPage::Value(int n) const {
  bool ok = false;
  // Blank or non-numeric text counts 0.
  const int v = boxes_[Index(n)]->text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

bool TDirectPage::CheckLeaving(int n) {
  QLineEdit* box = boxes_[Index(n)];
  const QString text = box->text().trimmed();
  // A blank box is left without a check; Next counts it 0.
  if (text.isEmpty()) return true;
  const int v = Value(n);
  const int min = holder_.DirectMin(n);
  const int max = holder_.DirectMax(n);
  QString problem;
  // A value above the maximum is always refused; one below the minimum only when the spec asks for
  // it.
  if (v > max || (spec_.RefuseBelowMinimum && v < min)) {
    if (min > 0) {
      // Application text 39 speaks of 0 to the maximum.
      problem = FillNumbers(
          form_.Text("Wizard", kWizTextRange, "Please enter a number from %d to %d."), {min, max});
    } else {
      problem = FillNumbers(
          form_.Text("App", kTextDirectOutOfRange, "Please enter a number from 0 to %d."), {max});
    }
  }
  if (problem.isEmpty()) {
    // An accepted value is written back in plain number form, for example "007" becomes "7".
    box->setText(QString::number(v));
    return true;
  }
  form_.Warn(problem);
  box->setFocus();
  box->selectAll();
  // The message box may have moved the focus on its way out.
  QTimer::singleShot(0, box, [box] {
    box->setFocus();
    box->selectAll();
  });
  return false;
}

bool TDirectPage::CopyAndCheck() {
  for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) {
    // A value beyond a byte is kept out of range rather than refused by the
    // holder (which would silently keep the old value).
    holder_.SetDirect(n, std::min(Value(n), 255));
  }
  // Next marks the holder as holding direct totals before the holder checks them.
  holder_.SetDirectFlag(true);
  const std::optional<TDirectProblem> problem = holder_.CheckDirect();
  if (!problem) return true;
  QString text;
  const int value = holder_.GetDirect(problem->Box);
  // TextNo 0 and the out-of-range text count as box problems. The two-ended range text is used
  // only when the box's minimum is above 0 and its value lies outside min..max.
  const bool boxProblem = problem->TextNo == kTextDirectOutOfRange || problem->TextNo == 0;
  if (boxProblem && problem->Min > 0 && (value < problem->Min || value > problem->Max)) {
    // Application text 39 speaks of 0 to the maximum: a box with a higher
    // lowest value names both ends.
    text = FillNumbers(form_.Text("Wizard", kWizTextRange, "Please enter a number from %d to %d."),
                       {problem->Min, problem->Max});
  } else if (problem->TextNo > 0) {
    // Other numbered texts get the maximum for their %d, with the holder's Detail as the fallback
    // text.
    text = FillNumbers(form_.Text("App", problem->TextNo, problem->Detail.c_str()), {problem->Max});
  } else if (problem->RequiredSum > 0) {
    // For a totals problem, the actual sum and the required sum fill the two %d.
    text = FillNumbers(form_.Text("Wizard", kWizTextTotals,
                                  "The totals add up to %d, but they must add up to %d."),
                       {problem->Sum, problem->RequiredSum});
  } else {
    text = QString::fromStdString(problem->Detail);
  }
  // checking_ keeps the focus-out filter from checking a box again while the warning takes the
  // focus away.
  checking_ = true;
  form_.Warn(text);
  checking_ = false;
  if (QLineEdit* box = Box(problem->Box)) {
    box->setFocus();
    box->selectAll();
  }
  return false;
}

bool TDirectPage::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a box checks it at once, unless a check is already running.
  if (event->type() == QEvent::FocusOut && !checking_) {
    for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) {
      if (watched != boxes_[Index(n)]) continue;
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A notice of our own or another window taking the focus is no leaving.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      checking_ = true;
      CheckLeaving(n);
      checking_ = false;
      break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TQuestionPagesForm

TQuestionPagesForm::TQuestionPagesForm(const TPagesContext& context, const char* section,
                                       QWidget* parent)
    : TWizPagesForm(parent), context_(context), section_(section) {
  setObjectName(section);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  stack_->setObjectName("Pages");
  layout->addWidget(stack_);
}

void TQuestionPagesForm::Finish() {
  // Finish runs after all pages exist, so localizing on creation reaches every control the
  // builders named.
  if (context_.Languages != nullptr && configui::LocalizeOnCreate(*context_.Languages)) {
    configui::LocalizeComponent(this, *context_.Languages, section_);
  }
}

void TQuestionPagesForm::AddPage(int page, QWidget* widget) {
  stack_->addWidget(widget);
  pages_[page] = widget;
  // The first page added is current until ShowPage picks another.
  if (current_ == 0) current_ = page;
}

QWidget* TQuestionPagesForm::AddTextPage(int page, const char* name, const QString& title,
                                         const QStringList& paragraphs) {
  auto* widget = new QWidget;
  widget->setObjectName(QString(name) + "Page");
  auto* layout = new QVBoxLayout(widget);
  QLabel* heading = WrappedLabel(QString(name) + "TitleLbl", widget);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);
  heading->setText(title);
  layout->addWidget(heading);
  for (int i = 0; i < paragraphs.size(); ++i) {
    QLabel* label = WrappedLabel(QString("%1Text%2Lbl").arg(name).arg(i + 1), widget);
    label->setText(paragraphs[i]);
    layout->addWidget(label);
  }
  layout->addStretch(1);
  AddPage(page, widget);
  return widget;
}

TFramesPage* TQuestionPagesForm::AddFramesPage(int page, TScoreBase& holder, TInstrument& items,
                                               const TFramesSpec& spec) {
  auto* widget = new TFramesPage(*this, holder, items, spec);
  widget->setObjectName(spec.Prefix + "FramesPage");
  // Each item file is recorded once, so SetMale switches it once even when two frames pages share
  // it, as the present and ideal pages do.
  AddInstrument(items);
  AddPage(page, widget);
  return widget;
}

TDirectPage* TQuestionPagesForm::AddDirectPage(int page, TScoreBase& holder,
                                               const TDirectSpec& spec, const char* titleName,
                                               const QString& title) {
  auto* widget = new TDirectPage(*this, holder, spec);
  widget->setObjectName(spec.Prefix + "EnterScoresPage");
  // The caller's name replaces the default title name, so the language section finds the title
  // under that name.
  widget->Title()->setObjectName(titleName);
  widget->Title()->setText(title);
  AddPage(page, widget);
  return widget;
}

void TQuestionPagesForm::AddInstrument(TInstrument& items) {
  for (TInstrument* known : instruments_) {
    if (known == &items) return;
  }
  instruments_.push_back(&items);
}

bool TQuestionPagesForm::OwnsPage(int page) const {
  return pages_.count(page) != 0;
}

QWidget* TQuestionPagesForm::PageWidget(int page) const {
  const auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second;
}

TFramesPage* TQuestionPagesForm::Frames(int page) const {
  return qobject_cast<TFramesPage*>(PageWidget(page));
}

TDirectPage* TQuestionPagesForm::Direct(int page) const {
  return qobject_cast<TDirectPage*>(PageWidget(page));
}

void TQuestionPagesForm::ShowPage(int page, bool fromBack) {
  QWidget* widget = PageWidget(page);
  // An unknown page is ignored, and the current page stays.
  if (widget == nullptr) return;
  // The page being left gets any pending digit entered first.
  if (TFramesPage* old = Frames(current_)) old->CommitPending();
  current_ = page;
  stack_->setCurrentWidget(widget);
  if (TFramesPage* frames = Frames(page)) {
    // A frames page entered by Back opens on its last item, otherwise on item 1. Next stops being
    // the default ('d') because the page handles Enter itself, and Done is then switched on or off
    // by completeness.
    frames->ShowItem(fromBack ? frames->ItemCount() : 1);
    Send('d');
    frames->SendCompleteState();
  } else {
    if (TDirectPage* direct = Direct(page)) direct->Load();
    // Other pages make Next the default button, show a direct page's stored totals and call the
    // ShownOther hook.
    Send('D');
    ShownOther(page);
  }
}

void TQuestionPagesForm::ShownOther(int) {}

TWizPagesForm::TStep TQuestionPagesForm::NextOnOther(int) {
  return TStep::Leave;
}

TWizPagesForm::TStep TQuestionPagesForm::Next() {
  if (TFramesPage* frames = Frames(current_)) {
    frames->CommitPending();
    // A questionnaire without items (a sales key without frames) has nothing to ask.
    if (frames->ItemCount() == 0) return TStep::Leave;
    // Example with 24 items: Next on an incomplete item warns and stays, on complete item 5 shows
    // item 6, and on complete item 24 leaves.
    if (!frames->Holder().ItemComplete(frames->Item())) {
      Warn(Text("Wizard", kWizTextIncompleteItem,
                "Please answer this item completely before you go on."));
      frames->FocusFirst();
      return TStep::Stay;
    }
    if (frames->Item() < frames->ItemCount()) {
      frames->ShowItem(frames->Item() + 1);
      return TStep::Stay;
    }
    return TStep::Leave;
  }
  if (TDirectPage* direct = Direct(current_)) {
    return direct->CopyAndCheck() ? TStep::Leave : TStep::Stay;
  }
  return NextOnOther(current_);
}

TWizPagesForm::TStep TQuestionPagesForm::Back() {
  // A direct page keeps its values unchecked, so they show again when the page is revisited.
  if (TDirectPage* direct = Direct(current_)) direct->Keep();
  if (TFramesPage* frames = Frames(current_)) {
    frames->CommitPending();
    if (frames->Item() > 1) {
      frames->ShowItem(frames->Item() - 1);
      return TStep::Stay;
    }
  }
  return TStep::Leave;
}

TWizPagesForm::TStep TQuestionPagesForm::JumpToEndAndNext() {
  if (TFramesPage* frames = Frames(current_)) {
    // Jumping to the last item means Next checks the completeness of that item only before the
    // page is left.
    if (frames->Item() != frames->ItemCount()) frames->ShowItem(frames->ItemCount());
  }
  return Next();
}

int TQuestionPagesForm::CurrentItem() const {
  const TFramesPage* frames = Frames(current_);
  return frames != nullptr ? frames->Item() : 0;
}

void TQuestionPagesForm::SetMale(bool male) {
  // Every recorded item file switches its texts, and then every frames page redraws.
  for (TInstrument* items : instruments_) items->SetMale(male);
  ReloadTexts();
}

void TQuestionPagesForm::ReloadTexts() {
  for (const auto& [page, widget] : pages_) {
    if (auto* frames = qobject_cast<TFramesPage*>(widget)) frames->Redraw();
  }
}

void TQuestionPagesForm::Localize() {
  if (context_.Languages != nullptr) {
    configui::LocalizeComponent(this, *context_.Languages, section_);
  }
  ReloadTexts();
  // Frames pages redraw; a current page of another kind gets ShownOther again, so texts it fills
  // in are rebuilt after localizing.
  if (!pages_.empty() && Frames(current_) == nullptr) ShownOther(current_);
}

void TQuestionPagesForm::FocusFirst() {
  if (TFramesPage* frames = Frames(current_)) {
    frames->FocusFirst();
  } else if (TDirectPage* direct = Direct(current_)) {
    direct->FocusFirst();
  } else if (QWidget* widget = PageWidget(current_)) {
    // The page's first control that takes the focus; a page of text only
    // hands the focus to the wizard's Next button.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
      if (child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
        child->setFocus();
        return;
      }
    }
    Send('n');
  }
}

void TQuestionPagesForm::keyPressEvent(QKeyEvent* event) {
  if (TFramesPage* frames = Frames(current_)) {
    // Keys that reach the form itself still go to the current frames page, with the same
    // Control/Alt exclusion as the page's filter.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        frames->HandleKey(event->key(), event->text())) {
      event->accept();
      return;
    }
  }
  TWizPagesForm::keyPressEvent(event);
}

QString TQuestionPagesForm::Text(const char* section, int index, const char* fallback) const {
  return configui::LocText(context_.Loc, section, index, fallback);
}

void TQuestionPagesForm::Warn(const QString& text) {
  configui::ShowBox(this, configui::TBoxKind::Warning, text);
}

}  // namespace wizui
