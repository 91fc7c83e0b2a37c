#pragma once
// Checks the keyboard accelerators ("&x" in a caption) of menus and dialogs:
// every command and control can be reached with Alt and a letter, and no
// letter is used twice where it would be ambiguous. Header-only, for the Qt
// tests of every window; each function returns the faults found, one line
// each, so a test can show them all at once.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace testsupport {

// The accelerator of `text` in lower case ("&&" is a plain ampersand), or a
// null QChar when it has none.
inline QChar Accelerator(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

namespace detail {

inline QString Name(const QObject* o, const QString& text) {
  return (o->objectName().isEmpty() ? QString(o->metaObject()->className()) : o->objectName()) +
         " \"" + text + "\"";
}

inline void AddDuplicates(const QString& where, const QMap<QChar, QStringList>& used,
                          QStringList& faults) {
  for (auto it = used.begin(); it != used.end(); ++it)
    if (it.value().size() > 1)
      faults << where + ": Alt+" + it.key() + " is used by " + it.value().join(" and ");
}

}  // namespace detail

// Every action of `menu` (visible or not: the level decides which show) has
// an accelerator, and no two share one. Separators are skipped.
inline QStringList MenuAcceleratorFaults(const QMenu* menu, const QString& where) {
  QStringList faults;
  QMap<QChar, QStringList> used;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QChar key = Accelerator(action->text());
    if (key.isNull())
      faults << where + ": " + detail::Name(action, action->text()) + " has no accelerator";
    else
      used[key] << detail::Name(action, action->text());
  }
  detail::AddDuplicates(where, used, faults);
  return faults;
}

// The titles of the menu bar's visible menus, and each of their menus.
inline QStringList MenuBarAcceleratorFaults(const QMenuBar* bar, const QString& where) {
  QStringList faults;
  QMap<QChar, QStringList> used;
  for (const QAction* title : bar->actions()) {
    if (!title->isVisible()) continue;
    const QChar key = Accelerator(title->text());
    if (key.isNull())
      faults << where + ": menu " + title->text() + " has no accelerator";
    else
      used[key] << "menu " + title->text();
    if (const QMenu* menu = title->menu())
      faults << MenuAcceleratorFaults(menu, where + " > " + title->text());
  }
  detail::AddDuplicates(where, used, faults);
  return faults;
}

// The controls of `dialog` that would show with it (the current page of a
// stacked widget only):
// - every button and check box has an accelerator, except OK and Cancel in a
//   button box and the default button (Enter and Esc answer them); a check
//   box or radio button in a group box whose title has one is reached through
//   the group;
// - every text box and drop-down list has a label (its buddy) with an
//   accelerator, unless it is the dialog's only one (it has the focus);
// - every tab has an accelerator;
// - no two of them share one.
inline QStringList DialogAcceleratorFaults(const QWidget* dialog, const QString& where) {
  QStringList faults;
  QMap<QChar, QStringList> used;
  auto shown = [dialog](const QWidget* w) { return w->isVisibleTo(dialog) && w->isEnabled(); };
  QList<const QWidget*> inputs;
  for (const QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!shown(w)) continue;
    if (qobject_cast<const QLineEdit*>(w) && qobject_cast<const QComboBox*>(w->parentWidget()))
      continue;  // the edit part of an editable drop-down list
    if (qobject_cast<const QLineEdit*>(w) &&
        qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
      continue;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
      inputs << w;
  }
  for (const QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!shown(w)) continue;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      // Parts of other controls (a tab bar's arrows, a table's corner) take no focus.
      if (button->focusPolicy() == Qt::NoFocus || qobject_cast<const QTabBar*>(w->parentWidget()))
        continue;
      const QChar key = Accelerator(button->text());
      if (!key.isNull()) {
        used[key] << detail::Name(w, button->text());
        continue;
      }
      const auto* push = qobject_cast<const QPushButton*>(w);
      if (push && (push->isDefault() || qobject_cast<const QDialogButtonBox*>(w->parentWidget())))
        continue;
      const auto* group = qobject_cast<const QGroupBox*>(w->parentWidget());
      if (!push && group && !Accelerator(group->title()).isNull()) continue;
      faults << where + ": " + detail::Name(w, button->text()) + " has no accelerator";
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->buddy() == nullptr) continue;
      const QChar key = Accelerator(label->text());
      if (!key.isNull()) used[key] << detail::Name(w, label->text());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
      const QChar key = Accelerator(group->title());
      if (!key.isNull()) used[key] << detail::Name(w, group->title());
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) {
        const QChar key = Accelerator(tabs->tabText(i));
        if (key.isNull())
          faults << where + ": tab \"" + tabs->tabText(i) + "\" has no accelerator";
        else
          used[key] << "tab \"" + tabs->tabText(i) + "\"";
      }
    }
  }
  if (inputs.size() > 1) {
    for (const QWidget* input : inputs) {
      bool labelled = false;
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == input && shown(label) && !Accelerator(label->text()).isNull())
          labelled = true;
      if (!labelled)
        faults << where + ": " + detail::Name(input, "") + " has no label with an accelerator";
    }
  }
  detail::AddDuplicates(where, used, faults);
  return faults;
}

}  // namespace testsupport
