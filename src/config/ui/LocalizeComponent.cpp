/*
 * Parses a window's form section into entries, resolves each entry's component to the window or a
 * descendant by objectName, and converts the entry's bytes from the given code page into a Qt
 * property or item list. Single values go through SetProperty, which dispatches on the upper-cased
 * property name; list blocks go through SetList, which dispatches on the target's class.
 * TLanguageRelay turns a TLanguages subscription into a Qt signal and unsubscribes with its token
 * when destroyed.
 */
#include "config/ui/LocalizeComponent.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>
#include <QWizardPage>
#include <filesystem>
#include <stdexcept>

#include "config/LangTable.h"
#include "platform/ErrorSink.h"

namespace configui {

namespace {

QString ToQt(const std::string& bytes, const platform::TCodePage& cp) {
  return QString::fromStdU16String(cp.ToUtf16(bytes));
}

bool SameName(const QString& a, const std::string& b) {
  return a.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// findChild searches all descendants, so a nested control is found by name. Only when there is no
// exact match does the case-insensitive scan run, returning the first match in findChildren order.
// A nullptr makes the caller skip the entry.
QObject* Target(QObject* window, const std::string& component) {
  if (component.empty() || SameName(window->objectName(), component)) return window;
  const QString name = QString::fromStdString(component);
  if (QObject* exact = window->findChild<QObject*>(name)) return exact;
  for (QObject* child : window->findChildren<QObject*>()) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

bool IsTopLevel(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget && widget->isWindow();
}

// Sets a QString property when the object has one of that name.
bool SetStringProperty(QObject* object, const char* name, const QString& value) {
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) return false;
  const QMetaProperty property = meta->property(index);
  // Refuses non-QString and read-only properties, so a name shared with a property of another type
  // changes nothing.
  if (property.metaType().id() != QMetaType::QString || !property.isWritable()) return false;
  return property.write(object, value);
}

void SetCaption(QObject* target, const QString& value) {
  // A menu is a window of its own (a popup), so the kinds come before the
  // top-level test.
  if (auto* group = qobject_cast<QGroupBox*>(target)) {
    group->setTitle(value);
  } else if (auto* menu = qobject_cast<QMenu*>(target)) {
    menu->setTitle(value);
  } else if (auto* page = qobject_cast<QWizardPage*>(target)) {
    page->setTitle(value);
  } else if (IsTopLevel(target) || qobject_cast<QDockWidget*>(target)) {
    static_cast<QWidget*>(target)->setWindowTitle(value);
  } else if (!SetStringProperty(target, "text", value)) {
    if (auto* widget = qobject_cast<QWidget*>(target)) widget->setWindowTitle(value);
  }
}

void SetProperty(QObject* target, const std::string& property, const QString& value) {
  // Property names match without regard to case: "caption" and "Caption" both reach SetCaption.
  const std::string key = platform::TCodePage::Ansi().Upper(property);
  if (key == "CAPTION") {
    SetCaption(target, value);
  } else if (key == "HINT") {
    if (auto* action = qobject_cast<QAction*>(target)) {
      action->setToolTip(value);
      action->setStatusTip(value);
    } else {
      SetStringProperty(target, "toolTip", value);
    }
  } else if (key == "TEXT") {
    if (!SetStringProperty(target, "text", value)) SetStringProperty(target, "plainText", value);
  } else if (key == "TITLE") {
    if (!SetStringProperty(target, "title", value) && IsTopLevel(target))
      static_cast<QWidget*>(target)->setWindowTitle(value);
  } else if (!property.empty()) {
    std::string name = property;
    // A name with no matching writable QString property writes nothing, because SetStringProperty
    // fails.
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    SetStringProperty(target, name.c_str(), value);
  }
}

// Items 0..N-1 from the block, the rest empty.
QStringList Fill(int length, const QStringList& items) {
  // The result has max(length, items.size()) entries. With length 4 and two items, entries 2 and 3
  // are empty; with length 3 and five items, all five remain.
  QStringList out = items;
  while (out.size() < length) out.append(QString());
  return out;
}

void SetList(QObject* target, const QStringList& items) {
  if (auto* combo = qobject_cast<QComboBox*>(target)) {
    const QStringList texts = Fill(combo->count(), items);
    for (int i = 0; i < texts.size(); ++i) {
      // Existing items are renamed in place, so their item data stays; only the surplus of a
      // longer block is appended.
      if (i < combo->count()) {
        combo->setItemText(i, texts[i]);
      } else {
        combo->addItem(texts[i]);
      }
    }
  } else if (auto* list = qobject_cast<QListWidget*>(target)) {
    const QStringList texts = Fill(list->count(), items);
    for (int i = 0; i < texts.size(); ++i) {
      if (i < list->count()) {
        list->item(i)->setText(texts[i]);
      } else {
        list->addItem(texts[i]);
      }
    }
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) {
    // An empty editor counts as zero lines, since its document still reports one block.
    const int lines = edit->toPlainText().isEmpty() ? 0 : edit->document()->blockCount();
    edit->setPlainText(Fill(lines, items).join(QLatin1Char('\n')));
  } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
    // A radio group: its buttons in their order.
    QList<QAbstractButton*> buttons;
    // Only radio buttons and check boxes count, so other buttons in the group neither take a line
    // nor shift the numbering.
    for (QAbstractButton* button : group->findChildren<QAbstractButton*>()) {
      if (qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button))
        buttons.append(button);
    }
    const QStringList texts = Fill(static_cast<int>(buttons.size()), items);
    // Loops over the buttons, not the texts, so block lines beyond the button count are dropped.
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setText(texts[i]);
  }
}

}  // namespace

void ApplyFormSection(QObject* window, const std::vector<std::string>& lines,
                      const platform::TCodePage& codePage, std::string_view fileName,
                      std::string_view section) {
  std::vector<std::string> problems;
  const std::vector<TFormEntry> entries = ParseFormSection(lines, fileName, section, problems);
  // Problems are reported first, then every parsed entry is applied regardless.
  for (const std::string& problem : problems) platform::ReportBackgroundError(problem);
  for (const TFormEntry& entry : entries) {
    QObject* target = Target(window, entry.Component);
    if (!target) continue;
    if (entry.IsList) {
      QStringList items;
      for (const std::string& item : entry.Items) items.append(ToQt(item, codePage));
      SetList(target, items);
    } else {
      SetProperty(target, entry.Property, ToQt(entry.Value, codePage));
    }
  }
}

void LocalizeComponent(QWidget* window, const TLanguages& languages, std::string_view section) {
  const Cfg2::TSectionedConfigFile* file = languages.FormFile();
  const std::vector<std::string>* lines = languages.FormSection(section);
  if (!file || !lines) return;
  const platform::TCodePage& cp = LanguageCodePageObject(
      InternalLanguageIndex(platform::TCodePage::Ansi().Upper(languages.ScreenCode())));
  ApplyFormSection(window, *lines, cp, std::filesystem::path(file->FileName()).filename().string(),
                   section);
}

bool LocalizeOnCreate(const TLanguages& languages) {
  return !platform::TCodePage::Ansi().SameText(languages.ScreenCode(), "US");
}

TLanguageRelay::TLanguageRelay(TLanguages& languages, QObject* parent)
    : QObject(parent),
      languages_(languages),
      token_(languages.Subscribe([this] { emit languageChanged(); })) {}

TLanguageRelay::~TLanguageRelay() {
  languages_.Unsubscribe(token_);
}

}  // namespace configui
