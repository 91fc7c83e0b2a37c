/*
 * Builds the AXIO pages form: text page 43, frames page 44 with kAxioStatements ranked positions
 * under one stem line, and text page 45, whose window title holds a "%d" caption pattern.
 * ShowWarning records the profile and shows page 45. The base form then calls ShownOther, which
 * fills the profile number into the pattern and writes it into the page's heading label.
 */
#include "records/ui/WizAxio.h"

#include <QLabel>

#include "records/ScoreAxio.h"

namespace wizui {

TAxioPages::TAxioPages(TScoreAxioInst& holder, TInstrument& items, const TPagesContext& context,
                       QWidget* parent)
    : TQuestionPagesForm(context, "WIZAXIO", parent) {
  AddTextPage(43, "Instructions", tr("Instructions"),
              {tr("You will see four profiles of 18 statements each. Rank the statements of "
                  "each profile from 1 (most like you) to 18 (least like you); each rank is "
                  "used once."),
               tr("Type the rank of each statement in turn and the cursor moves on by itself: "
                  "for ranks 10 to 18 type both digits, and a single 1 counts once you move "
                  "on. The last statement left takes the remaining rank. Press Enter to go on "
                  "to the next profile.")});
  TFramesSpec frames;
  frames.Positions = kAxioStatements;
  frames.StemParts = 1;
  AddFramesPage(44, holder, items, frames);
  warning_ = AddTextPage(
      45, "Warning", QString(),
      {tr("The ranks of this profile contradict one another more than answers given with "
          "care usually do. Please go Back and check the profile, or click Next to keep "
          "it as it is.")});
  // The page's caption is the title's pattern; %d becomes the profile number.
  warning_->setWindowTitle(tr("Inconsistent Profile %d"));
  // AddTextPage names its heading name + "TitleLbl", so this finds page 45's own heading, which
  // starts empty and gets the filled caption each time the page is shown.
  warningTitle_ = warning_->findChild<QLabel*>("WarningTitleLbl");
  Finish();
}

void TAxioPages::ShowWarning(int profile) {
  profile_ = profile;
  ShowPage(45, false);
}

void TAxioPages::ShownOther(int page) {
  if (page != 45) return;
  QString title = warning_->windowTitle();
  // The title is rebuilt from the unchanged pattern on every showing, so the second profile's
  // number replaces the first's rather than finding no %d left.
  title.replace("%d", QString::number(profile_));
  warningTitle_->setText(title);
}

}  // namespace wizui
