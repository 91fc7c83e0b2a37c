/*
 * Builds a private copy of the demo installation for each fixture and drives the pages forms
 * through it from a test. The constructor copies the demo tree into the temporary directory,
 * builds settings from that copy in one language and sends every message box into Boxes. The
 * destructor removes that hook, so the capture lasts exactly as long as the fixture. Watch
 * remembers the form that Key and Type fall back to when no widget has focus, and it turns the 'N'
 * and 'B' commands into Next and Back calls whose results go into Steps.
 */
#include "PagesTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "config/ui/UiText.h"

namespace pagestest {

TPagesFixture::TPagesFixture(const char* language) {
  // The demo tree is copied recursively into the fixture's own directory. Without
  // overwrite_existing, copying onto a file that is already there would report an error instead of
  // replacing it.
  std::filesystem::copy(
      VTA_DEMO_HOME, Dir.Path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  TConfigSource source;
  // Both paths point into the copy, so settings are built from the copied files.
  source.ExePath = Dir.Path() + "/vantora";
  source.VantoraHome = Dir.Path();
  Settings = std::make_unique<TSettings>(source);
  const std::string code = language;
  // The one code is repeated for all three slots, e.g. "GR;GR;GR". This sets the screen, wizard
  // and instrument language alike.
  Settings->Languages().ImportLanguages(code + ";" + code + ";" + code, false);
  Settings->LoadMessages(code);
  // The hook stores each box text and returns 0 at once, so no dialog waits for input. Tests
  // compare Boxes and clear it between checks.
  configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind, const QString& text) {
    Boxes.push_back(text);
    return 0;
  });
}

TPagesFixture::~TPagesFixture() {
  // Handing over an empty function stops later boxes from reaching a lambda whose captured this no
  // longer exists.
  configui::SetMessageBoxForTesting({});
}

std::unique_ptr<TInstrument> TPagesFixture::Items(const char* questionnaire) const {
  // Each call builds a new instrument from the copied files in the instrument language the
  // constructor set. The caller owns the result.
  TInstrumentFactory factory(Dir.Path() + "/", Settings->Languages().InstrumentCode());
  return factory.Make(questionnaire);
}

wizui::TPagesContext TPagesFixture::Context() {
  return wizui::TPagesContext{&Settings->Languages(), Settings->Loc()};
}

void TPagesFixture::Watch(wizui::TWizPagesForm& form) {
  Form = &form;
  // The form is the context object, so the connection ends when the form is destroyed. Every
  // character goes into Commands first; 'N' and 'B' then also step the form, as the wizard does.
  QObject::connect(&form, &wizui::TWizPagesForm::command, &form, [this](QChar c) {
    Commands += c;
    if (c == 'N') Steps.push_back(Form->Next());
    if (c == 'B') Steps.push_back(Form->Back());
  });
}

void TPagesFixture::Show(QWidget& form) {
  form.resize(560, 420);
  form.show();
  QApplication::setActiveWindow(&form);
  form.activateWindow();
  // If this QVERIFY fails, it returns only from this helper, not from the test that called it.
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

void TPagesFixture::Key(int key) {
  // The focus is looked up for each key, so the key follows any focus move the form made after the
  // last one.
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = Form;
  QTest::keyClick(target, static_cast<Qt::Key>(key));
}

void TPagesFixture::Type(const QString& keys) {
  for (QChar c : keys) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = Form;
    if (c == '\n') {
      QTest::keyClick(target, Qt::Key_Return);
    } else {
      // Characters other than the newline are sent as their Latin-1 byte, so only Latin-1 text can
      // be typed.
      QTest::keyClick(target, c.toLatin1());
    }
  }
}

QString TPagesFixture::TakeCommands() {
  QString taken = Commands;
  Commands.clear();
  return taken;
}

void TPagesFixture::Shot(QWidget& widget, const char* name) {
  // Word-wrapped labels settle their height in a layout request of their own.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // Three rounds of events run before the grab; the comment above gives the reason.
  QVERIFY(widget.grab().save(QString(VTA_SHOT_DIR) + "/" + name + ".png"));
}

int TPagesFixture::Unnamed(QWidget& widget) {
  int unnamed = 0;
  // findChildren searches recursively, so controls nested in group boxes count too.
  for (QWidget* child : widget.findChildren<QWidget*>()) {
    // Only these five kinds of widget are counted; a container or other widget may stay unnamed.
    const bool control = qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
                         qobject_cast<QLineEdit*>(child) || qobject_cast<QGroupBox*>(child) ||
                         qobject_cast<QComboBox*>(child);
    if (control && child->objectName().isEmpty()) ++unnamed;
  }
  return unnamed;
}

QStringList TPagesFixture::Texts(QWidget& widget) {
  QStringList texts;
  for (QObject* child : widget.findChildren<QObject*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(child))
      text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(child))
      text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(child))
      text = group->title();
    else
      continue;
    // Each entry has the form "objectName=text". Two lists are equal only if the same children, in
    // the same order, show the same texts.
    texts << child->objectName() + "=" + text;
  }
  return texts;
}

}  // namespace pagestest
