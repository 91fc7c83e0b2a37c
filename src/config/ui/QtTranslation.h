#pragma once
// Qt's own texts (the standard buttons of message boxes, the file and print
// dialogs) in the screen language: Qt's translation for that language when it
// is installed, and over it the button texts of our own language file
// (section "Common"), so Yes and No read in the screen language even where
// Qt's translations are missing. Switching the language swaps both.

#include <string>

class TLoc;

namespace configui {

// The Qt locale name ("de", "fr"...) of one of our language codes ("GR",
// "FR"...), or "" for English and for a code we do not know.
std::string QtLocaleName(const std::string& languageCode);

// Installs the translations for `loc` (its Code() is the screen language) in
// place of those installed before. Without texts only Qt's translation is
// used. Safe to call again at every language switch.
void InstallQtTranslation(const TLoc* loc);

// Removes what InstallQtTranslation installed (before the texts go away).
void RemoveQtTranslation();

}  // namespace configui
