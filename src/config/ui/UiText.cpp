/*
 * Gathers shared UI text helpers: a message box that a test hook can replace, ANSI code-page
 * conversion, checks that refuse text the ANSI code page cannot store, and lookup of localized
 * strings with built-in fallbacks. AcceptStorable runs each line edit through RefusalOf, which
 * uses the two character scanners and formats its message through LocText.
 */
#include "config/ui/UiText.h"

#include <QLineEdit>
#include <QMessageBox>

#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "platform/CodePage.h"

namespace configui {

namespace {

TMessageBox& BoxHook() {
  static TMessageBox hook;
  return hook;
}

}  // namespace

void SetMessageBoxForTesting(TMessageBox box) {
  BoxHook() = std::move(box);
}

int ShowBox(QWidget* parent, TBoxKind kind, const QString& text) {
  // A set hook receives every box, so no real dialog appears, and the caller gets whatever the
  // hook returns.
  if (BoxHook()) return BoxHook()(parent, kind, text);
  const QString title = QStringLiteral("Vantora 7");
  switch (kind) {
    case TBoxKind::Information:
      return QMessageBox::information(parent, title, text);
    case TBoxKind::Warning:
      return QMessageBox::warning(parent, title, text);
    case TBoxKind::Error:
      return QMessageBox::critical(parent, title, text);
    case TBoxKind::YesNo:
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No);
    case TBoxKind::YesNoDefaultNo:
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No);
    case TBoxKind::YesNoCancel:
      return QMessageBox::question(parent, title, text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  }
  // Reached for any kind the switch does not handle.
  return QMessageBox::NoButton;
}

QString FromAnsi(const std::string& ansi) {
  return QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(ansi));
}

std::string ToAnsi(const QString& text) {
  return platform::TCodePage::Ansi().FromUtf8(text.toStdString());
}

std::optional<QString> FirstUnstorableCharacter(const QString& text) {
  const platform::TCodePage& page = platform::TCodePage::Ansi();
  // Walk by code point, so a character outside the BMP is named whole.
  for (qsizetype i = 0; i < text.size();) {
    // A lone high surrogate at the end of the text is checked by itself.
    const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, width);
    // The result must be exactly one non-zero byte. A character that converts to several bytes, to
    // none, or to '\0' counts as unstorable, and so does a NUL typed into the text.
    const std::string ansi = page.FromUtf8(character.toStdString(), '\0');
    if (ansi.size() != 1 || ansi[0] == '\0') return character;
    i += width;
  }
  return std::nullopt;
}

std::optional<QString> FirstControlCharacter(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) {
      // A line feed, 0x0A, is reported as "U+000A".
      return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
  }
  return std::nullopt;
}

std::optional<QString> RefusalOf(const TLoc* loc, const QString& text, bool controls) {
  // Control characters first: most of them do exist in the code page.
  if (controls) {
    if (const std::optional<QString> c = FirstControlCharacter(text)) {
      return QString::fromStdString(msgformat::Fill(
          LocText(loc, "Main", 21, "Control characters (here %s) cannot be stored in this field.")
              .toStdString(),
          {c->toStdString()}));
    }
  }
  if (const std::optional<QString> c = FirstUnstorableCharacter(text)) {
    return QString::fromStdString(
        msgformat::Fill(LocText(loc, "Main", 20,
                                "The character \"%s\" cannot be stored. Please use only letters "
                                "and signs of Western European languages.")
                            .toStdString(),
                        {c->toStdString()}));
  }
  return std::nullopt;
}

bool AcceptStorable(QWidget* parent, const TLoc* loc, std::initializer_list<QLineEdit*> edits,
                    bool controls) {
  for (QLineEdit* edit : edits) {
    // Edits are checked in the given order. The first refusal stops the scan and leaves focus and
    // selection on that edit.
    if (const std::optional<QString> refusal = RefusalOf(loc, edit->text(), controls)) {
      ShowBox(parent, TBoxKind::Warning, *refusal);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
  }
  return true;
}

QString LocText(const TLoc* loc, std::string_view section, int index, const char* fallback) {
  if (loc != nullptr) {
    // The fallback is used when loc is null or lacks the section; a section that exists always
    // supplies the text, converted from ANSI.
    if (const TLocConfigSecBase* sec = loc->Section(section)) return FromAnsi(sec->Text(index));
  }
  return QString::fromUtf8(fallback);
}

}  // namespace configui
