#pragma once
// TTEKNADialog: the print dialog of the needs-assessment report. It chooses
// the standard the respondents are compared with, the report title, the
// tables to print and the paper, stores them in "REPORT_OPTIONS" of both the
// options file and the working options, and shows the report in the preview,
// prints it on the run's printer, or makes it a PDF file saved or mailed.
//
// Window section "TEKNADLG" of the form language files. Besides the controls'
// captions it holds the dialog's messages and fixed words as the captions of
// texts no control shows (NoTableMsg.Caption=... and so on).
//
// The standards come from the caller, so the dialog needs no database; the
// titles are those of report::NeedsTitles.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/VtaRec.h"
#include "report/RptBase.h"
#include "report/RptNeeds.h"
#include "report/RptSkills.h"
#include "report/ui/ReportOutput.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TProgList;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace store {
class TRecIterator;
class TVtaDB;
}  // namespace store

namespace reportui {

struct TNeedsDialogContext {
  // Required: the texts, both option stores, the installation; not owned.
  TSettings* Settings = nullptr;
  report::TConfigInfo ReportContext;        // what the report is built with
  int32_t Program = 73;                     // the set-4 program the report is for
  int32_t Language = 0;                     // the report language
  const TProgList* Programs = nullptr;      // not owned
  store::TRecIterator* Iterator = nullptr;  // the selection; not owned
  // The stored skills standards, in the order the list shows them
  // (report::StoredSkillStandards gives them in name order).
  std::vector<report::TStoredSkillStandard> Standards;
  // Asks for the file to save (caption, suggested path, filter); an empty
  // result means the user cancelled. None: the platform's save-file dialog.
  std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)>
      ChooseSaveFile;
};

// The keys of "REPORT_OPTIONS" the dialog reads and writes.
inline constexpr const char* kNeedsStandardSN = "TEKNASTDSN";
inline constexpr const char* kNeedsStandardRN = "TEKNASTDRN";
inline constexpr const char* kNeedsTableKeys[3] = {"TEKNAPRI", "TEKNAPRISEC", "TEKNANOT"};
// The built-in standard (the key's norms) is stored as 1 and 1.
inline constexpr TRecID kBuiltInStandardID{1, 1};

// A text of the window section that no control shows (a message, a fixed
// word): "<name>.Caption=..." sets it.
class TWindowText : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text_)

 public:
  TWindowText(QObject* parent, const char* name, const char* text);
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

class TTEKNADialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTEKNADialog(TNeedsDialogContext context, QWidget* parent = nullptr);
  ~TTEKNADialog() override;

  // The job the controls describe now.
  report::TNeedsAssessmentJob Job() const;

  // Stores the choices in both option stores (the standard, the tables, the paper).
  void StoreSettings();
  // Checks the choices and shows the report in a preview of its own, a window
  // that deletes itself with the report when closed. nullptr when the choices
  // were refused. While the dialog is open the preview is its child (a modal
  // dialog blocks every other window); when the dialog goes, its previews
  // move to the dialog's parent and stay open.
  renderui::TPrPreviewScr* ViewBtnClick();
  // Checks the choices and prints the report through the printing window on
  // the run's printer ("PAGESUP", "SEPARATEJOBS"). False when refused, when
  // there is no printer, or when printing failed or was cancelled.
  bool PrintBtnClick();
  // Checks the choices; saved: asks for the file and makes the PDF; mailed:
  // makes it as "needs-assessment.pdf" attached to a new message.
  void CreatePdfBtnClick();
  // Makes the PDF at `path` (".pdf" added when missing); says in a message box
  // whether it worked, and on success remembers the folder in "PDFLASTPATH".
  bool CreatePdf(const QString& path);
  // Makes the PDF for a new mail message; true when the run took place
  // ("PDFSAVE" and "PDFLETTER" are then stored in both).
  bool MailPdf();

  // Close and Escape store the choices.
  void reject() override;

  QComboBox* StandardCombo() const { return standard_; }
  QComboBox* TitleCombo() const { return title_; }
  QCheckBox* TableBox(int table) const { return tables_[table]; }  // 0..2
  QRadioButton* LetterRadio() const { return letter_; }
  QRadioButton* A4Radio() const { return a4_; }
  QRadioButton* SaveRadio() const { return save_; }
  QRadioButton* MailRadio() const { return mail_; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* CreatePdfButton() const { return createPdf_; }

 private:
  // The standard the list shows at `index` (0: the built-in one).
  const report::TStoredSkillStandard* StoredStandardAt(int index) const;
  // True when the choices can make a report; otherwise says why.
  bool CheckChoices();
  void WriteBoth(const char* key, const std::string& value);

  TNeedsDialogContext c_;
  QComboBox* standard_ = nullptr;
  QComboBox* title_ = nullptr;
  QCheckBox* tables_[3] = {};
  QGroupBox* pdfGroup_ = nullptr;
  QRadioButton* save_ = nullptr;
  QRadioButton* mail_ = nullptr;
  QRadioButton* letter_ = nullptr;
  QRadioButton* a4_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* createPdf_ = nullptr;

  TWindowText* builtInStandard_ = nullptr;
  TWindowText* noTableMsg_ = nullptr;
  TWindowText* savedMsg_ = nullptr;
  TWindowText* failedMsg_ = nullptr;
  TWindowText* saveCaption_ = nullptr;
  TWindowText* pdfFilter_ = nullptr;
  TWindowText* defaultFileName_ = nullptr;
};

// The context for the selection `iterator` of `program`: the stored skills
// standards of `db` (in name order), the registered programs and the report
// language of the settings ("LANG"/"Print"); the save-file question is the
// platform's.
TNeedsDialogContext NeedsDialogContextOf(TSettings& settings, store::TVtaDB& db,
                                         report::TConfigInfo reportContext, int32_t program,
                                         store::TRecIterator* iterator);

// Opens the dialog modally for `context`; returns when it is closed.
void ShowNeedsAssessmentDialog(QWidget* parent, TNeedsDialogContext context);

}  // namespace reportui
