#pragma once
// What every window shares: how it puts a notice or a question to the user
// (replaceable, so tests answer instead of a person), and the conversions
// between the program's ANSI texts and the screen.

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QWidget;
class TLoc;

namespace configui {

// How a window puts a question or a notice to the user. Tests replace it; the
// default shows a message box. Returns the QMessageBox button chosen.
enum class TBoxKind { Information, Warning, Error, YesNo, YesNoCancel };
using TMessageBox = std::function<int(QWidget* parent, TBoxKind kind, const QString& text)>;
void SetMessageBoxForTesting(TMessageBox box);
int ShowBox(QWidget* parent, TBoxKind kind, const QString& text);

// ANSI (Windows-1252) text to and from the screen.
QString FromAnsi(const std::string& ansi);
std::string ToAnsi(const QString& text);
// Message text `index` of section `section`, or `fallback` (UTF-8) without texts.
QString LocText(const TLoc* loc, std::string_view section, int index, const char* fallback);

}  // namespace configui
