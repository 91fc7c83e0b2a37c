/*
 * Builds one widget around a QStackedWidget holding six page widgets, which the wizard's shared
 * page numbers map onto; the three how-to-enter numbers share one widget. ShowPage records the
 * number and raises its widget, and FocusFirst acts on that recorded number. PrepareNamePage must
 * run before CheckNamePage, because it stores the path that decides which name-page fields the
 * checks demand, and it enables, clears or hides fields to match. CheckNamePage validates in a
 * fixed order and returns the boxes converted to ANSI. SetPrograms and SetTags keep vectors of
 * numbers and IDs that run parallel to the list rows.
 */
#include "records/ui/WizShare.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "config/MsgFormat.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "records/ScoreHAB.h"

namespace wizui {

namespace {

// Text numbers for LocText lookups; the trailing comment names the section each is looked up in
// ("App" goes through Text(), "Wizard" is passed directly), and the literal given at each use is
// the fallback.
constexpr int kTextFirstName = 34;      // "App"
constexpr int kTextVerify = 29;         // "App"
constexpr int kTextGender = 35;         // "App"
constexpr int kTextPosition = 38;       // "App"
constexpr int kTextRole = 68;           // "App"
constexpr int kTextEducation = 69;      // "App"
constexpr int kTextClassNumber = 10;    // "Wizard"
constexpr int kTextUnstorable = 16;     // "Wizard"
constexpr int kTextControl = 17;        // "Wizard"
constexpr int kTextVerifyJob = 18;      // "Wizard"
constexpr int kTextJobHeading = 19;     // "Wizard"
constexpr int kTextPersonHeading = 20;  // "Wizard"
constexpr int kTextVerifyName = 21;     // "Wizard"

QLabel* Heading(QWidget* page, const char* name, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), page);
  l->setObjectName(name);
  l->setWordWrap(true);
  // The label's own font is copied, made bold and set back, so the heading keeps the page's family
  // and size.
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// A one-line box of a stored text field. Its limit is the field's capacity:
// the field keeps one unit per code-page character and every character the
// code page holds is one UTF-16 unit, so maxLength counts exactly what can be
// stored (anything outside the code page is refused before it is stored).
QLineEdit* Edit(QWidget* page, const char* name, int maxLength) {
  auto* e = new QLineEdit(page);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  return e;
}

QLabel* Label(QWidget* page, const char* name, const char* text, QWidget* buddy) {
  auto* l = new QLabel(QString::fromUtf8(text), page);
  l->setObjectName(name);
  // The buddy makes the caption's accelerator focus the field, and it is also how FieldName finds
  // the caption that belongs to a box.
  if (buddy) l->setBuddy(buddy);
  return l;
}

// A caption without its accelerator mark ("&Male" -> "Male").
QString Plain(QString caption) {
  // A doubled "&&" is parked as \x01 before the single marks are removed and then restored as one
  // literal '&', so "Sales && Marketing" becomes "Sales & Marketing" while "F&emale" becomes
  // "Female".
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove('&');
  caption.replace(QChar(1), QChar('&'));
  return caption;
}

// `text` with its two "%s" placeholders filled in order (never used as a format).
QString Filled(const QString& text, const QString& first, const QString& second) {
  // Both values go through std::string because msgformat::Fill works on std::string; the text
  // itself is only filled, never interpreted as a format.
  const std::string a = first.toStdString(), b = second.toStdString();
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {a, b}));
}

}  // namespace

// The caption of the label that names `box`, without accelerator and colon.
QString TSharedPages::FieldName(QWidget* box) const {
  // Only labels inside the name page are searched, since that page holds every box CheckNamePage
  // reports on; for example "La&st name:" yields "Last name". A box with no buddy label is named
  // by its object name.
  for (QLabel* l : nameGender_->findChildren<QLabel*>())
    if (l->buddy() == box) {
      QString name = Plain(l->text()).trimmed();
      if (name.endsWith(':')) name.chop(1);
      return name;
    }
  return box->objectName();
}

