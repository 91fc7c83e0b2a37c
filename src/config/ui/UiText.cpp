#include "config/ui/UiText.h"

#include <QMessageBox>

#include "config/LocU.h"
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
    case TBoxKind::YesNoCancel:
      return QMessageBox::question(parent, title, text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  }
  return QMessageBox::NoButton;
}

QString FromAnsi(const std::string& ansi) {
  return QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(ansi));
}

std::string ToAnsi(const QString& text) {
  return platform::TCodePage::Ansi().FromUtf8(text.toStdString());
}

QString LocText(const TLoc* loc, std::string_view section, int index, const char* fallback) {
  if (loc != nullptr) {
    if (const TLocConfigSecBase* sec = loc->Section(section)) return FromAnsi(sec->Text(index));
  }
  return QString::fromUtf8(fallback);
}

}  // namespace configui
