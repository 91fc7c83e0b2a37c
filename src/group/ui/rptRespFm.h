#pragma once
// The response printout from the view/print window: a question window
// (application texts 49 and 50) asks how the printout is produced — PD&F
// (only where "GLOBAL"/"ALLOWPDF" allows it), View (the default), Print or
// Cancel (Escape) — and runs the printout that way: PDF through the "Create
// PDF File(s)" window into one file named after the printout, View in the
// preview ("Viewing Reports"), Print through the printing window.

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <memory>

#include "report/PdfFiles.h"

class QAbstractButton;
class QLabel;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace store {
class TRecIterator;
}

namespace groupui {

enum class TRespOutput { Cancel, Pdf, View, Print };

// The question window. Its buttons in order: PD&F (absent without
// ALLOWPDF), View (the default), Print, Cancel (also Escape and closing).
class TRespQuestion : public QDialog {
  Q_OBJECT

 public:
  explicit TRespQuestion(TSettings& settings, QWidget* parent = nullptr);

  // The choice of the button that closed the window (Cancel before that).
  TRespOutput Choice() const { return choice_; }
  QLabel* Question() const { return question_; }

  QAbstractButton* PdfButton() const { return pdf_; }
  QAbstractButton* ViewButton() const { return view_; }
  QAbstractButton* PrintButton() const { return print_; }
  QAbstractButton* CancelButton() const { return cancel_; }

 private:
  QPushButton* Add(const QString& text, const char* name, TRespOutput choice);

  TRespOutput choice_ = TRespOutput::Cancel;
  QLabel* question_ = nullptr;
  QPushButton* pdf_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLayout* buttonRow_ = nullptr;
};

struct TRespRunOptions {
  // Shows the question window and returns the choice (tests answer it in
  // place of the user); empty: TRespQuestion modally.
  std::function<TRespOutput(TRespQuestion& question)> Ask;
  // PD&F: the "Create PDF File(s)" window first, else straight to its
  // questions; `PdfAsk` answers them in place of Qt's (tests).
  bool ShowPdfWindow = true;
  report::TPdfFilesAsk PdfAsk;
};

struct TRespRunResult {
  TRespOutput Chosen = TRespOutput::Cancel;
  // The printout was made (PDF written, preview drawn, pages printed).
  bool Done = false;
  // View: the preview window (deleted when closed).
  renderui::TPrPreviewScr* Preview = nullptr;
};

// Asks for the output and runs the printout of `selection` (at least one
// record; taken over and freed, also on Cancel) in the screen language.
// PDF keeps "PDFSAVE", "PDFLETTER" and "PDFLASTPATH" in both option stores
// when the PDF window succeeded.
TRespRunResult RunResponsePrintout(QWidget* parent, TSettings& settings,
                                   std::unique_ptr<store::TRecIterator> selection,
                                   const TRespRunOptions& options = {});

}  // namespace groupui