// Page widgets are added to the stack in the order report type, how-to-enter, select-insts, name,
// print/save, do-more; ShowPage selects by widget pointer, so this order does not decide which
// page a number shows.
TSharedPages::TSharedPages(const TPagesContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName("SharedPages");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);

  // 1 "ReportType".
  reportType_ = new QWidget(stack_);
  reportType_->setObjectName("ReportType");
  {
    auto* l = new QVBoxLayout(reportType_);
    l->addWidget(Heading(reportType_, "ReportTypeLbl", "Which report would you like to create?"));
    programs_ = new QListWidget(reportType_);
    programs_->setObjectName("ReportList");
    programs_->setMinimumHeight(220);
    l->addWidget(programs_);
    // A double click only emits programActivated; moving on is left to whoever is connected to it.
    connect(programs_, &QListWidget::itemDoubleClicked, this, [this] { emit programActivated(); });
  }
  stack_->addWidget(reportType_);

  // 2, 19, 24 "HowToEnter".
  howToEnter_ = new QWidget(stack_);
  howToEnter_->setObjectName("HowToEnter");
  {
    auto* l = new QVBoxLayout(howToEnter_);
    l->addWidget(Heading(howToEnter_, "HowToEnterLbl", "How would you like to enter the answers?"));
    respondRB_ = new QRadioButton(QStringLiteral("&Respond to the Instrument"), howToEnter_);
    respondRB_->setObjectName("RespondRB");
    scoresRB_ = new QRadioButton(QStringLiteral("&Enter Scores"), howToEnter_);
    scoresRB_->setObjectName("EnterScoresRB");
    // Respond is the default choice; ClearEntries restores it for the next respondent.
    respondRB_->setChecked(true);
    l->addWidget(respondRB_);
    l->addWidget(scoresRB_);
    l->addStretch();
  }
  stack_->addWidget(howToEnter_);

  // 23 "SelectInsts".
  selectInsts_ = new QWidget(stack_);
  selectInsts_->setObjectName("SelectInsts");
  {
    auto* l = new QVBoxLayout(selectInsts_);
    l->addWidget(Heading(selectInsts_, "SelectInstsLbl",
                         "Which questionnaires should this report include?"));
    behaviorChk_ =
        new QCheckBox(QStringLiteral("Behavioral &Style (always included)"), selectInsts_);
    behaviorChk_->setObjectName("BehaviorChk");
    behaviorChk_->setChecked(true);
    behaviorChk_->setEnabled(false);
    workEnvChk_ = new QCheckBox(QStringLiteral("&Work Environment"), selectInsts_);
    workEnvChk_->setObjectName("WorkEnvChk");
    idealEnvChk_ = new QCheckBox(QStringLiteral("&Ideal Work Environment"), selectInsts_);
    idealEnvChk_->setObjectName("IdealEnvChk");
    // Both environment boxes start ticked, and ClearEntries ticks them again.
    workEnvChk_->setChecked(true);
    idealEnvChk_->setChecked(true);
    l->addWidget(behaviorChk_);
    l->addWidget(workEnvChk_);
    l->addWidget(idealEnvChk_);
    l->addStretch();
  }
  stack_->addWidget(selectInsts_);

  // 3 "NameGender".
  nameGender_ = new QWidget(stack_);
  nameGender_->setObjectName("NameGender");
  {
    auto* l = new QVBoxLayout(nameGender_);
    nameHeading_ =
        Heading(nameGender_, "NameGenderLbl", "Please enter the respondent's name and gender.");
    l->addWidget(nameHeading_);
    // The work-environment path asks no gender, and its "job" kind no name.
    pathHeading_ = Heading(nameGender_, "NamePathLbl", "");
    // It stays hidden until PrepareNamePage shows it for path 4, where it replaces nameHeading_.
    pathHeading_->hide();
    l->addWidget(pathHeading_);
    auto* grid = new QGridLayout;
    firstName_ = Edit(nameGender_, "FirstNameEdit", static_cast<int>(RecCapacity::kFirstName));
    lastName_ = Edit(nameGender_, "LastNameEdit", static_cast<int>(RecCapacity::kLastName));
    company_ = Edit(nameGender_, "CompanyEdit", static_cast<int>(RecCapacity::kCompany));
    position_ = Edit(nameGender_, "PositionEdit", static_cast<int>(RecCapacity::kPosition));
    // Company and department numbers get a fixed 7-character limit rather than a record capacity;
    // the range check in CheckNamePage decides whether the value can be stored.
    companyNo_ = Edit(nameGender_, "CompanyNoEdit", 7);
    deptNo_ = Edit(nameGender_, "DeptNoEdit", 7);
    codes_ = Edit(nameGender_, "CodesEdit", static_cast<int>(RecCapacity::kSearchCodes));
    int row = 0;
    // The lambda captures row by reference: each call puts the label in column 0 and the field in
    // column 1 of the current row, then moves down one row.
    auto add = [&](const char* label, const char* text, QWidget* field) {
      grid->addWidget(Label(nameGender_, label, text, field), row, 0);
      grid->addWidget(field, row, 1);
      ++row;
    };
    add("FirstNameLbl", "&First name:", firstName_);
    add("LastNameLbl", "La&st name:", lastName_);
    add("CompanyLbl", "&Company:", company_);
    add("PositionLbl", "&Position:", position_);
    role_ = new QComboBox(nameGender_);
    role_->setObjectName("RoleCB");
    role_->addItems({QStringLiteral("Parent"), QStringLiteral("Young Adult")});
    // Index -1 leaves no role chosen, so on path 7 CheckNamePage refuses until the user picks one.
    role_->setCurrentIndex(-1);
    roleLbl_ = Label(nameGender_, "RoleLbl", "&Role:", role_);
    grid->addWidget(roleLbl_, row, 0);
    grid->addWidget(role_, row, 1);
    ++row;
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(Label(nameGender_, "ClassCompanyLbl", "Compan&y no.:", companyNo_));
    classRow->addWidget(companyNo_);
    classRow->addWidget(Label(nameGender_, "ClassDepartmentLbl", "Depar&tment no.:", deptNo_));
    classRow->addWidget(deptNo_);
    classRow->addWidget(Label(nameGender_, "ClassCodesLbl", "C&odes:", codes_));
    classRow->addWidget(codes_);
    // The classification row spans both grid columns, so its three label/box pairs sit side by
    // side under the name fields.
    grid->addLayout(classRow, row, 0, 1, 2);
    ++row;
    l->addLayout(grid);

    auto* lower = new QHBoxLayout;
    gender_ = new QGroupBox(QStringLiteral("Gender"), nameGender_);
    gender_->setObjectName("GenderRG");
    {
      auto* g = new QVBoxLayout(gender_);
      maleRB_ = new QRadioButton(QStringLiteral("&Male"), gender_);
      maleRB_->setObjectName("MaleRB");
      femaleRB_ = new QRadioButton(QStringLiteral("F&emale"), gender_);
      femaleRB_->setObjectName("FemaleRB");
      // The button group is a QObject rather than a widget, so it is parented to this object. It
      // keeps male and female exclusive; neither is checked at first, and CheckNamePage demands
      // one whenever the gender box is enabled.
      genderGroup_ = new QButtonGroup(this);
      genderGroup_->addButton(maleRB_);
      genderGroup_->addButton(femaleRB_);
      g->addWidget(maleRB_);
      g->addWidget(femaleRB_);
    }
    lower->addWidget(gender_);
    education_ = new QGroupBox(QStringLiteral("Education"), nameGender_);
    education_->setObjectName("EducationGrp");
    {
      auto* g = new QVBoxLayout(education_);
      // names and texts run in parallel; box i is stored at educationBoxes_[i] and reported as
      // level i + 1 by EducationBoxes.
      const char* names[] = {"HighSchoolChk", "BachelorChk", "BachelorPlusChk"};
      const char* texts[] = {"&High School", "&A.A. or B.A.", "B.A. Pl&us"};
      for (int i = 0; i < 3; ++i) {
        educationBoxes_[i] = new QCheckBox(QString::fromUtf8(texts[i]), education_);
        educationBoxes_[i]->setObjectName(names[i]);
        g->addWidget(educationBoxes_[i]);
      }
    }
    lower->addWidget(education_);
    auto* statistics = new QVBoxLayout;
    statistics->addWidget(Label(nameGender_, "StatisticsLbl", "Statistics", nullptr));
    includeChk_ = new QCheckBox(QStringLiteral("&Include"), nameGender_);
    includeChk_->setObjectName("IncludeChk");
    statistics->addWidget(includeChk_);
    statistics->addStretch();
    lower->addLayout(statistics);
    lower->addStretch();
    l->addLayout(lower);
    l->addStretch();
  }
  stack_->addWidget(nameGender_);

  // 4 "PrintSave".
  printSave_ = new QWidget(stack_);
  printSave_->setObjectName("PrintSave");
  {
    auto* l = new QVBoxLayout(printSave_);
    l->addWidget(Heading(printSave_, "PrintSaveLbl",
                         "The answers are complete. What would you like to do?"));
    auto* mode = new QGroupBox(printSave_);
    mode->setObjectName("SaveModeRG");
    auto* m = new QVBoxLayout(mode);
    saveOnlyRB_ = new QRadioButton(QStringLiteral("&Save Only"), mode);
    saveOnlyRB_->setObjectName("SaveOnlyRB");
    savePrintRB_ = new QRadioButton(QStringLiteral("Save and &Print"), mode);
    savePrintRB_->setObjectName("SavePrintRB");
    // Save Only is the default; SetSaveAndPrint switches between the two radios.
    saveOnlyRB_->setChecked(true);
    m->addWidget(saveOnlyRB_);
    m->addWidget(savePrintRB_);
    l->addWidget(mode);
    auto* tagRow = new QHBoxLayout;
    tag_ = new QComboBox(printSave_);
    tag_->setObjectName("TagCB");
    // The tag label is kept in a member so SetTags can hide it together with the combo.
    tagLbl_ = Label(printSave_, "TagLbl", "&Tag:", tag_);
    tagRow->addWidget(tagLbl_);
    tagRow->addWidget(tag_, 1);
    l->addLayout(tagRow);
    l->addStretch();
  }
  stack_->addWidget(printSave_);

  // 5 "DoMore".
  doMore_ = new QWidget(stack_);
  doMore_->setObjectName("DoMore");
  {
    auto* l = new QVBoxLayout(doMore_);
    auto* t = Heading(doMore_, "DoMoreLbl",
                      "The record was saved. Click Enter Another to enter the next report, or "
                      "Close to finish.");
    l->addWidget(t);
    l->addStretch();
  }
  stack_->addWidget(doMore_);

  // The page localizes itself at construction only when a language set is present and
  // LocalizeOnCreate agrees; otherwise Localize must be called later.
  if (context_.Languages && configui::LocalizeOnCreate(*context_.Languages)) Localize();
}

