#pragma once
// What every window shares: how it puts a notice or a question to the user
// (replaceable, so tests answer instead of a person), and the conversions
// between the program's ANSI texts and the screen.

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QWidget;
class TLoc;

namespace configui {

// How a window puts a question or a notice to the user. Tests replace it; the
// default shows a message box. Returns the QMessageBox button chosen.
// YesNoDefaultNo is for questions whose "Yes" throws work away: a reflex Enter
// must not.
enum class TBoxKind { Information, Warning, Error, YesNo, YesNoCancel, YesNoDefaultNo };
using TMessageBox = std::function<int(QWidget* parent, TBoxKind kind, const QString& text)>;
void SetMessageBoxForTesting(TMessageBox box);
int ShowBox(QWidget* parent, TBoxKind kind, const QString& text);

// ANSI (Windows-1252) text to and from the screen.
QString FromAnsi(const std::string& ansi);
std::string ToAnsi(const QString& text);
// The first character of `text` the ANSI code page cannot hold, or nullopt when
// every one converts. Boxes whose text is stored (names, passwords) refuse such
// a text with a message naming the character instead of storing a '?'.
std::optional<QString> FirstUnstorableCharacter(const QString& text);
// The first control character (line break, tab, escape...) in `text`, shown as
// "U+000A", or nullopt. One-line fields never store such a character.
std::optional<QString> FirstControlCharacter(const QString& text);
// The message that refuses `text` for a box whose text is stored: text 20 of
// "Main" naming a character the ANSI code page cannot hold, or (with
// `controls`) text 21 naming a control character; nullopt when it can be stored.
std::optional<QString> RefusalOf(const TLoc* loc, const QString& text, bool controls);
// Checks the boxes in order; at the first one refused its message is shown
// (a warning), the box gets the focus with its text selected, and false is
// returned. True when every box can be stored.
bool AcceptStorable(QWidget* parent, const TLoc* loc, std::initializer_list<QLineEdit*> edits,
                    bool controls);
// Message text `index` of section `section`, or `fallback` (UTF-8) without texts.
QString LocText(const TLoc* loc, std::string_view section, int index, const char* fallback);

}  // namespace configui
