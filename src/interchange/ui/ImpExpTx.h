#pragma once
// TImportExportForm: the wizard of Export Data and Import Data. Five pages:
// the format (the last one, a new one by name, or a saved one), the data
// format (layout and which records), the fields, the file, and the finish
// page whose memo tells the run. Export writes the chosen records through
// impexp::TExporter; import reads the file with impexp::ReadImport and stores
// its records in one batch, or lists every bad line (message "DbBack" 29) and
// stores nothing. A run that succeeds keeps its choices as "LAST FORMAT" and,
// for a new or saved format, under its name. Window section "IMPEXPTX".

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "interchange/ExportFormats.h"
#include "records/VtaRec.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
namespace UserU {
class SecurityBase;
}
class TProgList;
class TSettings;
namespace reportui {
class TWindowText;
}
namespace store {
class TVtaDB;
}

namespace interchangeui {

struct TImportExportContext {
  TSettings* Settings = nullptr;        // required; not owned
  store::TVtaDB* DB = nullptr;          // required; not owned
  const TProgList* Programs = nullptr;  // the installed programs; not owned
  // "Following Program" exports the records this identity created; (0, 0):
  // every record of the program. Import makes it the creator under user
  // accounts (nullopt otherwise).
  TRecID CurrentID;
  std::optional<TRecID> LoggedInUser;
  // Asks for the file (caption, suggested path, filter; `save` for export);
  // empty: cancelled. None: the platform's file dialog.
  std::function<QString(QWidget* parent, const QString& suggested, const QString& filter,
                        bool save)>
      ChooseFile;
};

// The context for the installation: its catalogue and the security object's
// identity.
TImportExportContext ImportExportContextOf(TSettings& settings, store::TVtaDB& db,
                                           const UserU::SecurityBase* security);

class TImportExportForm : public QDialog {
  Q_OBJECT

 public:
  enum TPage { kFormatPage = 1, kDataPage, kFieldsPage, kFilePage, kFinishPage };

  TImportExportForm(TImportExportContext context, impexp::TDirection direction,
                    QWidget* parent = nullptr);
  ~TImportExportForm() override;

  int CurrentPage() const;
  // Whether the finish step stored records (import) or wrote the file (export).
  bool Done() const { return done_; }
  bool Stored() const { return stored_; }
  // The format the pages describe now.
  impexp::TFormat Format() const;

  QRadioButton* LastRadio() const { return last_; }
  QRadioButton* NewRadio() const { return new_; }
  QRadioButton* ExistingRadio() const { return existing_; }
  QLineEdit* NameEdit() const { return name_; }
  QListWidget* FormatList() const { return formats_; }
  QRadioButton* LayoutRadio(impexp::TLayout layout) const;
  QRadioButton* ProgramRadio() const { return program_; }
  QRadioButton* SelectedRadio() const { return selected_; }
  QComboBox* ProgramCombo() const { return programCombo_; }
  QListWidget* AvailableList() const { return available_; }
  QListWidget* IncludedList() const { return included_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }
  QLineEdit* FileEdit() const { return file_; }
  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPlainTextEdit* Memo() const { return memo_; }

 private:
  void Localize();
  void UpdateButtons();
  void GoNext();
  void GoBack();
  bool LeaveFormatPage();
  void LoadChosenFormat();
  void FillFieldLists(const impexp::TFieldList& included);
  void MoveIncluded(int delta);
  void Browse();
  void Finish();
  bool RunExport();
  bool RunImport();
  void KeepFormat();
  void Say(const QString& line);
  std::string FilePath() const;

  TImportExportContext c_;
  impexp::TDirection direction_;
  int mask_ = 0;
  bool done_ = false;
  bool stored_ = false;
  // The format the later pages were last filled from ("\n" for a new one).
  QString loaded_;

  QStackedWidget* pages_ = nullptr;
  QRadioButton* last_ = nullptr;
  QRadioButton* new_ = nullptr;
  QRadioButton* existing_ = nullptr;
  QLineEdit* name_ = nullptr;
  QListWidget* formats_ = nullptr;
  QButtonGroup* layouts_ = nullptr;
  QButtonGroup* records_ = nullptr;
  QRadioButton* program_ = nullptr;
  QRadioButton* selected_ = nullptr;
  QComboBox* programCombo_ = nullptr;
  QListWidget* available_ = nullptr;
  QListWidget* included_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QLineEdit* file_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* cancel_ = nullptr;

  reportui::TWindowText* importTitle_ = nullptr;
  reportui::TWindowText* exportTitle_ = nullptr;
  reportui::TWindowText* selectedText_ = nullptr;
  reportui::TWindowText* useDataText_ = nullptr;
  reportui::TWindowText* nextText_ = nullptr;
  reportui::TWindowText* finishText_ = nullptr;
  reportui::TWindowText* closeText_ = nullptr;
  reportui::TWindowText* cancelText_ = nullptr;
  reportui::TWindowText* replaceText_ = nullptr;
  reportui::TWindowText* badNameText_ = nullptr;
  reportui::TWindowText* exportingText_ = nullptr;
  reportui::TWindowText* importingText_ = nullptr;
  reportui::TWindowText* doneText_ = nullptr;
  reportui::TWindowText* recordsText_ = nullptr;
  reportui::TWindowText* filterText_ = nullptr;
  reportui::TWindowText* noRecordsText_ = nullptr;
};

// Opens the wizard in one direction (title "Import Data" / "Export Data").
// True when the import stored records (ShowExport: when the file was written).
bool ShowImport(QWidget* parent, TSettings& settings, store::TVtaDB& db,
                const UserU::SecurityBase* security);
bool ShowExport(QWidget* parent, TSettings& settings, store::TVtaDB& db,
                const UserU::SecurityBase* security);

}  // namespace interchangeui
