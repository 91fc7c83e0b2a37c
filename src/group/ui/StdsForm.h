#pragma once
// TStandardsForm: the standards of one type (given by the program that opens
// the window) listed by name; New, Edit, Delete and the printed standard
// (View, Print, Create PDF). A new standard is built from the records
// selected in the record list, or its values are typed into a grid.
//
// Window section "STDSFORM" of the form language files: the controls'
// captions, and as captions of texts no control shows its own messages. The
// questions and refusals the standards share with the command line are the
// message texts of section "Standard" (7 delete?, 8..10 failures, 11 a
// duplicate name, 12 nothing to average, 13 records left out, 23 a value out
// of range).

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "group/Stds.h"
#include "records/VtaRec.h"
#include "report/RptBase.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TProgList;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace reportui {
class TWindowText;
}
namespace store {
class TVtaDB;
}

namespace groupui {

struct TStandardsContext {
  // Required: the texts and option stores, the database; not owned.
  TSettings* Settings = nullptr;
  store::TVtaDB* DB = nullptr;
  const TProgList* Programs = nullptr;  // not owned
  int32_t Program = 0;                  // the opening program: its type is listed
  // The records selected in the record list (building is offered with one).
  std::vector<TRecImage> Selected;
  report::TConfigInfo ReportContext;  // what the printed standard is built with
  int32_t Language = 0;               // the report language
  // Asks for the PDF file to save (caption, suggested path, filter); empty:
  // cancelled. None: the platform's save-file dialog.
  std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)>
      ChooseSaveFile;
};

// The name and values of one standard. OK checks and saves it; a refusal
// keeps the dialog open with the field at fault focused.
class TStandardEditor : public QDialog {
  Q_OBJECT

 public:
  // `standard` is the one edited (ID (0, 0): a new one of its Type and Program).
  TStandardEditor(const TStandardsContext& context, group::TStandard standard,
                  QWidget* parent = nullptr);

  void accept() override;
  // Checks and saves; false (having said why) when refused.
  bool Save();
  const group::TStandard& Standard() const { return standard_; }

  QLineEdit* NameEdit() const { return name_; }
  QRadioButton* BuildRadio() const { return build_; }
  QRadioButton* TypeRadio() const { return typed_; }
  QTableWidget* Grid() const { return grid_; }

 private:
  // The grid's values into standard_; false (said, cell focused) when one is
  // out of range.
  bool ReadGrid();
  void FillGrid();
  void UpdateGrid();

  const TStandardsContext& c_;
  group::TStandard standard_;
  group::TStdTexts texts_;
  std::string letters_;
  bool isNew_ = true;
  QLineEdit* name_ = nullptr;
  QRadioButton* build_ = nullptr;
  QRadioButton* typed_ = nullptr;
  QTableWidget* grid_ = nullptr;
  reportui::TWindowText* nameMsg_ = nullptr;
};

class TStandardsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStandardsForm(TStandardsContext context, QWidget* parent = nullptr);
  ~TStandardsForm() override;

  // The type listed (0 when the program has no standards: every button but
  // Close is disabled).
  int Type() const { return type_; }
  const std::vector<group::TStandard>& Standards() const { return standards_; }
  // The standard chosen in the list, or nullptr.
  const group::TStandard* Current() const;
  // Reads the list again, choosing `select` when it is there.
  void Reload(const TRecID& select = {});

  // Open the editor modally; true when a standard was saved.
  bool NewBtnClick();
  bool EditBtnClick();
  // Asks (text 7) and deletes; a failure says so (text 10) and the list stays.
  bool DeleteBtnClick();
  renderui::TPrPreviewScr* ViewBtnClick();
  bool PrintBtnClick();
  void CreatePdfBtnClick();
  bool CreatePdf(const QString& path);

  QListWidget* List() const { return list_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* CreatePdfButton() const { return createPdf_; }

 private:
  void UpdateButtons();
  group::TStdReportJob ReportJob(const group::TStandard& s) const;

  TStandardsContext c_;
  int type_ = 0;
  std::vector<group::TStandard> standards_;
  QLabel* typeName_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* createPdf_ = nullptr;
  reportui::TWindowText* savedMsg_ = nullptr;
  reportui::TWindowText* failedMsg_ = nullptr;
  reportui::TWindowText* saveCaption_ = nullptr;
  reportui::TWindowText* pdfFilter_ = nullptr;
};

// Opens the window modally for `context`; returns when it is closed.
void ShowStandardsForm(QWidget* parent, TStandardsContext context);

}  // namespace groupui
