#pragma once
// The wheel position selector: the 60 positions of the behavioural wheel as
// check boxes, a column per style name, picked one by one, a style at a time
// (click its name) or by typing a style name, a position number or one of
// the two input commands (tick all, clear all) and Enter.

#include <QFrame>
#include <QString>
#include <QStringList>
#include <array>
#include <set>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace renderui {

class TWheelBase : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kStyles = 8;
  static constexpr int kBoxesPerStyle = 8;
  static constexpr int kMaxTitle = 63;

  explicit TWheelBase(QWidget* parent = nullptr);

  // Position numbers of the ticked boxes.
  std::set<int> Positions() const;
  // Ticks exactly the boxes whose number is in the set (others are ignored)
  // and clears IsChanged.
  void SetPositions(const std::set<int>& positions);
  void CheckAll();
  void UncheckAll();
  // The selection changed since it was last set.
  bool IsChanged() const { return changed_; }

  QString Title() const { return title_; }
  void SetTitle(const QString& title);
  QStringList PieNames() const { return pieNames_; }
  void SetPieNames(const QStringList& names);
  QStringList InputText() const { return inputText_; }
  void SetInputText(const QStringList& commands);
  bool UseColor() const { return useColor_; }
  void SetUseColor(bool useColor);

  // The position number of box j (0..7) of style k (0..7); 0: no box.
  static int PositionOf(int style, int box);

  QSize sizeHint() const override { return {460, 440}; }
  // Below it the style names would run into the boxes above them.
  QSize minimumSizeHint() const override;

 signals:
  // The selection changed by the user (or CheckAll / UncheckAll).
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TBoxArea;
  friend class TBoxArea;

  void LayoutBoxes();
  void ApplyColors();
  void FlipStyle(int style);
  void Evaluate(const QString& text);
  void StartTyping(const QString& text);
  void HideInput();
  // Runs a change of the ticks; sets IsChanged and signals once when the
  // selection differs afterwards.
  template <typename F>
  void Change(F&& apply);
  void SyncStyleStates();

  QLabel* titlePanel_ = nullptr;
  QLineEdit* input_ = nullptr;
  QWidget* typingFrom_ = nullptr;  // the box that had focus when typing began
  TBoxArea* area_ = nullptr;
  std::array<QCheckBox*, kStyles * kBoxesPerStyle> boxes_{};
  std::array<QLabel*, kStyles> labels_{};
  std::array<bool, kStyles> styleState_{};
  QString title_;
  QStringList pieNames_, inputText_;
  bool useColor_ = true;
  bool changed_ = false;
  bool quiet_ = false;
};

class TWheelBox : public TWheelBase {
  Q_OBJECT
 public:
  explicit TWheelBox(QWidget* parent = nullptr) : TWheelBase(parent) {}
};

}  // namespace renderui
