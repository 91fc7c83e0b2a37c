#include "render/ui/Wheel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace renderui {

class TWheelBase::TBoxArea : public QFrame {
 public:
  using QFrame::QFrame;
};

TWheelBase::TWheelBase(QWidget* parent) : QFrame(parent) {}

std::set<int> TWheelBase::Positions() const {
  return {};
}
void TWheelBase::SetPositions(const std::set<int>&) {
  changed_ = false;
}
void TWheelBase::CheckAll() {}
void TWheelBase::UncheckAll() {}
void TWheelBase::SetTitle(const QString& title) {
  title_ = title.left(kMaxTitle);
}
void TWheelBase::SetPieNames(const QStringList& names) {
  pieNames_ = names;
}
void TWheelBase::SetInputText(const QStringList& commands) {
  inputText_ = commands;
}
void TWheelBase::SetUseColor(bool useColor) {
  useColor_ = useColor;
}
int TWheelBase::PositionOf(int, int) {
  return 0;
}
bool TWheelBase::eventFilter(QObject* watched, QEvent* event) {
  return QFrame::eventFilter(watched, event);
}

}  // namespace renderui