bool TSharedPages::OwnsPage(int page) const {
  // Eight numbers are owned: kHowToEnter, kHABHowToEnter and kEnvHowToEnter all use the one
  // how-to-enter widget.
  switch (page) {
    case WizPage::kReportType:
    case WizPage::kHowToEnter:
    case WizPage::kNameGender:
    case WizPage::kPrintSave:
    case WizPage::kDoMore:
    case WizPage::kHABHowToEnter:
    case WizPage::kSelectInsts:
    case WizPage::kEnvHowToEnter:
      return true;
    default:
      return false;
  }
}

void TSharedPages::ShowPage(int page) {
  // The number is recorded even if this widget does not own it; the stack then stays on its
  // previous widget, and FocusFirst does nothing for that number.
  page_ = page;
  switch (page) {
    case WizPage::kReportType:
      stack_->setCurrentWidget(reportType_);
      break;
    case WizPage::kHowToEnter:
    case WizPage::kHABHowToEnter:
    case WizPage::kEnvHowToEnter:
      stack_->setCurrentWidget(howToEnter_);
      break;
    case WizPage::kNameGender:
      stack_->setCurrentWidget(nameGender_);
      break;
    case WizPage::kPrintSave:
      stack_->setCurrentWidget(printSave_);
      break;
    case WizPage::kDoMore:
      stack_->setCurrentWidget(doMore_);
      break;
    case WizPage::kSelectInsts:
      stack_->setCurrentWidget(selectInsts_);
      break;
    default:
      break;
  }
}

