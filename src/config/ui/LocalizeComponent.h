#pragma once
// Applies a window's section of the form language file to a Qt window, control
// by control through objectName, and relays screen-language switches to Qt.
//
// Lines of the section (Component.Property=Value, and <Component.Property=N>
// list blocks followed by N item lines) address the window itself when
// Component is empty or the window's own objectName, otherwise its child
// object of that objectName (exact name first, then without regard to case).
// A line naming a control or a property that does not exist is skipped.
//
// Property names map to Qt as follows:
//   Caption  title of a QGroupBox, QMenu or QWizardPage; window title of a
//            top-level window or a QDockWidget; text of a label, button, line
//            edit or QAction; window title otherwise
//   Hint     toolTip (a QAction gets statusTip too)
//   Text     text (plainText of a QPlainTextEdit or QTextEdit)
//   Title    title (window title of a top-level window without one)
//   anything else: the object's QString property of that name with its first
//            letter in lower case (PlaceholderText -> placeholderText)
// List blocks (any property name, e.g. Items or Lines): the items of a
// QComboBox or QListWidget; the lines of a QPlainTextEdit; the radio buttons
// and check boxes inside a QGroupBox, in their order. Items 0..N-1 take the
// block's lines; later items become empty, so the list keeps its length (a
// shorter list grows to N).

#include <QObject>
#include <string>
#include <string_view>
#include <vector>

#include "config/ImpLang.h"
#include "platform/CodePage.h"

class QWidget;

namespace configui {

// Applies `lines` (bytes in `codePage`). Damaged list blocks are reported
// through platform::ReportBackgroundError, naming `fileName`, `section` and
// the line; what the block does hold is applied.
void ApplyFormSection(QObject* window, const std::vector<std::string>& lines,
                      const platform::TCodePage& codePage, std::string_view fileName,
                      std::string_view section);

// Applies the section `section` (the window's unit name in upper case, e.g.
// "LANGDLG") of the open form language file; nothing when the file or the
// section is absent, so the window keeps its own texts.
void LocalizeComponent(QWidget* window, const TLanguages& languages, std::string_view section);

// True when a window being created applies its section: only when the screen
// language is not the built-in "US".
bool LocalizeOnCreate(const TLanguages& languages);

// Re-emits the screen-language switches of a TLanguages as a Qt signal;
// windows connect languageChanged() to a slot that calls LocalizeComponent.
class TLanguageRelay : public QObject {
  Q_OBJECT
 public:
  explicit TLanguageRelay(TLanguages& languages, QObject* parent = nullptr);
  ~TLanguageRelay() override;

 signals:
  void languageChanged();

 private:
  TLanguages& languages_;
  int token_;
};

}  // namespace configui
