/*
 * Builds the work-environment pages form in one of two layouts, chosen by whether an ideal holder
 * is passed, and handles the job-or-person choice of the single layout. Without an ideal holder it
 * adds a hand-built choice page 18 with two radio buttons, then text, frames and direct pages
 * 20-22, plus a second title on page 22 that ShownOther swaps in for the person kind. With one,
 * the present and the ideal part each get a frames and a direct page, the ideal ones under the
 * "Ideal" prefix and header 2. In the two-part layout the buttons stay null, so Subject returns 0
 * and SetSubject does nothing.
 */
#include "records/ui/WizHAB.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "records/ScoreHAB.h"

namespace wizui {

namespace {

// One unnamed column of the four factor rows. The prefix keeps the present and ideal pages' object
// names apart. RefuseBelowMinimum makes leaving a box refuse a value below its holder's minimum,
// not only one above its maximum.
TDirectSpec HABDirectSpec(const QString& prefix) {
  TDirectSpec spec;
  spec.ColumnCaptions = {QString()};
  spec.RowCaptions = {"D", "I", "S", "C"};
  spec.Prefix = prefix;
  spec.RefuseBelowMinimum = true;
  return spec;
}

}  // namespace

THABPages::THABPages(TScoreHABInst& singleOrPresent, TScoreHABInst* ideal, TInstrument& items,
                     const TPagesContext& context, QWidget* parent)
    : TQuestionPagesForm(context, "WIZHAB", parent) {
  const QStringList instructions = {
      tr("You will see 14 groups of four statements about a work environment. Rank the "
         "statements of each group from 1 (fits best) to 4 (fits least); each rank is used "
         "once."),
      tr("Type the rank of each statement in turn: the cursor moves on by itself, and the "
         "last statement left takes the remaining rank. Press Enter to go on to the next "
         "group.")};
  // No ideal holder means the single questionnaire, whose subject is chosen on page 18.
  if (ideal == nullptr) {
    auto* page = new QWidget;
    page->setObjectName("ReportTypesPage");
    auto* layout = new QVBoxLayout(page);
    auto* question = new QLabel(tr("What does this questionnaire describe?"), page);
    question->setObjectName("ReportTypesLbl");
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* group = new QGroupBox(page);
    group->setObjectName("ReportTypesGrp");
    auto* groupLayout = new QVBoxLayout(group);
    job_ = new QRadioButton(tr("&Job Only"), group);
    job_->setObjectName("JobRB");
    person_ = new QRadioButton(tr("____'s &Perception Only"), group);
    person_->setObjectName("PersonRB");
    groupLayout->addWidget(job_);
    groupLayout->addWidget(person_);
    // The form filters the buttons' key presses, so its eventFilter can move the check together
    // with the arrow keys.
    job_->installEventFilter(this);
    person_->installEventFilter(this);
    layout->addWidget(group);
    layout->addStretch(1);
    AddPage(18, page);
    AddTextPage(20, "Instructions", tr("Instructions"), instructions);
    TFramesSpec frames;
    frames.Positions = 4;
    frames.HeaderNo = 1;
    AddFramesPage(21, singleOrPresent, items, frames);
    // The person title is inserted at index 1 of the direct page's layout, right below the job
    // title, and starts hidden; ShownOther shows one of the two on each showing of page 22.
    TDirectPage* direct = AddDirectPage(22, singleOrPresent, HABDirectSpec(""), "JobScoresLbl",
                                        tr("The Position's \"Work Environment\" Code Numbers:"));
    jobTitle_ = direct->Title();
    personTitle_ = new QLabel(tr("The Person's \"Work Environment\" Code Numbers:"), direct);
    personTitle_->setObjectName("PersonScoresLbl");
    personTitle_->setWordWrap(true);
    if (auto* box = qobject_cast<QVBoxLayout*>(direct->layout()))
      box->insertWidget(1, personTitle_);
    personTitle_->hide();
  } else {
    AddTextPage(25, "Instructions", tr("Instructions"), instructions);
    AddTextPage(26, "FocusPresent", tr("The Present Work Environment"),
                {tr("First describe the work environment as it is today: the demands, the "
                    "people and the pace of the work you do now.")});
    TFramesSpec present;
    present.Positions = 4;
    present.HeaderNo = 1;
    AddFramesPage(27, singleOrPresent, items, present);
    AddDirectPage(28, singleOrPresent, HABDirectSpec(""), "PresentScoresLbl",
                  tr("Present \"Work Environment\" Code Numbers:"));
    AddTextPage(29, "FocusIdeal", tr("The Ideal Work Environment"),
                {tr("Now describe the work environment in which you would do your best work, "
                    "whatever your present one is like.")});
    TFramesSpec idealFrames;
    idealFrames.Positions = 4;
    // Header 2 and the "Ideal" prefix give the ideal frames their own heading and object names,
    // although they read the same item file as present page 27.
    idealFrames.HeaderNo = 2;
    idealFrames.Prefix = "Ideal";
    AddFramesPage(30, *ideal, items, idealFrames);
    AddDirectPage(31, *ideal, HABDirectSpec("Ideal"), "IdealScoresLbl",
                  tr("Ideal \"Work Environment\" Code Numbers:"));
  }
  Finish();
}

int16_t THABPages::Subject() const {
  if (job_ != nullptr && job_->isChecked()) return kHABSubjectJob;
  if (person_ != nullptr && person_->isChecked()) return kHABSubjectPerson;
  return 0;
}

void THABPages::SetSubject(int16_t subject) {
  if (job_ == nullptr) return;
  // Auto-exclusive buttons cannot both be unchecked, so exclusivity is off while both are set;
  // this lets 0 clear both.
  job_->setAutoExclusive(false);
  person_->setAutoExclusive(false);
  job_->setChecked(subject == kHABSubjectJob);
  person_->setChecked(subject == kHABSubjectPerson);
  job_->setAutoExclusive(true);
  person_->setAutoExclusive(true);
}

void THABPages::FocusFirst() {
  // Page 18: the chosen kind, else the first, so that the arrow keys start
  // from what is shown.
  if (CurrentPage() == 18 && job_ != nullptr) {
    (person_->isChecked() ? person_ : job_)->setFocus();
    return;
  }
  TQuestionPagesForm::FocusFirst();
}

bool THABPages::eventFilter(QObject* watched, QEvent* event) {
  // The arrow keys move the check with the focus, whether or not a kind was
  // chosen before (by default they would move only the focus from a button
  // that is not checked, so that an option looked chosen and was not).
  if (event->type() == QEvent::KeyPress && (watched == job_ || watched == person_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
      // With only two buttons, every arrow key goes to the other one, so Up and Down act alike.
      QRadioButton* target = watched == job_ ? person_ : job_;
      target->setChecked(true);
      target->setFocus();
      // Returning true keeps the default arrow handling from also moving the focus.
      return true;
    }
  }
  return TQuestionPagesForm::eventFilter(watched, event);
}

TWizPagesForm::TStep THABPages::NextOnOther(int page) {
  // Only page 18 has a check of its own. job_ exists whenever page 18 does, since both belong to
  // the single layout.
  if (page == 18 && Subject() == 0) {
    Warn(Text("Wizard", kWizTextChooseSubject, "Please choose what this questionnaire describes."));
    job_->setFocus();
    return TStep::Stay;
  }
  return TStep::Leave;
}

void THABPages::ShownOther(int page) {
  if (page == 22) {
    // No choice yet (0) counts as the job, so the job title shows.
    const bool person = Subject() == kHABSubjectPerson;
    jobTitle_->setVisible(!person);
    personTitle_->setVisible(person);
  }
}

}  // namespace wizui