void TSharedPages::FocusFirst() {
  switch (page_) {
    case WizPage::kReportType:
      programs_->setFocus();
      break;
    case WizPage::kHowToEnter:
    case WizPage::kHABHowToEnter:
    case WizPage::kEnvHowToEnter:
      (respondRB_->isChecked() ? respondRB_ : scoresRB_)->setFocus();
      break;
    case WizPage::kSelectInsts:
      workEnvChk_->setFocus();
      break;
    case WizPage::kNameGender:
      // For the job subject the name boxes are disabled, so the company box is the first field
      // that can take input.
      if (firstName_->isEnabled()) {
        firstName_->setFocus();
      } else {
        company_->setFocus();
      }
      break;
    case WizPage::kPrintSave:
      (saveOnlyRB_->isChecked() ? saveOnlyRB_ : savePrintRB_)->setFocus();
      break;
    default:
      break;
  }
}

void TSharedPages::Localize() {
  // Without a language set this does nothing.
  if (context_.Languages) configui::LocalizeComponent(this, *context_.Languages, "WIZSHARE");
}

QString TSharedPages::Text(int app, const char* fallback) const {
  // Looks up text in the "App" section; the Wizard-section texts call LocText directly.
  return configui::LocText(context_.Loc, "App", app, fallback);
}

