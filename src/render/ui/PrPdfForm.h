#pragma once
// TRptPDFFrm: the "Create PDF File(s)" window. It asks whether the reports
// are saved or mailed and on which paper, then runs report::TPdfFiles with
// Qt's file and folder dialogs, message boxes and a progress message with
// Cancel. Window section "PRPDFFORM" of the form language files.
//
// CreatePdfFiles below is what callers use: with the window, or (the print
// dialog) without it; either way the run asks through the same questions.

#include <QDialog>
#include <string>

#include "report/PdfFiles.h"

class QProgressDialog;
class QRadioButton;
class QPushButton;
class TLanguages;
class TLocConfigSecBase;

namespace report {
class TReportBase;
}

namespace renderui {

class TRptPDFFrm : public QDialog {
  Q_OBJECT

 public:
  // `run` is not owned; `languages` may be nullptr (English texts).
  TRptPDFFrm(report::TPdfFiles& run, TLanguages* languages, QWidget* parent = nullptr);

  QRadioButton* FileRB() const { return fileRB_; }
  QRadioButton* EmailRB() const { return emailRB_; }
  QRadioButton* LetterRB() const { return letterRB_; }
  QRadioButton* A4RB() const { return a4RB_; }
  QPushButton* OKBtn() const { return okBtn_; }

 private:
  void OKBtnClick();
  void ReadChoices();

  report::TPdfFiles& run_;
  QRadioButton* fileRB_ = nullptr;
  QRadioButton* emailRB_ = nullptr;
  QRadioButton* letterRB_ = nullptr;
  QRadioButton* a4RB_ = nullptr;
  QPushButton* okBtn_ = nullptr;
};

// The run's questions as Qt asks them, over `parent`: the save dialog, the
// folder browser, message boxes (configui::ShowBox), a progress message whose
// Cancel button reads `cancelText`. Tests replace single members.
report::TPdfFilesAsk QtPdfFilesAsk(QWidget* parent, const QString& cancelText);

// Renders `report` into PDF files as report::CreatePdfFiles does, with the
// window when `showWindow`, else straight through its questions. `ask`
// defaults to QtPdfFilesAsk; its Window member is set here.
bool CreatePdfFiles(QWidget* parent, bool showWindow, bool& email, report::TReportBase& report,
                    const void* job, const std::string& fileName, bool& letter, std::string& folder,
                    const TLocConfigSecBase* texts, TLanguages* languages,
                    report::TPdfFilesAsk ask = {});

}  // namespace renderui
