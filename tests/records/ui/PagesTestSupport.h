#pragma once
// What the pages forms' tests share: a copy of the demo installation with its
// settings in a chosen screen language, the demo item files, the message
// boxes and command characters a form produces, and keyboard typing.

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigU.h"
#include "config/Startup.h"
#include "records/Instrmnt.h"
#include "records/ui/WizPages.h"
#include "support/TempDir.h"

class QWidget;

namespace pagestest {

struct TPagesFixture {
  // `language`: "US" or "GR" (screen, wizard and instrument language).
  explicit TPagesFixture(const char* language = "US");
  ~TPagesFixture();

  // The demo item file of a questionnaire in the fixture's language.
  std::unique_ptr<TInstrument> Items(const char* questionnaire) const;
  wizui::TPagesContext Context();
  // Records boxes and command characters of `form`; 'N' and 'B' press Next
  // and Back on it (as the wizard does), recording the step.
  void Watch(wizui::TWizPagesForm& form);
  // Shows the form in a window of its own and makes that window active.
  void Show(QWidget& form);
  // Types `keys` (characters; '\n' is Enter) into the focused control.
  void Type(const QString& keys);
  void Key(int key);
  // The command characters since the last call, as a string.
  QString TakeCommands();
  void Shot(QWidget& widget, const char* name);
  // Every label, button and group title of `widget` by objectName.
  static QStringList Texts(QWidget& widget);
  // The controls of `widget` without an objectName (none should have to go
  // without: the form sections address controls by name).
  static int Unnamed(QWidget& widget);

  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::vector<QString> Boxes;
  QString Commands;
  std::vector<wizui::TWizPagesForm::TStep> Steps;  // of 'N'/'B' pressed by keyboard
  wizui::TWizPagesForm* Form = nullptr;
};

}  // namespace pagestest