void TSharedPages::SetPrograms(const std::vector<std::pair<int16_t, std::string>>& programs,
                               int selected) {
  // Both containers are cleared and refilled together, so list row i always matches
  // programNumbers_[i].
  programs_->clear();
  programNumbers_.clear();
  for (const auto& [number, name] : programs) {
    programs_->addItem(configui::FromAnsi(name));
    programNumbers_.push_back(number);
  }
  if (!programs.empty()) {
    // An out-of-range selection falls back to row 0: with three programs, selected 5 or -1 both
    // select the first row. An empty list gets no current row.
    const int row = selected >= 0 && selected < static_cast<int>(programs.size()) ? selected : 0;
    programs_->setCurrentRow(row);
  }
}

int16_t TSharedPages::SelectedProgram() const {
  const int row = programs_->currentRow();
  // currentRow is -1 when nothing is selected, and that case, like an empty list, yields 0.
  if (row < 0 || row >= static_cast<int>(programNumbers_.size())) return 0;
  return programNumbers_[static_cast<std::size_t>(row)];
}

bool TSharedPages::Respond() const {
  return respondRB_->isChecked();
}

void TSharedPages::SetRespond(bool respond) {
  (respond ? respondRB_ : scoresRB_)->setChecked(true);
}

bool TSharedPages::WorkEnvironment() const {
  return workEnvChk_->isChecked();
}

bool TSharedPages::IdealEnvironment() const {
  return idealEnvChk_->isChecked();
}

void TSharedPages::PrepareNamePage(int path, int16_t habSubject) {
  path_ = path;
  habSubject_ = habSubject;
  // Names are asked on every path except path 4 with the job subject.
  const bool names = !(path == 4 && habSubject == kHABSubjectJob);
  for (QLineEdit* e : {firstName_, lastName_}) {
    // Disabled name boxes are also emptied, so a job record never carries names typed earlier;
    // CheckNamePage skips disabled boxes.
    if (!names) e->clear();
    e->setEnabled(names);
  }
  const bool gender = path != 4;
  if (!gender) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is dropped
    // while both are cleared and then restored.
    genderGroup_->setExclusive(false);
    maleRB_->setChecked(false);
    femaleRB_->setChecked(false);
    genderGroup_->setExclusive(true);
  }
  gender_->setEnabled(gender);
  nameHeading_->setVisible(path != 4);
  pathHeading_->setVisible(path == 4);
  // For path 4 the heading depends on whether names are asked: a person's name and position, or a
  // job's company and position.
  if (path == 4)
    pathHeading_->setText(
        names ? configui::LocText(context_.Loc, "Wizard", kTextPersonHeading,
                                  "Please enter the respondent's name and position.")
              : configui::LocText(context_.Loc, "Wizard", kTextJobHeading,
                                  "Please enter the company and the position of the job."));
  // Role and education are only hidden, not disabled, on other paths; CheckNamePage tests path_
  // rather than their visibility.
  roleLbl_->setVisible(path == 7);
  role_->setVisible(path == 7);
  education_->setVisible(path == 5);
}

