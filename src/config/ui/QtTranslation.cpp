/*
 * Keeps two translators installed in the Qt application. One is Qt's bundled qtbase catalogue for
 * the screen language; the other answers Qt's standard-button texts from the "Common" section of
 * our texts. Both live in one static holder, so InstallQtTranslation can remove the previous pair
 * first and RemoveQtTranslation can detach them before they are freed.
 */
#include "config/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <map>
#include <memory>

#include "config/LocU.h"
#include "config/ui/UiText.h"

namespace configui {

namespace {

// Qt's standard-button texts (context "QPlatformTheme") from "Common".
class TButtonTranslator : public QTranslator {
 public:
  explicit TButtonTranslator(const TLoc* loc) {
    const std::pair<const char*, int> buttons[] = {{"OK", 0},     {"Cancel", 1}, {"&Yes", 2},
                                                   {"&No", 3},    {"Close", 4},  {"Help", 5},
                                                   {"Apply", 13}, {"Save", 18},  {"Open", 19}};
    for (const auto& [source, n] : buttons) {
      QString text = LocText(loc, "Common", n, "");
      if (text.isEmpty()) continue;
      // Yes and No answer by their first letter, as Qt's own do.
      if (QString(source).startsWith('&') && !text.contains('&')) text.prepend('&');
      texts_[source] = text;
    }
  }
  bool isEmpty() const override { return texts_.empty(); }
  // An empty result for any other context or source lets Qt ask the next installed translator.
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    (void)disambiguation;
    (void)n;
    if (context == nullptr || source == nullptr || qstrcmp(context, "QPlatformTheme") != 0)
      return QString();
    const auto it = texts_.find(source);
    return it == texts_.end() ? QString() : it->second;
  }

 private:
  std::map<std::string, QString> texts_;
};

struct TInstalled {
  std::unique_ptr<QTranslator> Qt;
  std::unique_ptr<TButtonTranslator> Buttons;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

}  // namespace

std::string QtLocaleName(const std::string& languageCode) {
  // Our internal language codes (the language files' extensions, see
  // LangTable) to Qt's translation names.
  static const std::map<std::string, std::string> kNames = {
      {"NL", "nl"}, {"SV", "sv"}, {"SU", "fi"},    {"GR", "de"}, {"FR", "fr"},
      {"FC", "fr"}, {"IT", "it"}, {"SP", "es"},    {"ES", "es"}, {"PL", "pl"},
      {"YU", "sl"}, {"PO", "pt"}, {"BR", "pt_BR"}, {"NO", "nb"}, {"DK", "da"},
      {"AR", "ar"}, {"NP", "ja"}, {"CH", "zh_CN"}, {"HU", "hu"}, {"HR", "hr"}};
  const auto it = kNames.find(languageCode);
  return it == kNames.end() ? std::string() : it->second;
}

void RemoveQtTranslation() {
  TInstalled& installed = Installed();
  // Each translator is removed from the application before its unique_ptr frees it, so Qt never
  // keeps a pointer to a freed translator.
  if (installed.Buttons) QCoreApplication::removeTranslator(installed.Buttons.get());
  if (installed.Qt) QCoreApplication::removeTranslator(installed.Qt.get());
  installed.Buttons.reset();
  installed.Qt.reset();
}

void InstallQtTranslation(const TLoc* loc) {
  // Removal comes first, so repeated calls replace the translators instead of stacking them; it
  // also runs when there is no application instance.
  RemoveQtTranslation();
  if (QCoreApplication::instance() == nullptr) return;
  TInstalled& installed = Installed();
  const std::string locale = loc ? QtLocaleName(loc->Code()) : std::string();
  // An unknown code or a null loc gives an empty name and no Qt catalogue, and a catalogue that
  // fails to load is discarded.
  if (!locale.empty()) {
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QString::fromStdString("qtbase_" + locale),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt.get());
      installed.Qt = std::move(qt);
    }
  }
  if (loc != nullptr) {
    // Installed last, so it is asked first.
    auto buttons = std::make_unique<TButtonTranslator>(loc);
    // A translator without texts is dropped, so a language file without button texts leaves Qt's
    // catalogue or the English defaults in effect.
    if (!buttons->isEmpty()) {
      QCoreApplication::installTranslator(buttons.get());
      installed.Buttons = std::move(buttons);
    }
  }
}

}  // namespace configui
