#pragma once
// TSharedPages: the wizard's pages that every questionnaire shares: 1
// "ReportType", 2/19/24 "HowToEnter", 3 "NameGender", 4 "PrintSave", 5
// "DoMore" and 23 "SelectInsts". The pages show and collect; the checks of the
// name page are here too, because their order and texts belong to the page.
// The route is the wizard's business (WizFlow).

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/VtaRec.h"
#include "records/WizFlow.h"
#include "records/ui/WizPages.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStackedWidget;

namespace wizui {

// One entry of the tag list of page 4.
struct TTagChoice {
  std::string Name;  // ANSI
  TRecID ID;
};

class TSharedPages : public QWidget {
  Q_OBJECT
 public:
  TSharedPages(const TPagesContext& context, QWidget* parent);

  bool OwnsPage(int page) const;
  void ShowPage(int page);
  int CurrentPage() const { return page_; }
  void FocusFirst();
  void Localize();

  // Page 1: the programs (number, name) and the initial selection.
  void SetPrograms(const std::vector<std::pair<int16_t, std::string>>& programs, int selected);
  // The chosen program's number, or 0 when none is selected.
  int16_t SelectedProgram() const;
  QListWidget* ProgramList() const { return programs_; }

  // Pages 2, 19, 24.
  bool Respond() const;
  void SetRespond(bool respond);

  // Page 23.
  bool WorkEnvironment() const;
  bool IdealEnvironment() const;

  // Page 3: which fields the path asks (path 4: position required, no gender;
  // the "Job Only" subject: no names; path 5: education; path 7: role).
  void PrepareNamePage(int path, int16_t habSubject);
  // The checks of Next on page 3, in the page's order, each refusal shown with
  // its text and the focus on its field; then the confirmation of name and
  // gender when `verify`. nullopt when refused (the page stays).
  std::optional<TWizRespondent> CheckNamePage(bool verify);
  // Path 5: the ticked education boxes (1..3), in order.
  std::vector<int> EducationBoxes() const;
  bool NameGenderEnabled() const;

  // Page 4.
  void SetTags(const std::vector<TTagChoice>& tags, const TRecID& current, bool show);
  // The chosen tag, or nullopt when the list is not shown or empty.
  std::optional<TRecID> SelectedTag() const;
  bool SaveAndPrint() const;
  void SetSaveAndPrint(bool on);

  // Everything typed is forgotten (a new respondent).
  void ClearEntries();

  // Named controls for tests and the wizard's keyboard handling.
  QLineEdit* FirstName() const { return firstName_; }
  QLineEdit* CompanyNo() const { return companyNo_; }
  QLineEdit* DeptNo() const { return deptNo_; }

 signals:
  // A double click (or Enter) on the program list: acts as Next.
  void programActivated();

 private:
  QString Text(int app, const char* fallback) const;
  QString FieldName(QWidget* box) const;

  TPagesContext context_;
  int page_ = 0;
  int path_ = 0;
  int16_t habSubject_ = 0;
  QStackedWidget* stack_ = nullptr;
  QWidget *reportType_ = nullptr, *howToEnter_ = nullptr, *nameGender_ = nullptr,
          *printSave_ = nullptr, *doMore_ = nullptr, *selectInsts_ = nullptr;
  QListWidget* programs_ = nullptr;
  std::vector<int16_t> programNumbers_;
  QRadioButton *respondRB_ = nullptr, *scoresRB_ = nullptr;
  QCheckBox *behaviorChk_ = nullptr, *workEnvChk_ = nullptr, *idealEnvChk_ = nullptr;
  QLineEdit *firstName_ = nullptr, *lastName_ = nullptr, *company_ = nullptr, *position_ = nullptr,
            *companyNo_ = nullptr, *deptNo_ = nullptr, *codes_ = nullptr;
  QCheckBox* includeChk_ = nullptr;
  QLabel *nameHeading_ = nullptr, *pathHeading_ = nullptr;
  QLabel* roleLbl_ = nullptr;
  QComboBox* role_ = nullptr;
  QGroupBox* education_ = nullptr;
  QCheckBox* educationBoxes_[3] = {};
  QGroupBox* gender_ = nullptr;
  QRadioButton *maleRB_ = nullptr, *femaleRB_ = nullptr;
  QButtonGroup* genderGroup_ = nullptr;
  QRadioButton *saveOnlyRB_ = nullptr, *savePrintRB_ = nullptr;
  QLabel* tagLbl_ = nullptr;
  QComboBox* tag_ = nullptr;
  std::vector<TRecID> tagIDs_;
};

}  // namespace wizui