bool TSharedPages::NameGenderEnabled() const {
  // True for every prepared path except 4.
  return gender_->isEnabled();
}

std::vector<int> TSharedPages::EducationBoxes() const {
  std::vector<int> boxes;
  // Ticking the first and third boxes gives {1, 3}; no ticks gives an empty vector, which path 5
  // refuses.
  for (int i = 0; i < 3; ++i)
    if (educationBoxes_[i]->isChecked()) boxes.push_back(i + 1);
  return boxes;
}

std::optional<TWizRespondent> TSharedPages::CheckNamePage(bool verify) {
  // Returns std::nullopt, which converts to the empty result. An empty text shows no message box,
  // which is the case when the user declines the confirmation.
  auto refuse = [this](QWidget* focus, const QString& text) {
    if (!text.isEmpty()) configui::ShowBox(this, configui::TBoxKind::Warning, text);
    if (focus) focus->setFocus();
    return std::nullopt;
  };
  // Every stored text holds only what the record can keep: a character outside
  // the code page would become '?', a control character would break the
  // one-line field in lists and reports.
  for (QLineEdit* box : {firstName_, lastName_, company_, position_, codes_, companyNo_, deptNo_}) {
    if (!box->isEnabled()) continue;
    const QString field = FieldName(box);
    if (const std::optional<QString> control = configui::FirstControlCharacter(box->text())) {
      return refuse(
          box, Filled(configui::LocText(context_.Loc, "Wizard", kTextControl,
                                        "The box \"%s\" contains a control character (%s), such as "
                                        "a line break or a tab, which cannot be stored. Please "
                                        "remove it."),
                      field, *control));
    }
    if (const std::optional<QString> bad = configui::FirstUnstorableCharacter(box->text())) {
      return refuse(box, Filled(configui::LocText(context_.Loc, "Wizard", kTextUnstorable,
                                                  "The box \"%s\" contains \"%s\", which cannot "
                                                  "be stored. Please use another spelling."),
                                field, *bad));
    }
  }
  // Only the first name is required, and only while it is enabled; the last name may stay empty.
  if (firstName_->isEnabled() && firstName_->text().trimmed().isEmpty())
    return refuse(firstName_, Text(kTextFirstName, "Please enter the first name."));
  // Path 4 requires the position, for a person as well as for a job.
  if (path_ == 4 && position_->text().trimmed().isEmpty())
    return refuse(position_, Text(kTextPosition, "Please enter the position."));
  if (path_ == 7 && role_->currentIndex() < 0)
    return refuse(role_, Text(kTextRole, "Please choose the respondent's role."));
  if (path_ == 5 && EducationBoxes().empty())
    return refuse(educationBoxes_[0],
                  Text(kTextEducation, "Please tick at least one education level."));
  // When the gender box is enabled, one of the two radios must be checked; this is why the
  // confirmation below can treat "male not checked" as female.
  if (gender_->isEnabled() && !maleRB_->isChecked() && !femaleRB_->isChecked())
    return refuse(maleRB_, Text(kTextGender, "Please choose the respondent's gender."));
  // Classification numbers outside the stored field are refused, never wrapped.
  for (QLineEdit* box : {companyNo_, deptNo_}) {
    // The numbers are tested on their ANSI form; a text that ClassificationNumber rejects is
    // selected, so typing replaces it.
    if (!ClassificationNumber(configui::ToAnsi(box->text()))) {
      box->selectAll();
      return refuse(box, configui::LocText(context_.Loc, "Wizard", kTextClassNumber,
                                           "The classification number must be a whole number "
                                           "from -32768 to 32767. Please correct it."));
    }
  }
  if (verify) {
    // The name is trimmed part by part and then as a whole, so a first name "Ann" with no last
    // name gives "Ann" without a trailing space.
    QString who = (firstName_->text().trimmed() + ' ' + lastName_->text().trimmed()).trimmed();
    QString text;
    if (!firstName_->isEnabled()) {
      // A job has no name and no gender: what describes it is checked instead.
      text = configui::LocText(context_.Loc, "Wizard", kTextVerifyJob,
                               "Please check the company and the position of this job. Are "
                               "they correct?");
      // For a job the company and position, on separate lines, stand in for the name; an empty
      // company leaves only the position.
      who = company_->text().trimmed();
      if (!who.isEmpty()) who += '\n';
      who += position_->text().trimmed();
    } else if (!gender_->isEnabled()) {
      text = configui::LocText(context_.Loc, "Wizard", kTextVerifyName,
                               "Please check the respondent's name. Is it correct?");
    } else {
      text = Text(kTextVerify,
                  "Please check the respondent's name and gender. Are they "
                  "correct?");
    }
    // The shown details follow a blank line; the gender line uses the radio caption without its
    // accelerator, e.g. "Male".
    if (!who.isEmpty()) text += QStringLiteral("\n\n") + who;
    if (gender_->isEnabled())
      text +=
          QStringLiteral("\n") + Plain(maleRB_->isChecked() ? maleRB_->text() : femaleRB_->text());
    // Any answer other than Yes refuses without a warning and returns focus to the first name, or
    // to the company when names are disabled.
    if (configui::ShowBox(this, configui::TBoxKind::YesNo, text) != QMessageBox::Yes)
      return refuse(firstName_->isEnabled() ? firstName_ : company_, QString());
  }
  // All boxes are converted, including disabled ones, which PrepareNamePage has already emptied.
  TWizRespondent r;
  r.FirstName = configui::ToAnsi(firstName_->text());
  r.LastName = configui::ToAnsi(lastName_->text());
  r.Company = configui::ToAnsi(company_->text());
  r.Position = configui::ToAnsi(position_->text());
  r.SearchCodes = configui::ToAnsi(codes_->text());
  r.CompanyNo = configui::ToAnsi(companyNo_->text());
  r.DeptNo = configui::ToAnsi(deptNo_->text());
  // Male is false whenever gender is not asked, whatever the radios show.
  r.Male = gender_->isEnabled() && maleRB_->isChecked();
  r.IncludeInStatistics = includeChk_->isChecked();
  return r;
}

