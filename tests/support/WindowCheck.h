#pragma once
// What the window tests check of every window they show: each caption has the
// room its text needs, inside the window.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// The visible labels, buttons and group boxes of `window` whose text is cut
// off or that lie outside the window, one line each.
inline QStringList ClippedTexts(QWidget& window) {
  QStringList faults;
  for (QWidget* child : window.findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(child)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(child)) text = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(child)) text = g->title();
    if (text.isEmpty()) continue;
    if (child->width() < child->sizeHint().width() || child->height() < child->sizeHint().height())
      faults << child->objectName() + " \"" + text + "\" is cut off";
    if (!window.rect().contains(QRect(child->mapTo(&window, QPoint(0, 0)), child->size())))
      faults << child->objectName() + " \"" + text + "\" lies outside the window";
  }
  return faults;
}

}  // namespace testsupport