void TSharedPages::SetTags(const std::vector<TTagChoice>& tags, const TRecID& current, bool show) {
  tag_->clear();
  tagIDs_.clear();
  // The first entry is preselected unless an ID equals current; if several do, the last match
  // wins.
  int selected = 0;
  for (const TTagChoice& t : tags) {
    if (t.ID == current) selected = static_cast<int>(tagIDs_.size());
    tag_->addItem(configui::FromAnsi(t.Name));
    tagIDs_.push_back(t.ID);
  }
  if (!tags.empty()) tag_->setCurrentIndex(selected);
  // An empty list is never shown, even when show is true.
  const bool visible = show && !tags.empty();
  tag_->setVisible(visible);
  tagLbl_->setVisible(visible);
}

std::optional<TRecID> TSharedPages::SelectedTag() const {
  // isVisibleTo(this) judges visibility relative to this widget, so the answer holds even while
  // the print/save page is not the current one; a hidden combo yields nullopt.
  if (!tag_->isVisibleTo(this) || tag_->currentIndex() < 0) return std::nullopt;
  return tagIDs_.at(static_cast<std::size_t>(tag_->currentIndex()));
}

bool TSharedPages::SaveAndPrint() const {
  return savePrintRB_->isChecked();
}

void TSharedPages::SetSaveAndPrint(bool on) {
  (on ? savePrintRB_ : saveOnlyRB_)->setChecked(true);
}

// Resets everything a respondent enters, plus the default choices on the how-to-enter and
// select-insts pages; programs, tags and the save mode are left as they are.
void TSharedPages::ClearEntries() {
  for (QLineEdit* e : {firstName_, lastName_, company_, position_, companyNo_, deptNo_, codes_})
    e->clear();
  includeChk_->setChecked(false);
  role_->setCurrentIndex(-1);
  for (QCheckBox* b : educationBoxes_) b->setChecked(false);
  // The same unexclusive/re-exclusive step as in PrepareNamePage is needed to leave both gender
  // radios unchecked.
  genderGroup_->setExclusive(false);
  maleRB_->setChecked(false);
  femaleRB_->setChecked(false);
  genderGroup_->setExclusive(true);
  respondRB_->setChecked(true);
  workEnvChk_->setChecked(true);
  idealEnvChk_->setChecked(true);
}

}  // namespace wizui
